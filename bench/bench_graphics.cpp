// Cost of text measuring and of painting a full screen with the Cairo canvas.
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_graphics. A frame has 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"

namespace {
// 100 CJK characters (with the usual full-width punctuation).
std::string cjk100() {
    const std::string sentence = "悠维是一个问答社区，大家在这里提问、回答，分享知识与经验。";  // 29 characters
    std::string out;
    size_t at = 0;
    for (int chars = 0; chars < 100; ++chars) {
        out += sentence.substr(at, 3);  // every character of the sentence is three bytes in UTF-8
        at = (at + 3) % sentence.size();
    }
    return out;
}

std::shared_ptr<UIImage> solid(int w, int h, uint32_t argb, double scale) {
    return UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb), scale);
}
}  // namespace

static void BM_MeasureCJK100(benchmark::State& state) {
    const std::string text = cjk100();
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(15);
    CGSize size{};
    for (auto _ : state) {
        size = yv::TextLayout::measure(text, style, {300, 0});
        benchmark::DoNotOptimize(size);
    }
    state.counters["height"] = size.height;
}
BENCHMARK(BM_MeasureCJK100)->Unit(benchmark::kMicrosecond);

// A list screen of 640 × 1136 pixels: navigation bar, eleven rows with an avatar, a title, two
// lines of body text truncated with "…", a badge and a separator, and a tab bar.
static void BM_RenderFullScreen(benchmark::State& state) {
    auto navBar = solid(4, 88, 0xFF2D7FD3, 2)->stretchableImageWithLeftCapWidth(1, 0);
    auto avatar = solid(120, 120, 0xFFB0C4DE, 2);
    auto badge = solid(16, 16, 0xFFFF9F00, 2)->stretchableImageWithLeftCapWidth(4, 4);
    const std::string body = cjk100();
    yv::TextStyle title, bodyStyle, navTitle;
    title.font = UIFont::boldSystemFontOfSize(16);
    title.color = UIColor::colorWithRed(0.2, 0.2, 0.2);
    title.numberOfLines = 1;
    title.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    bodyStyle.font = UIFont::systemFontOfSize(13);
    bodyStyle.color = UIColor::colorWithRed(0.6, 0.6, 0.6);
    bodyStyle.numberOfLines = 2;
    bodyStyle.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    navTitle.font = UIFont::boldSystemFontOfSize(20);
    navTitle.color = UIColor::whiteColor();
    navTitle.alignment = NSTextAlignment::Center;

    for (auto _ : state) {
        yv::CairoCanvas canvas(320, 568, 2);
        canvas.fillRect({{0, 0}, {320, 568}}, UIColor(0.92, 0.92, 0.92));
        canvas.drawImage(*navBar, {{0, 0}, {320, 64}});
        canvas.drawText({{"问答", nullptr, nullptr}}, {{0, 30}, {320, 24}}, navTitle);
        for (int row = 0; row < 11; ++row) {
            double y = 64 + row * 44;
            canvas.save();
            canvas.translate(0, y);
            canvas.fillRect({{0, 0}, {320, 44}}, UIColor(1, 1, 1));
            canvas.save();
            canvas.clipToRect({{8, 4}, {36, 36}}, 18);
            canvas.drawImage(*avatar, {{8, 4}, {36, 36}});
            canvas.restore();
            canvas.drawText({{"用户" + std::to_string(row) + " 的问题标题", nullptr, nullptr}}, {{52, 3}, {200, 18}},
                            title);
            canvas.drawText({{body, nullptr, nullptr}}, {{52, 20}, {250, 32}}, bodyStyle);
            canvas.drawImage(*badge, {{270, 6}, {40, 14}});
            canvas.drawLine({52, 43.75}, {320, 43.75}, UIColor(0.85, 0.85, 0.85), 0.5);
            canvas.restore();
        }
        canvas.drawShadow({{0, 519}, {320, 49}}, UIColor(0, 0, 0, 0.2), {0, -1}, 2, 0);
        canvas.fillRect({{0, 519}, {320, 49}}, UIColor(0.97, 0.97, 0.97));
        benchmark::DoNotOptimize(canvas.pixelData());
    }
}
BENCHMARK(BM_RenderFullScreen)->Unit(benchmark::kMillisecond);
