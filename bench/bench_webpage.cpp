// A 50 KB article page (Chinese paragraphs with some English, headings, links and a list)
// through the web view's page engine: parsing, laying out at 320 points, painting one screen
// at scale 2, and the whole first frame of a web view showing it. Build with
// -DYV_BUILD_BENCH=ON and run build/bench/bench_webpage. A frame has 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLDocument.h"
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

// A frame of a web view showing the page, scrolled: the view tree rendered as the window does.
void BM_WebViewFrame(benchmark::State& state) {
    yv::RunLoop::main().adoptCurrentThreadAsMain();
    auto web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 568));
    web->loadHTMLStringBaseURL(article(), "http://h/a");
    yv::RunLoop::main().runUntilIdle();
    web->layoutIfNeeded();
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
