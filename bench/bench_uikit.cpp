// Cost of hit testing in a 1,000-view tree and of rendering a full 640 × 1136 screen of labels
// and pictures through the view tree, also side by side with drawing the same screen with Cairo
// and Pango directly (bench/DirectDrawing.h), printing the ratio. Build with -DYV_BUILD_BENCH=ON
// and run build/bench/bench_uikit --benchmark_counters_tabular=true. A frame has 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/DirectDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace {
// Window → 10 sections → 10 rows each → 9 cells each: 1,010 views under the window.
std::shared_ptr<UIWindow> thousandViewWindow() {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    for (int s = 0; s < 10; ++s) {
        auto section = std::make_shared<UIView>(CGRectMake(0, s * 56.8, 320, 56.8));
        for (int r = 0; r < 10; ++r) {
            auto row = std::make_shared<UIView>(CGRectMake(0, r * 5.68, 320, 5.68));
            for (int c = 0; c < 9; ++c) row->addSubview(std::make_shared<UIView>(CGRectMake(c * 35.5, 0, 35.5, 5.68)));
            section->addSubview(row);
        }
        window->addSubview(section);
    }
    window->layoutIfNeeded();
    return window;
}

std::shared_ptr<UIImage> avatar() {
    std::vector<uint32_t> px(80 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) px[y * 80 + x] = 0xFF000000 | ((x * 3) << 16) | ((y * 3) << 8) | 0x80;
    return UIImage::imageWithPixels(80, 80, px, 2);
}

const char* const kFeedBody =
    "大家在这里提问、回答，分享知识与经验。Questions and answers from the community, every day.";
std::string feedTitle(int row) { return "悠维用户" + std::to_string(row) + " 回答了你的问题"; }

// A feed screen: 10 rows of a round picture, a bold title and two lines of CJK text.
std::shared_ptr<UIWindow> feedWindow() {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto picture = avatar();
    for (int i = 0; i < 10; ++i) {
        auto row = std::make_shared<UIView>(CGRectMake(0, i * 56.8, 320, 56.8));
        row->setBackgroundColor(i % 2 ? UIColor::colorWithWhite(0.96) : UIColor::whiteColor());
        auto iv = std::make_shared<UIImageView>(CGRectMake(8, 8, 40, 40));
        iv->setImage(picture);
        iv->setClipsToBounds(true);
        iv->layer()->setCornerRadius(20);
        row->addSubview(iv);
        auto title = std::make_shared<UILabel>(CGRectMake(56, 6, 256, 18));
        title->setFont(UIFont::boldSystemFontOfSize(15));
        title->setText(feedTitle(i));
        row->addSubview(title);
        auto body = std::make_shared<UILabel>(CGRectMake(56, 24, 256, 30));
        body->setFont(UIFont::systemFontOfSize(12));
        body->setNumberOfLines(2);
        body->setTextColor(UIColor::colorWithWhite(0.4));
        body->setText(kFeedBody);
        row->addSubview(body);
        window->addSubview(row);
    }
    window->layoutIfNeeded();
    return window;
}
}  // namespace

static void BM_HitTest1000Views(benchmark::State& state) {
    auto window = thousandViewWindow();
    std::vector<CGPoint> points;
    for (int i = 0; i < 64; ++i) points.push_back({(i * 37) % 320 + 0.5, (i * 89) % 568 + 0.5});
    size_t i = 0;
    for (auto _ : state) {
        auto hit = window->hitTest(points[i++ % points.size()], nullptr);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HitTest1000Views)->Unit(benchmark::kMicrosecond);

static void BM_RenderFeedScreen640x1136(benchmark::State& state) {
    auto window = feedWindow();
    for (auto _ : state) {
        auto canvas = yv::UIRender::renderScreen(2);
        benchmark::DoNotOptimize(canvas->pixelData());
    }
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_RenderFeedScreen640x1136)->Unit(benchmark::kMillisecond);

static void BM_DumpFeedScreen(benchmark::State& state) {
    auto window = feedWindow();
    for (auto _ : state) {
        auto text = window->recursiveDescription();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DumpFeedScreen)->Unit(benchmark::kMicrosecond);

// The feed screen of BM_RenderFeedScreen640x1136 drawn with Cairo and Pango directly.
void drawFeedDirectly(cairo_surface_t* picture) {
    benchdirect::Frame f;
    static const auto titleFont = UIFont::boldSystemFontOfSize(15), bodyFont = UIFont::systemFontOfSize(12);
    benchdirect::fill(f.cr, {{0, 0}, {320, 568}}, {1, 1, 1});
    for (int i = 0; i < 10; ++i) {
        cairo_save(f.cr);
        cairo_translate(f.cr, 0, i * 56.8);
        double shade = i % 2 ? 0.96 : 1;
        benchdirect::fill(f.cr, {{0, 0}, {320, 56.8}}, {shade, shade, shade});
        benchdirect::picture(f.cr, picture, {{8, 8}, {40, 40}}, 20);
        benchdirect::text(f.cr, feedTitle(i), *titleFont, {{56, 6}, {256, 18}}, 1, {0, 0, 0});
        benchdirect::text(f.cr, kFeedBody, *bodyFont, {{56, 24}, {256, 30}}, 2, {0.4, 0.4, 0.4});
        cairo_restore(f.cr);
    }
    cairo_surface_flush(f.surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(f.surface));
}

// Both in every iteration, timed apart: the frame through the views (texts laid out in earlier
// frames are reused) against the direct drawing (every text laid out each frame).
static void BM_SideBySide_FeedScreen_ViewsVsDirect(benchmark::State& state) {
    auto window = feedWindow();
    benchdirect::runSideBySide(
        state,
        [](cairo_surface_t*) {
            auto canvas = yv::UIRender::renderScreen(2);
            benchmark::DoNotOptimize(canvas->pixelData());
        },
        drawFeedDirectly);
}
BENCHMARK(BM_SideBySide_FeedScreen_ViewsVsDirect)->Unit(benchmark::kMillisecond);
