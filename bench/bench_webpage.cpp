// A 50 KB article page (Chinese paragraphs with some English, headings, links and a list)
// through the web view's page engine: parsing, laying out at 320 points, painting one screen
// at scale 2, and the whole first frame of a web view showing it: in this process (the engine
// alone), and as the web view has it, laid out by the page helper process and drawn here from
// its display list. Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_webpage. A frame
// has 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLDisplayList.h"
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/HTMLPageBudget.h"
#include "platform/graphics/HTMLPageEngine.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWebView.h"

namespace {
const std::string& article() {
    static const std::string html = [] {
        const std::string paragraph =
            "<p>悠维问答社区里，每天都有许多人提出问题，也有许多热心的人回答问题。这篇文章记录了一座城市的生活："
            "交通、饮食、文化和历史，<a href=\"/more\">还有更多</a>。The quick brown fox jumps over the lazy dog, "
            "以及一些英文单词和<b>加粗的文字</b>混排的情况。</p>\n";
        std::string s =
            "<html><head><title>城市生活</title><style>body{font-size:16px;line-height:1.5;color:#333}"
            "h2{color:#0c82da}</style></head><body><h1>城市生活</h1>";
        int section = 0;
        while (s.size() < 50 * 1024) {
            if (s.size() / 4000 > static_cast<size_t>(section)) {
                ++section;
                s += "<h2>第" + std::to_string(section) + "节</h2><ul><li>要点一</li><li>要点二</li></ul>";
            }
            s += paragraph;
        }
        return s + "</body></html>";
    }();
    return html;
}

yv::HTMLDocumentHost host() {
    yv::HTMLDocumentHost h;
    h.resolveURL = [](const std::string& r, const std::string& base) { return r[0] == '/' ? "http://h" + r : r; };
    return h;
}

void BM_ArticleParse(benchmark::State& state) {
    for (auto _ : state) {
        yv::HTMLDocument doc(article(), "http://h/a", host());
        benchmark::DoNotOptimize(doc.title());
    }
    state.counters["bytes"] = static_cast<double>(article().size());
}
BENCHMARK(BM_ArticleParse)->Unit(benchmark::kMillisecond);

void BM_ArticleLayout(benchmark::State& state) {
    yv::HTMLDocument doc(article(), "http://h/a", host());
    doc.layout(320);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(doc.layout(++i % 2 ? 319 : 320));
    state.counters["height"] = doc.layout(320);
}
BENCHMARK(BM_ArticleLayout)->Unit(benchmark::kMillisecond);

// One screen of the page (320 × 568 at scale 2), a third of the way down.
void BM_ArticlePaintScreen(benchmark::State& state) {
    yv::HTMLDocument doc(article(), "http://h/a", host());
    double height = doc.layout(320);
    for (auto _ : state) {
        yv::CairoCanvas canvas(320, 568, 2);
        canvas.translate(0, -height / 3);
        doc.paint(canvas, CGRectMake(0, height / 3, 320, 568));
        benchmark::DoNotOptimize(canvas.pixelData());
    }
}
BENCHMARK(BM_ArticlePaintScreen)->Unit(benchmark::kMillisecond);

// Parse, lay out and paint the first screen: what a page costs before it shows.
void BM_ArticleFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        yv::HTMLDocument doc(article(), "http://h/a", host());
        doc.layout(320);
        yv::CairoCanvas canvas(320, 568, 2);
        doc.paint(canvas, CGRectMake(0, 0, 320, 568));
        benchmark::DoNotOptimize(canvas.pixelData());
    }
}
BENCHMARK(BM_ArticleFirstFrame)->Unit(benchmark::kMillisecond);

// One screen drawn from the page's display list (what the web view does each frame).
void BM_ArticleDisplayListScreen(benchmark::State& state) {
    yv::HTMLDocument doc(article(), "http://h/a", host());
    const double height = doc.layout(320);
    yv::HTMLDisplayList list;
    doc.record(list, CGRectMake(0, 0, 320, height));
    for (auto _ : state) {
        yv::CairoCanvas canvas(320, 568, 2);
        canvas.translate(0, -height / 3);
        list.draw(canvas, CGRectMake(0, height / 3, 320, 568), nullptr);
        benchmark::DoNotOptimize(canvas.pixelData());
    }
    state.counters["items"] = static_cast<double>(list.items().size());
    state.counters["bytes"] = static_cast<double>(list.byteSize());
}
BENCHMARK(BM_ArticleDisplayListScreen)->Unit(benchmark::kMillisecond);

// The rehearsal of the parse that the page budget makes before the page library sees a page, on
// a large page within the budget: the article ten times over (some 500 KB, as large as the pages
// the fuzz harness makes), every block the parser asks for counted against the rehearsal's
// memory budget.
void BM_LargePageParseRehearsal(benchmark::State& state) {
    std::string page;
    for (int i = 0; i < 10; ++i) page += article();
    const auto bounded = yv::HTMLPageBudget::boundPage(page, yv::HTMLPageBudget::standard());
    for (auto _ : state)
        benchmark::DoNotOptimize(yv::HTMLPageBudget::rehearseParse(bounded.html, yv::HTMLPageBudget::standard()));
    state.counters["bytes"] = static_cast<double>(bounded.html.size());
}
BENCHMARK(BM_LargePageParseRehearsal)->Unit(benchmark::kMillisecond);

// What the page helper does for a page, in this process: the request read, the page laid out,
// its snapshot (text, links, the whole page's display list) made and written, then read back.
void BM_ArticleEngineRequest(benchmark::State& state) {
    yv::HTMLPageEngine engine(host().resolveURL);
    uint64_t id = 1;
    for (auto _ : state) {
        yv::HTMLPageRequest r(id);
        r.open(id, "http://h/a", article());
        r.describe(id, {320, 568}, 320, true);
        r.close(id);
        const std::string answer = engine.handle(r.bytes());
        benchmark::DoNotOptimize(yv::HTMLPageSnapshot::parse(answer));
        ++id;
    }
}
BENCHMARK(BM_ArticleEngineRequest)->Unit(benchmark::kMillisecond);

std::shared_ptr<UIWebView> webViewShowingArticle() {
    yv::RunLoop::main().adoptCurrentThreadAsMain();
    auto web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 568));
    web->loadHTMLStringBaseURL(article(), "http://h/a");
    yv::RunLoop::main().runUntilIdle();
    yv::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 60);
    web->layoutIfNeeded();
    return web;
}

// The first frame as the web view has it: the page handed to the page helper (already running),
// laid out there, its snapshot back, the first screen drawn from it.
void BM_WebViewFirstFrame(benchmark::State& state) {
    webViewShowingArticle();  // the helper is started
    for (auto _ : state) {
        auto web = webViewShowingArticle();
        auto canvas = yv::UIRender::renderView(*web, 2);
        benchmark::DoNotOptimize(canvas->pixelData());
    }
}
BENCHMARK(BM_WebViewFirstFrame)->Unit(benchmark::kMillisecond);

// A frame of a web view showing the page, scrolled: the view tree rendered as the window does.
void BM_WebViewFrame(benchmark::State& state) {
    auto web = webViewShowingArticle();
    double y = 0;
    for (auto _ : state) {
        y = y > 10000 ? 0 : y + 40;
        web->scrollView()->setContentOffset({0, y});
        auto canvas = yv::UIRender::renderView(*web, 2);
        benchmark::DoNotOptimize(canvas->pixelData());
    }
}
BENCHMARK(BM_WebViewFrame)->Unit(benchmark::kMillisecond);
}  // namespace
