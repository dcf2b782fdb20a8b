// Scrolling a picture list as the window draws it: a table of 2,000 rows, each with a photo
// (640 × 640 pixels, eight different ones) shown as a 50-point thumbnail, a title and a line of
// text, dragged 9 points a frame (after 120 frames of warm-up, where each photo is first scaled
// and the cells are made). Each frame the table lays out and the window's frames
// (yv::ScreenFrames) draw the screen into the one canvas they keep, as the window draws into its
// own surface. Beside it, in the same run and in turns, the same frame drawn into a new
// 640 × 1136 canvas made for it, as every frame was before the window kept its pixels.
// Prints, for each, the median and 99th-percentile frame times (thread CPU time), their ratio
// and the minor page faults a frame (a frame-sized buffer made anew costs about 700 of them).
// The same 600 frames are scrolled through in several rounds (the text layouts forgotten before
// each, so every round lays out the rows scrolling in anew): on a shared machine a frame's CPU
// time varies with what the other processes do to the caches, which no frame's content causes.
// The least time of each frame over the rounds keeps what the frame itself costs (a row
// scrolling in costs it in every round) and drops that noise: its median, p99 and their ratio
// are printed too ("least of rounds"), with the median of the frames where a row scrolls in.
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
constexpr int kRows = 2000, kPhotos = 8, kWarmUpFrames = 120, kFrames = 600, kRounds = 5;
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
    Figures now, before;
    const uint64_t prepared0 = yv::CairoCanvas::picturesPrepared();
    auto scrollOn = [&] {
        double y = table->contentOffset().y + kStep;
        if (y > table->maximumContentOffset().y) y = 0;
        table->setContentOffset({0, y});
    };
    // Warm-up: the first screens, where each photo is scaled once and the cells are made.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scrollOn();
        frames.drawWhole(yv::RunLoop::main().now());
        drawIntoNewCanvas();
    }
    const double startY = table->contentOffset().y;
    // Per frame of the round: its least time over the rounds, and whether a row scrolled in.
    std::vector<double> leastNow(kFrames, 1e300), leastBefore(kFrames, 1e300);
    std::vector<bool> rowIn(kFrames, false);
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Back to the same place with no text laid out: every round lays out the same rows.
            table->setContentOffset({0, startY});
            yv::TextLayout::clearCache();
            frames.drawWhole(yv::RunLoop::main().now());
            for (int i = 0; i < kFrames; ++i) {
                scrollOn();
                // The window's frame: layout and a whole frame into the kept pixels.
                const uint64_t laidOut = yv::TextLayout::layoutsMade();
                long f0 = minorFaults();
                double t0 = threadMs();
                frames.drawWhole(yv::RunLoop::main().now());
                const double ms = threadMs() - t0;
                now.ms.push_back(ms);
                now.faults += minorFaults() - f0;
                leastNow[i] = std::min(leastNow[i], ms);
                if (yv::TextLayout::layoutsMade() != laidOut) rowIn[i] = true;
                // The same screen as frames were drawn before.
                f0 = minorFaults();
                t0 = threadMs();
                drawIntoNewCanvas();
                const double beforeMs = threadMs() - t0;
                before.ms.push_back(beforeMs);
                before.faults += minorFaults() - f0;
                leastBefore[i] = std::min(leastBefore[i], beforeMs);
            }
        }
    }
    Figures least, leastNew, rowsIn;
    least.ms = leastNow;
    leastNew.ms = leastBefore;
    for (int i = 0; i < kFrames; ++i)
        if (rowIn[i]) rowsIn.ms.push_back(leastNow[i]);
    const double n = static_cast<double>(now.ms.size());
    state.counters["median_ms"] = now.median();
    state.counters["p99_ms"] = now.p99();
    state.counters["p99_over_median"] = now.median() > 0 ? now.p99() / now.median() : 0;
    state.counters["faults_per_frame"] = static_cast<double>(now.faults) / n;
    state.counters["new_canvas_median_ms"] = before.median();
    state.counters["new_canvas_p99_ms"] = before.p99();
    state.counters["new_canvas_faults_per_frame"] = static_cast<double>(before.faults) / n;
    std::printf("kept pixels: median %.2f ms, p99 %.2f ms (%.2f x the median), %.1f faults a frame, same pixels: %s\n",
                now.median(), now.p99(), now.median() > 0 ? now.p99() / now.median() : 0,
                static_cast<double>(now.faults) / n, kept->pixelData() == keptPixels ? "yes" : "no");
    std::printf("new canvas a frame: median %.2f ms, p99 %.2f ms (%.2f x the median), %.1f faults a frame\n",
                before.median(), before.p99(), before.median() > 0 ? before.p99() / before.median() : 0,
                static_cast<double>(before.faults) / n);
    state.counters["least_median_ms"] = least.median();
    state.counters["least_p99_ms"] = least.p99();
    state.counters["least_p99_over_median"] = least.median() > 0 ? least.p99() / least.median() : 0;
    state.counters["least_row_in_median_ms"] = rowsIn.median();
    std::printf(
        "least of %d rounds, kept pixels: median %.2f ms, p99 %.2f ms (%.2f x the median); "
        "%zu frames where a row scrolls in: median %.2f ms (%.2f x)\n",
        kRounds, least.median(), least.p99(), least.median() > 0 ? least.p99() / least.median() : 0, rowsIn.ms.size(),
        rowsIn.median(), least.median() > 0 ? rowsIn.median() / least.median() : 0);
    std::printf("least of %d rounds, new canvas a frame: median %.2f ms, p99 %.2f ms (%.2f x the median)\n", kRounds,
                leastNew.median(), leastNew.p99(), leastNew.median() > 0 ? leastNew.p99() / leastNew.median() : 0);
    std::printf("pictures prepared (scaled once, kept): %llu\n",
                static_cast<unsigned long long>(yv::CairoCanvas::picturesPrepared() - prepared0));
}
BENCHMARK(BM_ScrollPictureList)->Iterations(1)->Unit(benchmark::kSecond);
