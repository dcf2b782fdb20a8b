// A rich-text view of 20 paragraphs (mixed fonts and colours, 8 points of line spacing, a
// picture placeholder in each paragraph and a picture the text flows around) laid out in a
// 300-point column and drawn at scale 2. Build with -DYV_BUILD_BENCH=ON and run
// build/bench/bench_richtext. A frame has 16.7 ms.
#include <benchmark/benchmark.h>

#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/Canvas.h"

namespace {
NSAttributedString twentyParagraphs() {
    NSAttributedString s;
    NSParagraphStyle para;
    para.lineSpacing = 8;
    NSTextAttributes body;
    body.font = UIFont::fontWithName("Helvetica", 16.5);
    body.foregroundColor = UIColor::colorWithWhite(0.4);
    body.paragraphStyle = para;
    NSTextAttributes strong = body;
    strong.font = UIFont::boldSystemFontOfSize(18);
    strong.foregroundColor = UIColor::colorWithRed(0.05, 0.51, 0.85);
    NSTextAttributes picture = body;
    picture.runDelegate = CTRunDelegate::withSize(30, 0, 40);
    for (int i = 0; i < 20; ++i) {
        s.appendString("第" + std::to_string(i + 1) + "段 ", strong);
        s.appendString("悠维百科的词条摘要在卡片里围绕词条图片排版，", body);
        s.appendString(" ", picture);
        s.appendString(
            "文字与图片混排，行距八点。The entry's summary flows around its picture, "
            "and every paragraph keeps room for one inline picture.\n",
            body);
    }
    return s;
}

const std::vector<CGRect> kExclusion{CGRectMake(155, 10000 - 135 - 10, 135, 135)};

void BM_RichTextLayout(benchmark::State& state) {
    auto setter = CTFramesetter::createWithAttributedString(twentyParagraphs());
    size_t lines = 0;
    for (auto _ : state) {
        auto frame = setter->createFrame({}, CGRectMake(0, 0, 300, 10000), kExclusion);
        lines = frame->lines().size();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_RichTextLayout)->Unit(benchmark::kMillisecond);

void BM_RichTextDraw(benchmark::State& state) {
    auto frame = CTFramesetter::createWithAttributedString(twentyParagraphs())
                     ->createFrame({}, CGRectMake(0, 0, 300, 10000), kExclusion);
    for (auto _ : state) {
        yv::CairoCanvas canvas(320, 568, 2);
        frame->draw(canvas, 10000);
        benchmark::DoNotOptimize(canvas.pixelData());
    }
}
BENCHMARK(BM_RichTextDraw)->Unit(benchmark::kMillisecond);

// Layout and drawing of the whole view, as a first frame does it.
void BM_RichTextViewFrame(benchmark::State& state) {
    auto text = twentyParagraphs();
    for (auto _ : state) {
        auto frame =
            CTFramesetter::createWithAttributedString(text)->createFrame({}, CGRectMake(0, 0, 300, 10000), kExclusion);
        yv::CairoCanvas canvas(320, 568, 2);
        frame->draw(canvas, 10000);
        benchmark::DoNotOptimize(canvas.pixelData());
    }
}
BENCHMARK(BM_RichTextViewFrame)->Unit(benchmark::kMillisecond);
}  // namespace
