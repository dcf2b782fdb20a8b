// Every screen of the tour drawn both ways, side by side: at each stop, the frame through the
// views (UIRender::renderScreen, as the headless mode and the window's full frames draw it)
// against the same screen drawn with Cairo and Pango directly (bench/DirectReplay.h: recorded
// once, then drawn by hand every frame). Both sides run in turns on this thread and are timed
// in its CPU time (bench/SideBySide.h). Prints one line per stop, the worst ratios and the home
// screen's ("cover", the home tab at rest); the counters hold the worst, the median, the home
// screen's ratio and how many stops draw over 2 and 3 times their direct drawing.
// A stop that fails (as the tour reports it) fails the benchmark, naming each failed stop and why.
// Beside it, every screen's first visit in a window at zoom 2 against the same screen once its
// pictures are rendered and drawn directly at that density (below).
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_tour (about a minute). A smoke run
// (YV_BENCH_SMOKE=1) tours the first stop list alone and draws each screen once each way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/shell/AppDelegate.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "app/tour/Tour.h"
#include "app/tour/TourStops.h"
#include "bench/DirectReplay.h"
#include "bench/SideBySide.h"
#include "bench/support/BenchRun.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/ImageComparison.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "service/src/DemoService.h"

// Under callgrind (--collect-atstart=no), the first visits' frames alone are counted, one dump per
// stop named after it (a no-op elsewhere, and where valgrind's header is missing):
// `valgrind --tool=callgrind --collect-atstart=no bench/bench_tour
// --benchmark_filter=FirstVisitAtZoom2` with YV_BENCH_TOUR_LISTS set.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define YV_FIRST_FRAME_COUNTED_BEGIN() CALLGRIND_TOGGLE_COLLECT
#define YV_FIRST_FRAME_COUNTED_END(stop) \
    do {                                 \
        CALLGRIND_TOGGLE_COLLECT;        \
        CALLGRIND_DUMP_STATS_AT(stop);   \
    } while (0)
#else
#define YV_FIRST_FRAME_COUNTED_BEGIN() ((void)0)
#define YV_FIRST_FRAME_COUNTED_END(stop) ((void)0)
#endif

namespace {
struct StopFigure {
    std::string name;
    double projectMs = 0, directMs = 0;
    int rounds = 0;
    size_t ops = 0;
    double differs = 0;  // share of pixels where the two drawings differ by more than 8 in a channel
    double ratio() const { return directMs > 0 ? projectMs / directMs : 0; }
};

// The screen shown now as a program drawing it by hand would draw it, at `scale` pixels a point
// (bench/DirectReplay.h): recorded once through the views, then drawn with Cairo and Pango
// directly into a surface it keeps from frame to frame, as a window's would be.
class DirectScreen {
public:
    explicit DirectScreen(double scale) : scale_(scale), recorder_(scale) {
        for (auto& w : UIApplication::sharedApplication()->windows()) yv::UIRender::drawViewTree(*w, recorder_);
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        width_ = static_cast<int>(std::ceil(screen.width * scale));
        height_ = static_cast<int>(std::ceil(screen.height * scale));
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        cr_ = cairo_create(surface_);
    }
    ~DirectScreen() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    DirectScreen(const DirectScreen&) = delete;
    DirectScreen& operator=(const DirectScreen&) = delete;

