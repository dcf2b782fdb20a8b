#include "app/src/YovenaRun.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "Yovenaiphone/shell/AppDelegate.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "Yovenaiphone/shell/YVNewMainViewController.h"
#include "app/src/DemoServiceModuleLoader.h"
#include "app/src/StopSignals.h"
#include "app/tour/Tour.h"
#include "app/tour/TourFaultServer.h"
#include "app/tour/TourFreshCopy.h"
#include "app/tour/TourStops.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPTransferLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UISDLWindow.h"
#include "platform/uikit/UIScreen.h"

namespace yv::app {
namespace {
double millisecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Points the application at another API server; the speech recognizer's address follows it when
// it was the default one on the old server.
void useService(const std::string& server) {
    auto& config = AppConfig::shared();
    if (config.speechServer.starts_with(config.apiServer + "/"))
        config.speechServer = server + config.speechServer.substr(config.apiServer.size());
    config.apiServer = server;
}

// Launches the application without a window (the window launches it itself: runWindow).
bool launchHeadless(int argc, char** argv) {
    YVSetupApplication();
    return UIApplicationLaunch(argc, argv, std::make_shared<AppDelegate>(), false);
}

int runWindow(const Options& options, int argc, char** argv, std::chrono::steady_clock::time_point started) {
    UISDLWindowOptions window;
    // As the headless run reports its first frame: from the process's entry to the first frame
    // on the window.
    window.afterFirstFrame = [started] {
        std::fprintf(stderr, "yovena: first frame after %.1f ms\n", millisecondsSince(started));
    };
    // The desktop shows the application's name as the phone's home screen would: "悠维".
    window.title = BundleInfo::main().displayName;
    window.zoom = options.zoom;
    window.maxSeconds = options.seconds.value_or(0);
    // SIGINT or SIGTERM closes it as the desktop's close button does.
    window.shouldClose = [] { return stopSignal() != 0; };
    YVSetupApplication();
    // The application's icon, the logo the login screens and the About page show.
    window.icon = UIImage::imageNamed("icon120x120");
    // The application launches once the window's surface is made: a large surface's pages are
    // mapped in meanwhile instead of while the first frame is drawn (zoom 3: 91 to 87 ms).
    window.launch = [argc, argv] { UIApplicationLaunch(argc, argv, std::make_shared<AppDelegate>(), true); };
    return runSDLWindow(window);
}

int runHeadless(const Options& options, int argc, char** argv, std::chrono::steady_clock::time_point started) {
    launchHeadless(argc, argv);
    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    auto frame = UIRender::renderScreen();
    std::fprintf(stderr, "yovena: first frame after %.1f ms\n", millisecondsSince(started));
    frame.reset();
    // Asleep until the next timer, posted task or stop: nothing wakes the loop in between.
    const double seconds = options.seconds ? std::max(0.0, *options.seconds) : 1e9;
    if (seconds > 0) loop.runUntil([] { return stopSignal() != 0; }, seconds);
    if (!options.screenshot.empty()) {
        frame = UIRender::renderScreen();
        if (!frame || !frame->writePNG(options.screenshot)) {
            std::fprintf(stderr, "yovena: cannot write %s\n", options.screenshot.c_str());
            return 1;
        }
    }
    UIApplication::sharedApplication()->simulateTerminate();
    return 0;
}

int runTour(const Options& options, int argc, char** argv) {
    // A fresh sandbox and a manual clock that starts at a fixed time of day (against the tour's own
    // service), so every run shows the same screens.
    const std::string home = Sandbox::makeTemporaryFolder("yovena-tour");
    Sandbox::setHome(home);
    // The sandbox is the tour's alone: it goes however the tour ends, after the services in it
    // (declared below, so gone before it).
    struct RemovedAtTheEnd {
        std::string folder;
        ~RemovedAtTheEnd() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } removed{home};
    // The sandbox is thrown away after the tour: so are its keychain items, which the desktop's
    // keyring would keep.
    Keychain::choose(Keychain::Backend::File);
    auto clock =
        std::make_shared<ManualClock>(options.service.empty() ? tourStartTime(WallClock().now()) : WallClock().now());
    RunLoop::main().setClock(clock);
    // The demo service in this process, on the tour's clock; from its module, so that the other
    // run modes do not load the service's libraries. A service named on the command line (one
    // that people use, say) gives the tour a fresh copy of its data instead.
    std::unique_ptr<DemoServiceModuleInstance> service;
    std::string tourServer;
    if (options.service.empty()) {
        DemoServiceOptions demo;
        demo.dataDir = home + "/demo-service";
        demo.resourcesDir = Resources::folder() + "/demo";
        demo.offerUpdate = true;  // the tour's first stop is the update alert
        demo.clock = [clock] {
            return std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::duration<double>(clock->now())));
        };
        std::string error;
        service = makeDemoServiceFromModule(demo, error);
        if (!service || service->start() < 0) {
            std::fprintf(stderr, "yovena: the demo service could not start%s%s\n", error.empty() ? "" : ": ",
                         error.c_str());
            return 1;
        }
        tourServer = service->serverURL();
    } else {
        std::string note;
        tourServer = tour::freshCopyOf(options.service, &note);
        std::fprintf(stderr, "yovena: %s\n", note.c_str());
    }
    useService(tourServer);
    // Against a failing service: the fault server stands in front of the demo service.
    std::unique_ptr<tour::FaultServer> faulty;
    if (auto fault = tour::serviceFaultNamed(options.serviceFault)) {
        faulty = std::make_unique<tour::FaultServer>(*fault, tourServer);
        if (faulty->start() < 0) {
            std::fprintf(stderr, "yovena: the failing service could not start\n");
            return 1;
        }
        useService(faulty->serverURL());
        // A silent server's requests time out on the tour's manual clock, not the wall clock.
        HTTPRequestOperation::setTimesOutOnManualClock(true);
    }
    launchHeadless(argc, argv);
    // Each stop as it is done, "n of N" first (stdout is line-buffered: a reader sees each at once);
    // SIGINT or SIGTERM ends the tour after the stop it is at.
    tour::RunControl control;
    control.afterStop = [&](size_t number, size_t count, const tour::StopResult& stop) {
        std::fputs(tour::progressLines(number, count, stop, faulty != nullptr).c_str(), stdout);
        std::fflush(stdout);
    };
    control.stopRequested = [] { return stopSignal() != 0; };
    tour::FaultRun faultRun;
    if (faulty) {
        faultRun.beforeStop = [&](size_t index, size_t count) {
            if (index == count / 2 && faulty->fault() == tour::ServiceFault::Killed) faulty->kill();
        };
        faultRun.failsOnlyPages = tour::changesOnlyPages(faulty->fault());
    }
    const tour::Report report =
        tour::run(tour::allStopLists(), options.tourDirectory, control, faulty ? &faultRun : nullptr);
    std::fputs(report.showsCounts().c_str(), stdout);
    if (faulty) std::printf("%zu requests to the failing service\n", faulty->requestCount());
    if (report.interrupted)
        std::printf("interrupted by %s after %zu of %zu stops\n", stopSignal() == SIGINT ? "SIGINT" : "SIGTERM",
                    report.stops.size(), report.plannedStops);
    std::printf("pictures and view dumps in %s\n", options.tourDirectory.c_str());
    std::fflush(stdout);
    UIApplication::sharedApplication()->simulateTerminate();
    if (faulty) faulty->stop();
    if (service) service->stop();
    if (report.interrupted) return 128 + stopSignal();
    return report.ok() ? 0 : 1;
}
}  // namespace

