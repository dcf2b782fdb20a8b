// Scrolling a picture list as the window draws it: a table of 2,000 rows, each with a photo
// (640 × 640 pixels, eight different ones) shown as a 50-point thumbnail, a title and a line of
// text, dragged 9 points a frame (after 120 frames of warm-up, where each photo is first scaled
// and the cells are made). A frame is the whole of what the window does for it: the scroll
// step, layout (cells reused, labels measured) and drawing the screen into the one canvas the
// window's frames (yv::ScreenFrames) keep, as the window draws into its own surface; only
// showing the pixels is left out (there is no window). After each frame, as the window does
// once it has shown one, the frames run what views asked to have ready before the coming frames
// (the table's next row: its text shaped off screen); that runs between frames, is timed apart
// and printed too. Beside it, in the same run, rounds without that preparation (every row's
// text shaped in the frame where the row comes in), and the same frame drawn into a new
// 640 × 1136 canvas made for it, as every frame was before the window kept its pixels.
// Times are the thread's CPU time. The same 600 frames are scrolled through in rounds (the text
// layouts forgotten before each, so every round shapes the rows coming in anew), with and
// without preparation in turns. Printed, for each round and for all rounds together: the median
// and 99th-percentile frame times, their ratio and whether it meets the goal; the minor page
// faults a frame (a frame-sized buffer made anew costs about 700 of them); the heap allocations a
// frame makes (all of the process's: ours, the C++ library's, Pango's, Cairo's; and of those, the
// ones through C++'s operator new); and, since on a shared
// machine a frame's CPU time also varies with what the other processes do to the caches (which
// no frame's content causes), the least time of each frame over the rounds ("least of rounds":
// a row coming in costs its frame that in every round), split into layout and drawing for the
// frames where a row comes in and the others.
// Goals: no frame-sized allocation a frame (faults a frame far below 700); p99 at most 1.5
// times the median. Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_scroll.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchRun.h"
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
#include "bench/support/AllocationCount.h"
#endif
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"

namespace {
constexpr int kRows = 2000, kPhotos = 8;
// A smoke run (YV_BENCH_SMOKE=1) scrolls a tenth of the frames, in one round each way.
const int kWarmUpFrames = benchrun::unlessSmoke(120, 12), kFrames = benchrun::unlessSmoke(600, 60),
          kRounds = benchrun::unlessSmoke(5, 1);
constexpr double kRowHeight = 66, kStep = 9;

std::shared_ptr<UIImage> photo(int n) {
    const int side = 640;
    std::vector<uint32_t> px(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            px[static_cast<size_t>(y) * side + x] = 0xFF000000u | (uint32_t((x + n * 40) & 0xFF) << 16) |
                                                    (uint32_t((y * 3 + n * 17) & 0xFF) << 8) |
                                                    uint32_t(((x ^ y) + n * 29) & 0xFF);
    return UIImage::imageWithPixels(side, side, std::move(px), 2);
}

class PhotoSource : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::shared_ptr<UIImage>> photos;
    PhotoSource() {
        for (int i = 0; i < kPhotos; ++i) photos.push_back(photo(i));
    }
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return kRows; }
    double tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) override { return kRowHeight; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tv, const NSIndexPath& p) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("photo");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "photo");
            cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(15));
            cell->detailTextLabel()->setTextColor(UIColor::colorWithWhite(0.4));
        }
        cell->imageView()->setImage(photos[static_cast<size_t>(p.row % kPhotos)]);
        cell->textLabel()->setText("悠维用户" + std::to_string(p.row) + " 分享了照片");
        cell->detailTextLabel()->setText("大家在这里提问、回答，分享知识与经验。");
        return cell;
    }
};

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Heap allocations made so far (0 where the benchmark does not count them).
uint64_t allocationsSoFar() {
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
    return benchalloc::allocations();
#else
    return 0;
#endif
}
uint64_t newAllocationsSoFar() {
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
    return benchalloc::newAllocations();
#else
    return 0;
#endif
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

struct Figures {
    std::vector<double> ms;
    long faults = 0;
    double median() const { return at(0.5); }
    double p99() const { return at(0.99); }
    double at(double q) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))];
    }
};

// The screen drawn into a canvas made for the frame.
void drawIntoNewCanvas() {
    const CGSize s = UIScreen::mainScreen()->bounds().size;
    auto canvas = std::make_shared<yv::CairoCanvas>(s.width, s.height, UIScreen::mainScreen()->scale());
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    frames.drawWhole(yv::RunLoop::main().now());
    benchmark::DoNotOptimize(canvas->pixelData());
}
}  // namespace