    void draw() {
        benchreplay::replay(cr_, recorder_.ops, scale_);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
    }
    size_t ops() const { return recorder_.ops.size(); }
    // What the last draw left, as a picture.
    std::shared_ptr<UIImage> picture() const {
        std::vector<uint32_t> px(static_cast<size_t>(width_) * height_);
        const auto* data = cairo_image_surface_get_data(surface_);
        for (int y = 0; y < height_; ++y)
            std::memcpy(&px[static_cast<size_t>(y) * width_],
                        data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_), width_ * 4u);
        return UIImage::imageWithPixels(width_, height_, std::move(px), scale_);
    }

private:
    double scale_;
    benchreplay::Recorder recorder_;
    int width_ = 0, height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Draws the screen shown now both ways, at least `leastRounds` times, until the project side has
// used about `budgetMs` of CPU.
StopFigure measureScreen(const std::string& name, double budgetMs, int leastRounds) {
    DirectScreen direct(UIScreen::mainScreen()->scale());
    auto project = [] {
        auto canvas = yv::UIRender::renderScreen();
        benchmark::DoNotOptimize(canvas->pixelData());
    };
    project();  // texts laid out and pictures scaled once, as in a frame after the first
    direct.draw();
    StopFigure f;
    f.name = name;
    f.ops = direct.ops();
    {
        // Both sides must draw the same screen for the ratio to mean anything.
        auto views = yv::UIRender::renderScreen()->snapshot();
        auto drawn = direct.picture();
        if (views && drawn) f.differs = yv::compareImages(*drawn, *views).badFraction;
    }
    double p = 0, d = 0;
    while (f.rounds < leastRounds || (p < budgetMs && f.rounds < 40)) {
        const double c0 = benchside::threadCPUms();
        project();
        const double c1 = benchside::threadCPUms();
        direct.draw();
        const double c2 = benchside::threadCPUms();
        p += c1 - c0;
        d += c2 - c1;
        ++f.rounds;
    }
    f.projectMs = p / f.rounds;
    f.directMs = d / f.rounds;
    return f;
}

// The stop lists toured: every one, the first alone in a smoke run, or the ones named in
// YV_BENCH_TOUR_LISTS (comma-separated list names, "riddles-poems" for the acrostic's stops), to
// profile a few screens without the whole tour.
std::vector<yv::tour::StopList> touredLists() {
    auto lists = yv::tour::allStopLists();
    if (benchrun::smoke()) {
        lists.resize(1);
        return lists;
    }
    const char* named = std::getenv("YV_BENCH_TOUR_LISTS");
    if (!named || !*named) return lists;
    const std::string wanted = std::string(",") + named + ",";
    std::erase_if(lists, [&](const yv::tour::StopList& l) {
        return wanted.find(std::string(",") + l.name + ",") == std::string::npos;
    });
    return lists;
}

// The application launched against a demo service of its own, in a temporary home, on a manual
// clock the service shares; gone with its home when this goes. `ok()` is false when the service
// did not start.
class TouredApplication {
public:
    TouredApplication(const char* folder, bool offerUpdate)
        : home_(yv::Sandbox::makeTemporaryFolder(folder)),
          clock_(std::make_shared<yv::ManualClock>(yv::WallClock().now())) {
        yv::Sandbox::setHome(home_);
        yv::RunLoop::main().setClock(clock_);
        DemoServiceOptions demo;
        demo.dataDir = home_ + "/demo-service";
        demo.offerUpdate = offerUpdate;
        demo.clock = [clock = clock_] {
            return std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::duration<double>(clock->now())));
        };
        service_ = std::make_unique<DemoService>(demo);
        if (service_->start() < 0) return;
        started_ = true;
        auto& config = yv::AppConfig::shared();
        if (config.speechServer.starts_with(config.apiServer + "/"))
            config.speechServer = service_->serverURL() + config.speechServer.substr(config.apiServer.size());
        config.apiServer = service_->serverURL();
        YVSetupApplication();
        char arg0[] = "bench_tour";
        char* argv[] = {arg0, nullptr};
        UIApplicationLaunch(1, argv, std::make_shared<AppDelegate>(), false);
    }
    ~TouredApplication() {
        if (started_) UIApplication::sharedApplication()->simulateTerminate();
        service_->stop();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    TouredApplication(const TouredApplication&) = delete;
    TouredApplication& operator=(const TouredApplication&) = delete;

    bool ok() const { return started_; }
    const std::string& home() const { return home_; }

private:
    std::string home_;
    std::shared_ptr<yv::ManualClock> clock_;
    std::unique_ptr<DemoService> service_;
    bool started_ = false;
};
}  // namespace

