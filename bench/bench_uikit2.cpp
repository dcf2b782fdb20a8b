// Cost of scrolling a 10,000-row table by one screen height per frame, with cell reuse: the
// layout alone (rows leaving go to the reuse pool, the data source dequeues and fills the rows
// coming in) and the layout followed by rendering the 640 × 1136 screen, as a frame of the
// window mode does; and that frame side by side with drawing the same rows with Cairo and Pango
// directly (bench/DirectDrawing.h), printing the ratio. Build with -DYV_BUILD_BENCH=ON and run
// build/bench/bench_uikit2 --benchmark_counters_tabular=true. A frame has 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/DirectDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"

namespace {
std::shared_ptr<UIImage> avatar() {
    std::vector<uint32_t> px(80 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) px[y * 80 + x] = 0xFF000000 | ((x * 3) << 16) | ((y * 3) << 8) | 0x80;
    return UIImage::imageWithPixels(80, 80, px, 2);
}

const char* const kDetail = "大家在这里提问、回答，分享知识与经验。";
std::string rowTitle(int64_t row) { return "悠维用户" + std::to_string(row) + " 回答了你的问题"; }

// 10,000 rows of a picture, a title and a subtitle, 60 points high, reused by identifier.
class FeedSource : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    int created = 0;
    std::shared_ptr<UIImage> picture = avatar();
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return 10000; }
    double tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) override { return 60; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("feed");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "feed");
            cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(15));
            cell->detailTextLabel()->setTextColor(UIColor::colorWithWhite(0.4));
            cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
            ++created;
        }
        cell->imageView()->setImage(picture);
        cell->textLabel()->setText(rowTitle(p.row));
        cell->detailTextLabel()->setText(kDetail);
        return cell;
    }
};

struct Scene {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<FeedSource> source;
};

Scene scene() {
    Scene s;
    s.window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    s.window->makeKeyAndVisible();
    s.table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 568), UITableViewStyle::Plain);
    s.source = std::make_shared<FeedSource>();
    s.table->setDataSource(s.source);
    s.table->setDelegate(s.source);
    s.window->addSubview(s.table);
    s.window->layoutIfNeeded();
    return s;
}

// One frame: the offset moves on by a screen (back to the top after the end) and the table
// lays out.
void nextScreen(Scene& s) {
    double y = s.table->contentOffset().y + 568;
    if (y > s.table->maximumContentOffset().y) y = 0;
    s.table->setContentOffset({0, y});
    s.window->layoutIfNeeded();
}
}  // namespace

static void BM_ScrollTableOneScreenPerFrame(benchmark::State& state) {
    Scene s = scene();
    for (auto _ : state) {
        nextScreen(s);
        benchmark::DoNotOptimize(s.table->subviews().size());
    }
    state.counters["cells_made"] = s.source->created;
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_ScrollTableOneScreenPerFrame)->Unit(benchmark::kMillisecond);

static void BM_ScrollAndRenderTableOneScreenPerFrame(benchmark::State& state) {
    Scene s = scene();
    for (auto _ : state) {
        nextScreen(s);
        auto canvas = yv::UIRender::renderScreen(2);
        benchmark::DoNotOptimize(canvas->pixelData());
    }
    state.counters["cells_made"] = s.source->created;
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_ScrollAndRenderTableOneScreenPerFrame)->Unit(benchmark::kMillisecond);

// The rows visible at offset `y` drawn with Cairo and Pango directly: background, picture,
// title, subtitle, disclosure chevron and separator, as the cells show them.
void drawRowsDirectly(cairo_surface_t* picture, double y) {
    benchdirect::Frame f;
    static const auto titleFont = UIFont::boldSystemFontOfSize(15), detailFont = UIFont::systemFontOfSize(12);
    benchdirect::fill(f.cr, {{0, 0}, {320, 568}}, {1, 1, 1});
    for (auto row = static_cast<int64_t>(y / 60); row * 60 < y + 568 && row < 10000; ++row) {
        cairo_save(f.cr);
        cairo_translate(f.cr, 0, row * 60 - y);
        benchdirect::fill(f.cr, {{0, 0}, {320, 60}}, {1, 1, 1});
        benchdirect::picture(f.cr, picture, {{15, 10}, {40, 40}}, 0);
        benchdirect::text(f.cr, rowTitle(row), *titleFont, {{70, 12}, {202, 18}}, 1, {0, 0, 0});
        benchdirect::text(f.cr, kDetail, *detailFont, {{70, 30}, {202, 15}}, 1, {0.4, 0.4, 0.4});
        benchdirect::line(f.cr, {287, 24}, {293, 30}, {0.78, 0.78, 0.8}, 2);
        benchdirect::line(f.cr, {293, 30}, {287, 36}, {0.78, 0.78, 0.8}, 2);
        benchdirect::line(f.cr, {15, 59.75}, {320, 59.75}, {0.78, 0.78, 0.8}, 0.5);
        cairo_restore(f.cr);
    }
    cairo_surface_flush(f.surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(f.surface));
}

// Both in every iteration, timed apart: the frame through the table (scroll, cell reuse, layout,
// rendering) against the direct drawing of the same rows.
static void BM_SideBySide_TableFrame_ViewsVsDirect(benchmark::State& state) {
    Scene s = scene();
    benchdirect::runSideBySide(
        state,
        [&](cairo_surface_t*) {
            nextScreen(s);
            auto canvas = yv::UIRender::renderScreen(2);
            benchmark::DoNotOptimize(canvas->pixelData());
        },
        [&](cairo_surface_t* picture) { drawRowsDirectly(picture, s.table->contentOffset().y); });
}
BENCHMARK(BM_SideBySide_TableFrame_ViewsVsDirect)->Unit(benchmark::kMillisecond);