namespace {
// One frame's figures.
struct ScrollFrame {
    double ms = 0, layoutMs = 0, drawMs = 0, wallMs = 0, preparedMs = 0;
    long faults = 0;
    uint64_t allocations = 0, newAllocations = 0;
    bool rowIn = false;  // a row came into sight
};

double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Figures timesOf(const std::vector<ScrollFrame>& frames, double ScrollFrame::*field, int rowIn = -1) {
    Figures f;
    for (const auto& fr : frames)
        if (rowIn < 0 || fr.rowIn == (rowIn == 1)) f.ms.push_back(fr.*field);
    return f;
}

const char* goalMet(const Figures& f) { return f.median() > 0 && f.p99() <= 1.5 * f.median() ? "met" : "NOT met"; }

void printRatio(const char* what, const Figures& f) {
    std::printf("%s: median %.3f ms, p99 %.3f ms (%.2f x the median, goal %s)\n", what, f.median(), f.p99(),
                f.median() > 0 ? f.p99() / f.median() : 0, goalMet(f));
}
}  // namespace

static void BM_ScrollPictureList(benchmark::State& state) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 568), UITableViewStyle::Plain);
    auto source = std::make_shared<PhotoSource>();
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    window->layoutIfNeeded();

    const CGSize s = UIScreen::mainScreen()->bounds().size;
    auto kept = std::make_shared<yv::CairoCanvas>(s.width, s.height, UIScreen::mainScreen()->scale());
    yv::ScreenFrames frames(kept, UIColor(0, 0, 0, 1));
    const uint32_t* keptPixels = kept->pixelData();
    Figures before;
    const uint64_t prepared0 = yv::CairoCanvas::picturesPrepared();
    auto scrollOn = [&] {
        double y = table->contentOffset().y + kStep;
        if (y > table->maximumContentOffset().y) y = 0;
        table->setContentOffset({0, y});
    };
    auto lastRow = [&] {
        auto rows = table->indexPathsForVisibleRows();  // laid out already: nothing to do
        return rows.empty() ? -1 : rows.back().row;
    };
    // Warm-up: the first screens, where each photo is scaled once and the cells are made.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scrollOn();
        frames.drawWhole(yv::RunLoop::main().now());
        frames.prepareAhead();
        drawIntoNewCanvas();
    }
    const double startY = table->contentOffset().y;
    // rounds[prepared][round][frame]
    std::vector<std::vector<ScrollFrame>> rounds[2];
    for (auto _ : state) {
        for (int round = 0; round < 2 * kRounds; ++round) {
            const bool prepared = round % 2 == 0;
            // Back to the same place with no text laid out: every round lays out the same rows.
            table->setContentOffset({0, startY});
            yv::TextLayout::clearCache();
            frames.drawWhole(yv::RunLoop::main().now());
            if (prepared) frames.prepareAhead();
            int shownTo = lastRow();
            std::vector<ScrollFrame> out(kFrames);
            for (int i = 0; i < kFrames; ++i) {
                ScrollFrame& f = out[static_cast<size_t>(i)];
                const long f0 = minorFaults();
                const uint64_t a0 = allocationsSoFar(), n0 = newAllocationsSoFar();
                const double w0 = wallMs(), t0 = threadMs();
                // The window's frame: the step, layout, and a whole frame into the kept pixels.
                scrollOn();
                window->layoutIfNeeded();
                const double laidOut = threadMs();
                frames.drawWhole(yv::RunLoop::main().now());
                const double t1 = threadMs();
                f.wallMs = wallMs() - w0;
                f.faults = minorFaults() - f0;
                f.allocations = allocationsSoFar() - a0;
                f.newAllocations = newAllocationsSoFar() - n0;
                f.ms = t1 - t0;
                f.layoutMs = laidOut - t0;
                f.drawMs = t1 - laidOut;
                const int to = lastRow();
                f.rowIn = to != shownTo;
                shownTo = to;
                // Between frames, once the frame is shown: what the coming frames will need.
                if (prepared) {
                    const double p0 = threadMs();
                    frames.prepareAhead();
                    f.preparedMs = threadMs() - p0;
                    // The same screen as frames were drawn before the window kept its pixels.
                    const long bf = minorFaults();
                    const double b0 = threadMs();
                    drawIntoNewCanvas();
                    before.ms.push_back(threadMs() - b0);
                    before.faults += minorFaults() - bf;
                }
            }
            rounds[prepared ? 1 : 0].push_back(std::move(out));
        }
    }
    for (int prepared = 1; prepared >= 0; --prepared) {
        std::printf("-- %s\n", prepared ? "rows prepared ahead, between frames (as the window does)"
                                        : "rows not prepared ahead (text shaped in the frame a row comes in)");
        std::vector<ScrollFrame> all, least(kFrames);
        for (auto& l : least) l.ms = l.layoutMs = l.drawMs = l.preparedMs = 1e300;
        for (size_t r = 0; r < rounds[prepared].size(); ++r) {
            const auto& round = rounds[prepared][r];
            char what[64];
            std::snprintf(what, sizeof what, "round %zu", r + 1);
            printRatio(what, timesOf(round, &ScrollFrame::ms));
            for (size_t i = 0; i < round.size(); ++i) {
                const ScrollFrame& f = round[i];
                all.push_back(f);
                least[i].ms = std::min(least[i].ms, f.ms);
                least[i].layoutMs = std::min(least[i].layoutMs, f.layoutMs);
                least[i].drawMs = std::min(least[i].drawMs, f.drawMs);
                least[i].preparedMs = std::min(least[i].preparedMs, f.preparedMs);
                least[i].rowIn = f.rowIn;
            }
        }
        long faults = 0;
        uint64_t allocations = 0, newAllocations = 0;
        for (const auto& f : all) {
            faults += f.faults;
            allocations += f.allocations;
            newAllocations += f.newAllocations;
        }
        const Figures pooled = timesOf(all, &ScrollFrame::ms), wall = timesOf(all, &ScrollFrame::wallMs);
        printRatio("all rounds", pooled);
        std::printf("all rounds, wall-clock time: median %.3f ms, p99 %.3f ms (%.2f x)\n", wall.median(), wall.p99(),
                    wall.median() > 0 ? wall.p99() / wall.median() : 0);
        std::printf(
            "%.1f faults a frame, %.1f allocations a frame (%.1f through operator new), same pixels: %s\n",
            static_cast<double>(faults) / double(all.size()), static_cast<double>(allocations) / double(all.size()),
            static_cast<double>(newAllocations) / double(all.size()), kept->pixelData() == keptPixels ? "yes" : "no");
        char what[64];
        std::snprintf(what, sizeof what, "least of %d rounds", kRounds);
        const Figures leastAll = timesOf(least, &ScrollFrame::ms);
        printRatio(what, leastAll);
        const Figures inMs = timesOf(least, &ScrollFrame::ms, 1), inLayout = timesOf(least, &ScrollFrame::layoutMs, 1),
                      inDraw = timesOf(least, &ScrollFrame::drawMs, 1),
                      outLayout = timesOf(least, &ScrollFrame::layoutMs, 0),
                      outDraw = timesOf(least, &ScrollFrame::drawMs, 0);
        std::printf(
            "least of rounds, %zu frames where a row comes in: median %.3f ms (%.2f x the median frame; layout %.3f, "
            "drawing %.3f), other frames: layout %.3f, drawing %.3f\n",
            inMs.ms.size(), inMs.median(), leastAll.median() > 0 ? inMs.median() / leastAll.median() : 0,
            inLayout.median(), inDraw.median(), outLayout.median(), outDraw.median());
        if (prepared) {
            Figures between;
            double total = 0;
            for (const auto& f : all) {
                total += f.preparedMs;
                if (f.preparedMs > 0.01) between.ms.push_back(f.preparedMs);
            }
            std::printf(
                "between frames, preparing rows ahead: %.3f ms a frame on average; where a row was prepared (%zu "
                "times): median %.3f ms, most %.3f ms\n",
                total / double(all.size()), between.ms.size(), between.median(), between.at(1.0));
            state.counters["median_ms"] = pooled.median();
            state.counters["p99_ms"] = pooled.p99();
            state.counters["p99_over_median"] = pooled.median() > 0 ? pooled.p99() / pooled.median() : 0;
            state.counters["least_p99_over_median"] = leastAll.median() > 0 ? leastAll.p99() / leastAll.median() : 0;
            state.counters["faults_per_frame"] = static_cast<double>(faults) / double(all.size());
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
            state.counters["allocs_per_frame"] = static_cast<double>(allocations) / double(all.size());
            state.counters["new_per_frame"] = static_cast<double>(newAllocations) / double(all.size());
#endif
        } else {
            state.counters["unprepared_p99_over_median"] = pooled.median() > 0 ? pooled.p99() / pooled.median() : 0;
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
            state.counters["unprepared_allocs_per_frame"] = static_cast<double>(allocations) / double(all.size());
#endif
            state.counters["unprepared_least_p99_over_median"] =
                leastAll.median() > 0 ? leastAll.p99() / leastAll.median() : 0;
        }
    }
    std::printf("-- new canvas a frame (no layout: drawn after the window's frame)\n");
    printRatio("all rounds", before);
    std::printf("%.1f faults a frame\n", static_cast<double>(before.faults) / double(before.ms.size()));
    std::printf("pictures prepared (scaled once, kept): %llu\n",
                static_cast<unsigned long long>(yv::CairoCanvas::picturesPrepared() - prepared0));
}
BENCHMARK(BM_ScrollPictureList)->Iterations(1)->Unit(benchmark::kSecond);