static void BM_TourStops_ViewsVsDirect(benchmark::State& state) {
    // The tour's first stop is the update alert, as on its own service.
    TouredApplication app("yv-bench-tour", true);
    if (!app.ok()) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    const std::string& home = app.home();

    std::vector<StopFigure> figures;
    // Each failed stop with its failures, in the tour's order.
    std::vector<std::string> failed;
    const auto lists = touredLists();
    for (auto _ : state) {
        auto report = yv::tour::run(lists, home + "/tour", [&](const yv::tour::StopResult& stop) {
            figures.push_back(measureScreen(stop.name, benchrun::unlessSmoke(40.0, 0.0), benchrun::unlessSmoke(3, 1)));
        });
        for (const auto& stop : report.stops) {
            if (stop.ok()) continue;
            std::string why;
            for (const auto& f : stop.failures) why += (why.empty() ? "" : "; ") + f;
            failed.push_back(stop.name + " (" + why + ")");
        }
    }
    if (figures.empty()) {
        state.SkipWithError("no stops");
        return;
    }

    std::printf("%-36s %10s %10s %7s %6s %8s\n", "stop", "views_ms", "direct_ms", "ratio", "ops", "differ%");
    for (size_t i = 0; i < figures.size(); ++i)
        std::printf("%02zu-%-33s %10.3f %10.3f %7.2f %6zu %8.3f\n", i + 1, figures[i].name.c_str(),
                    figures[i].projectMs, figures[i].directMs, figures[i].ratio(), figures[i].ops,
                    figures[i].differs * 100);
    std::vector<StopFigure> sorted = figures;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.ratio() > b.ratio(); });
    std::printf("worst ratios:\n");
    for (size_t i = 0; i < std::min<size_t>(10, sorted.size()); ++i)
        std::printf("  %-34s %6.2f (%.3f ms against %.3f ms)\n", sorted[i].name.c_str(), sorted[i].ratio(),
                    sorted[i].projectMs, sorted[i].directMs);
    double homeRatio = 0;
    for (auto& f : figures)
        if (f.name == "cover") {
            homeRatio = f.ratio();
            std::printf("home screen (cover): %.3f ms against %.3f ms, ratio %.2f\n", f.projectMs, f.directMs,
                        f.ratio());
        }
    state.counters["stops"] = static_cast<double>(figures.size());
    state.counters["failed_stops"] = static_cast<double>(failed.size());
    state.counters["worst_ratio"] = sorted.front().ratio();
    state.counters["median_ratio"] = sorted[sorted.size() / 2].ratio();
    state.counters["home_ratio"] = homeRatio;
    state.counters["over_2x"] =
        static_cast<double>(std::count_if(figures.begin(), figures.end(), [](auto& f) { return f.ratio() > 2; }));
    state.counters["over_3x"] =
        static_cast<double>(std::count_if(figures.begin(), figures.end(), [](auto& f) { return f.ratio() > 3; }));
    if (!failed.empty()) {
        std::string message =
            std::to_string(failed.size()) + " of " + std::to_string(figures.size()) + " stops failed:";
        for (const auto& f : failed) {
            std::printf("failed stop: %s\n", f.c_str());
            message += " " + f;
        }
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_TourStops_ViewsVsDirect)->Iterations(1)->Unit(benchmark::kSecond);