double tourStartTime(double now) {
    const std::string day = DateFormatter::shared("yyyy-MM-dd")->format(NSDateFromSeconds(now));
    const auto start = DateFormatter::shared("yyyy-MM-dd HH:mm")->parse(day + " 09:41");
    if (!start) return now;
    const double seconds = NSDateSeconds(*start);
    return seconds <= now ? seconds : seconds - 24 * 3600;
}

int run(const Options& options, int argc, char** argv, std::chrono::steady_clock::time_point started) {
    if (options.mode == Options::Mode::Help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!options.service.empty()) useService(options.service);
    // Beside the launch, the fonts are set up, the launch picture is decoded and the HTTP
    // client's loop starts, whose thread loads the network libraries, so that the first text,
    // the first screen and the first request find them ready. In that order, and after every
    // thread started so far: while a thread loads a library, starting a thread waits for it
    // (the new thread's thread-local storage is set up under the dynamic loader's lock), and
    // libcurl with its libraries takes tens of milliseconds to load. (The loop's thread would
    // otherwise be started by the first request, in the middle of that load.) Last, the web
    // view's page helper starts, from a thread of its own, so that the first page finds it ready.
    TextLayout::prepareInBackground();
    UIImage::prepareNamedInBackground({YVNewMainViewController::launchCoverPictureName()});
    HTTPTransferLoop::shared();
    HTMLPageProcess::shared().startAhead();
    switch (options.mode) {
        case Options::Mode::Window:
            return runWindow(options, argc, argv, started);
        case Options::Mode::Tour:
            return runTour(options, argc, argv);
        case Options::Mode::Headless:
        case Options::Mode::Help:
            break;
    }
    return runHeadless(options, argc, argv, started);
}

}  // namespace yv::app