namespace {
struct VisitFigure {
    std::string name;
    double firstMs = 0, firstCPUms = 0;  // the stop's first frame at 4 pixels a point
    double warmMs = 0, warmCPUms = 0;    // the median of three after its pictures were rendered
    double directCPUms = 0;              // the floor: the median of three drawn directly
    uint64_t asked = 0;                  // renderings that first frame asked for
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

// Every screen of the tour visited for the first time in a window at zoom 2 (frames of 4 pixels a
// point, as UIRender::renderScreen(4) draws them, the window's whole frames), side by side with
// the same screen once its pictures are rendered and with the same screen drawn directly at that
// density: at each stop the first frame at that density, timed on this thread (wall and CPU);
// then the renderer's threads finish what it asked for and the frame is drawn three more times;
// then three frames of the screen drawn by hand (DirectScreen: the same pictures, particles and
// texts with Cairo and Pango, its floor). Prints one line per stop and the worst first frames; the counters hold the
// worst and the median first frame, how many stops' first frames take over 16.7 ms (a display's frame), and the median
// ratios of first to warm frames and of first frames to the floor (CPU times). As in a window, large pictures shown at
// another size than their pixels are scaled on the renderer's threads, and every frame at that density draws into one
// canvas kept for it (a window's surface). Goal: no first-visit frame over 16.7 ms.
static void BM_TourStops_FirstVisitAtZoom2(benchmark::State& state) {
    TouredApplication app("yv-bench-visit", false);
    if (!app.ok()) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    const std::string& home = app.home();

    std::vector<VisitFigure> figures;
    const auto lists = touredLists();
    // A window at zoom 2 has drawn its first frame (the launch, which bench_launch times) before
    // any screen is visited: its surface is there, and a first visit draws into it.
    yv::UIRender::renderScreen(4);
    // As a window's frames draw large pictures at another size than their pixels.
    yv::CairoCanvas::setScalesLargePicturesAhead(true);
    for (auto _ : state) {
        yv::tour::run(lists, home + "/tour", [&](const yv::tour::StopResult& stop) {
            VisitFigure f;
            f.name = stop.name;
            const uint64_t asked = yv::DrawingRenderer::requested();
            const double w0 = benchside::wallms(), c0 = benchside::threadCPUms();
            YV_FIRST_FRAME_COUNTED_BEGIN();
            auto first = yv::UIRender::renderScreen(4);
            benchmark::DoNotOptimize(first->pixelData());
            YV_FIRST_FRAME_COUNTED_END(stop.name.c_str());
            f.firstMs = benchside::wallms() - w0;
            f.firstCPUms = benchside::threadCPUms() - c0;
            f.asked = yv::DrawingRenderer::requested() - asked;
            yv::DrawingRenderer::waitUntilIdle();
            yv::RunLoop::main().runUntilIdle();
            std::vector<double> wall, cpu;
            for (int i = 0; i < benchrun::unlessSmoke(3, 1); ++i) {
                const double w1 = benchside::wallms(), c1 = benchside::threadCPUms();
                auto warm = yv::UIRender::renderScreen(4);
                benchmark::DoNotOptimize(warm->pixelData());
                wall.push_back(benchside::wallms() - w1);
                cpu.push_back(benchside::threadCPUms() - c1);
            }
            f.warmMs = medianOf(wall);
            f.warmCPUms = medianOf(cpu);
            // The floor, after the stop's own frames so that it warms nothing for them.
            DirectScreen direct(4);
            direct.draw();  // its pictures decoded and its texts' fonts loaded, as a program keeps them
            std::vector<double> floor;
            for (int i = 0; i < benchrun::unlessSmoke(3, 1); ++i) {
                const double c1 = benchside::threadCPUms();
                direct.draw();
                floor.push_back(benchside::threadCPUms() - c1);
            }
            f.directCPUms = medianOf(floor);
            figures.push_back(f);
        });
    }
    if (figures.empty()) {
        state.SkipWithError("no stops");
        return;
    }
    std::printf("%-36s %9s %9s %9s %9s %10s %6s\n", "stop", "first_ms", "first_cpu", "warm_ms", "warm_cpu",
                "direct_cpu", "asked");
    for (size_t i = 0; i < figures.size(); ++i)
        std::printf("%02zu-%-33s %9.2f %9.2f %9.2f %9.2f %10.2f %6llu\n", i + 1, figures[i].name.c_str(),
                    figures[i].firstMs, figures[i].firstCPUms, figures[i].warmMs, figures[i].warmCPUms,
                    figures[i].directCPUms, static_cast<unsigned long long>(figures[i].asked));
    std::vector<VisitFigure> sorted = figures;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.firstMs > b.firstMs; });
    std::printf("slowest first frames:\n");
    for (size_t i = 0; i < std::min<size_t>(10, sorted.size()); ++i)
        std::printf("  %-34s %7.2f ms (CPU %.2f; warm %.2f; drawn directly %.2f), %llu pictures asked for\n",
                    sorted[i].name.c_str(), sorted[i].firstMs, sorted[i].firstCPUms, sorted[i].warmMs,
                    sorted[i].directCPUms, static_cast<unsigned long long>(sorted[i].asked));
    std::vector<double> firsts, ratios, toDirect;
    for (auto& f : figures) {
        firsts.push_back(f.firstMs);
        if (f.warmMs > 0) ratios.push_back(f.firstMs / f.warmMs);
        if (f.directCPUms > 0) toDirect.push_back(f.firstCPUms / f.directCPUms);
    }
    double load[1] = {0};
    state.counters["stops"] = static_cast<double>(figures.size());
    state.counters["worst_first_ms"] = sorted.front().firstMs;
    state.counters["worst_first_cpu_ms"] = std::max_element(figures.begin(), figures.end(), [](auto& a, auto& b) {
                                               return a.firstCPUms < b.firstCPUms;
                                           })->firstCPUms;
    state.counters["median_first_ms"] = medianOf(firsts);
    state.counters["median_first_to_warm"] = medianOf(ratios);
    state.counters["median_first_to_direct_cpu"] = medianOf(toDirect);
    state.counters["over_16_7ms"] =
        static_cast<double>(std::count_if(figures.begin(), figures.end(), [](auto& f) { return f.firstMs > 16.7; }));
    state.counters["load"] = getloadavg(load, 1) == 1 ? load[0] : -1;
}
BENCHMARK(BM_TourStops_FirstVisitAtZoom2)->Iterations(1)->Unit(benchmark::kSecond);
