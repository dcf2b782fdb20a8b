#include "app/tour/TourDriver.h"

#include <cxxabi.h>
#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>

#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "app/tour/TourChecks.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"

namespace yv::tour {
namespace {
constexpr double kStep = 0.05;         // clock seconds per settling step
constexpr double kNetworkWait = 10.0;  // wall seconds a step waits for network answers
constexpr double kPageWait = 60.0;     // wall seconds a step waits for the page helper
constexpr int kMaxQuiesceRounds = 100;
// With serviceMayFail: wall seconds an answer may take while the process hardly runs before the
// server counts as silent, and the clock seconds moved on per turn (and at most) while requests
// hang.
constexpr double kSilentAfter = 0.5;
constexpr double kSilentAgainAfter = 0.05;
// The share of a wait's wall time the process must have spent on the processors, or waiting for
// one, for the server to count as answering still. Waiting for a silent server it spends well
// under 0.01 (0.02 under AddressSanitizer: the demo service's loops tick); working at an answer,
// at least the slice itself (a thread that works is always running or ready to), however few of
// the processors a loaded machine gives it.
constexpr double kWorkingShare = 0.08;
constexpr double kHangStep = 1.0;
// The longest time-out the application sets on a request is 60 seconds: twice that passes every
// request then running (a later round of quiesce() drives requests started after them).
constexpr double kMaxHang = 120.0;
// With serviceMayFail: clock seconds a tap waits at most for the touches to be free.
constexpr double kMaxTouchWait = 10.0;

bool shows(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Walks the visible views of every visible window, top window first and, in each, from the front
// (last subview first), each view before its subviews... until `visit` answers true.
bool walkFromFront(UIView& view, const std::function<bool(UIView&)>& visit) {
    if (!shows(view)) return false;
    if (visit(view)) return true;
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (walkFromFront(**it, visit)) return true;
    return false;
}

bool walkWindowsFromFront(const std::function<bool(UIView&)>& visit) {
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (walkFromFront(**it, visit)) return true;
    return false;
}

bool isContainer(const UIViewController& controller, const UIWindow* window) {
    if (dynamic_cast<const UINavigationController*>(&controller)) return true;
    if (dynamic_cast<const UITabBarController*>(&controller)) return true;
    return window && window->rootViewController().get() == &controller;
}

UIWindow* windowOf(UIView& view) {
    UIView* v = &view;
    while (v->superviewPointer()) v = v->superviewPointer();
    return dynamic_cast<UIWindow*>(v);
}

std::shared_ptr<UITabBarController> rootTabBarController() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return nullptr;
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(root)) return tabs;
    for (auto& child : root->childViewControllers())
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(child)) return tabs;
    return nullptr;
}

// A loading cover or a loading toast takes the touches of the key window.
bool touchesHeld() {
    auto cover = YVLoadingCoverManager::defaultManager()->loadingView;
    if (cover && cover->windowPointer() && !cover->isHidden()) return true;
    auto window = UIApplication::sharedApplication()->keyWindow();
    return window && !window->isUserInteractionEnabled();
}

// Presented screens, the topmost first (each presented screen's view lies on its window).
std::shared_ptr<UIViewController> topmostPresented() {
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        auto views = window->subviews();
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            auto* controller = (*it)->viewControllerPointer();
            if (controller && controller->presentingViewController()) return controller->self<UIViewController>();
        }
    }
    return nullptr;
}

bool noRequestsInFlight() { return HTTPClient::operationsInFlight() == 0; }
bool noPagesInFlight() { return yv::HTMLPageProcess::requestsInFlight() == 0; }

// What the process has spent of the processors, every thread's, and what its threads waited,
// ready to run, for a processor the machine gave to others (the kernel's scheduler statistics,
// /proc/self/task/*/schedstat: time on a processor, time waiting on a run queue). A thread at work
// on a loaded machine waits more than it runs; counted on the processor alone, an answer the
// process worked at on a machine with five times as many threads ready as processors looked like
// silence and timed out. Without the statistics, the processor time alone.
double processorSeconds() {
    double seconds = 0;
    bool read = false;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') continue;
            const std::string path = std::string("/proc/self/task/") + task->d_name + "/schedstat";
            if (FILE* f = std::fopen(path.c_str(), "r")) {
                unsigned long long onProcessor = 0, waiting = 0;
                if (std::fscanf(f, "%llu %llu", &onProcessor, &waiting) == 2) {
                    seconds += double(onProcessor + waiting) / 1e9;
                    read = true;
                }
                std::fclose(f);
            }
        }
        closedir(tasks);
    }
    if (read) return seconds;
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Waits (wall time) for the requests in flight: true once they are answered, false once the
// server seems silent, when a wait of `slice` passed while the process hardly ran (under
// kWorkingShare of the slice), or kNetworkWait in all. A process that works at the answer goes
// on waiting however slowly a loaded machine lets it run: the tour's own service and the server
// of its failures run in it, and the answer is read in it. (Judged by the wall clock alone, a
// page of a hostile server that took its servers more than half a second under a sanitizer on a
// busy machine was taken for silence, and timed out on the clock that was then driven.)
bool waitForAnswers(double slice) {
    auto& loop = RunLoop::main();
    for (double waited = 0; waited < kNetworkWait; waited += slice) {
        const double before = processorSeconds();
        if (loop.runUntil(noRequestsInFlight, slice)) return true;
        const double share = (processorSeconds() - before) / slice;
        if (share < kWorkingShare) return false;
    }
    return noRequestsInFlight();
}

// Runs what is due and waits (wall time) for network answers and their reading, until nothing
// more happens. With `driveClock`, requests the server leaves unanswered time out on the clock;
// once the server was found silent (`silent`), the wait before driving the clock is short.
void quiesce(bool driveClock, bool& silent) {
    auto& loop = RunLoop::main();
    for (int round = 0; round < kMaxQuiesceRounds; ++round) {
        size_t ran = loop.runUntilIdle();
        const bool busy = HTTPClient::operationsInFlight() > 0;
        const bool answered = !busy || (driveClock ? waitForAnswers(silent ? kSilentAgainAfter : kSilentAfter)
                                                   : loop.runUntil(noRequestsInFlight, kNetworkWait));
        if (!answered && driveClock) {
            silent = true;
            for (double hung = 0; !noRequestsInFlight() && hung < kMaxHang;) {
                // Straight to the next thing due (a time-out, say), a second at least.
                const double next = loop.nextDueTime() - loop.now();
                const double step = std::min(std::max(kHangStep, next), kMaxHang - hung);
                loop.fastForwardBy(step);
                hung += step;
                loop.runUntil(noRequestsInFlight, 0.01);
            }
        }
        // Pages the page helper lays out: it bounds its own time (processor seconds a page).
        const bool laying = !noPagesInFlight();
        if (laying) loop.runUntil(noPagesInFlight, kPageWait);
        waitForBackgroundWork();
        ran += loop.runUntilIdle();
        if (!busy && !laying && ran == 0) return;
    }
}
}  // namespace

void Driver::settle(double seconds) {
    auto& loop = RunLoop::main();
    if (!loop.manualClock()) {
        fail("settle: the tour needs a manual clock");
        return;
    }
    quiesce(serviceMayFail, silentService_);
    noteFailureMessage();
    for (double t = 0; t < seconds; t += kStep) {
        loop.fastForwardBy(kStep);
        quiesce(serviceMayFail, silentService_);
        noteFailureMessage();
    }
}

void Driver::noteFailureMessage() {
    if (serviceMayFail && failureSeen.empty()) failureSeen = failureMessageOnScreen(true);
}

void Driver::startWatchingForFailures() {
    for (double waited = 0; serviceMayFail && waited < 6 && !failureMessageOnScreen(true).empty(); waited += 0.25)
        settle(0.25);
    failureSeen.clear();
}

void Driver::waitForTouches() {
    for (double waited = 0; serviceMayFail && touchesHeld() && waited < kMaxTouchWait; waited += 0.25) settle(0.25);
}

void Driver::tapView(const UIView& view, const std::string& what) {
    waitForTouches();
    if (!UITouchSimulation::tapView(view)) fail("cannot tap " + what + ": it is not on screen");
}

const UIView* Driver::findVisible(const UIView& root, const std::function<bool(const UIView&)>& match) {
    if (root.isHidden()) return nullptr;
    if (match(root)) return &root;
    for (auto& child : root.subviews())
        if (auto found = findVisible(*child, match)) return found;
    return nullptr;
}

void Driver::tapPicture(const std::string& picture) {
    auto* screen = visibleScreen();
    const UIView* found = screen ? findVisible(*screen->view(),
                                               [&](const UIView& v) {
                                                   auto button = dynamic_cast<const UIButton*>(&v);
                                                   auto image =
                                                       button ? button->imageForState(UIControlStateNormal) : nullptr;
                                                   return image && image->name() == picture;
                                               })
                                 : nullptr;
    if (!found) return fail("no button showing " + picture);
    tapView(*found, picture);
}

void Driver::tapTab(int index) {
    auto tabs = rootTabBarController();
    auto buttons = tabs ? tabs->tabBar()->itemButtons() : std::vector<std::shared_ptr<UITabBarButton>>{};
    if (index < 0 || index >= static_cast<int>(buttons.size())) {
        fail("there is no tab " + std::to_string(index));
        return;
    }
    tapView(*buttons[static_cast<size_t>(index)], "tab " + std::to_string(index));
}

void Driver::tapText(const std::string& text) {
    std::shared_ptr<UIView> found;
    walkWindowsFromFront([&](UIView& view) {
        const auto* label = dynamic_cast<const UILabel*>(&view);
        const auto* button = dynamic_cast<const UIButton*>(&view);
        if ((label && label->text() == text) || (button && button->currentTitle() == text)) found = view.self<UIView>();
        return found != nullptr;
    });
    if (!found)
        fail("nothing on screen shows \"" + text + "\"");
    else
        tapView(*found, "\"" + text + "\"");
}

void Driver::typeText(const std::string& text) {
    if (!UIKeyboard::typeText(text)) fail("nothing takes typing");
}

void Driver::openURL(const std::string& url, const std::string& source) {
    UIApplication::sharedApplication()->simulateOpenURL(url, source);
}

void Driver::backgroundAndForeground() {
    auto app = UIApplication::sharedApplication();
    app->simulateEnterBackground();
    settle(0.1);
    app->simulateEnterForeground();
}

void Driver::returnHome() {
    while (auto alert = UIAlertView::visibleAlertView()) {
        const int64_t cancel = alert->cancelButtonIndex();
        alert->dismissWithClickedButtonIndex(cancel >= 0 ? cancel : 0, false);
        settle(0.3);
    }
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        fail("returnHome: the application has no root screen");
        return;
    }
    // Screens presented by any screen, not only the root: a presentation takes the root screen's
    // view out of the window until it is dismissed.
    for (int i = 0; i < 10; ++i) {
        auto presented = topmostPresented();
        if (!presented) break;
        presented->dismissViewControllerAnimated(false);
        settle(0.3);
    }
    if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
    auto tabs = rootTabBarController();
    // Screens laid over the root screen: child navigation controllers and views added by hand.
    for (auto& child : std::vector<std::shared_ptr<UIViewController>>(root->childViewControllers())) {
        if (child == tabs) continue;
        child->willMoveToParentViewController(nullptr);
        child->view()->removeFromSuperview();
        child->removeFromParentViewController();
    }
    // Containers whose views lie over the others: the root screen's, the tabs', and the window
    // itself (the account library lays its web login straight on the window).
    for (auto* container :
         {root->view().get(), tabs ? tabs->view().get() : nullptr, static_cast<UIView*>(window.get())}) {
        if (!container) continue;
        for (auto& view : std::vector<std::shared_ptr<UIView>>(container->subviews())) {
            auto* owner = view->viewControllerPointer();
            if (owner && owner != tabs.get() && owner != root.get() && dynamic_cast<UINavigationController*>(owner))
                view->removeFromSuperview();
        }
    }
    if (tabs)
        for (auto& controller : tabs->viewControllers())
            if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller))
                nav->popToRootViewControllerAnimated(false);
    settle(0.5);
    tapTab(0);
    settle(0.5);
}

UIViewController* Driver::visibleScreen() {
    UIViewController* screen = nullptr;
    walkWindowsFromFront([&](UIView& view) {
        auto* controller = view.viewControllerPointer();
        if (controller && !isContainer(*controller, windowOf(view))) screen = controller;
        return screen != nullptr;
    });
    return screen;
}

std::string Driver::screenClassName(const UIViewController* screen) {
    if (!screen) return "(none)";
    const char* mangled = typeid(*screen).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::string Driver::dumpScreen() {
    std::string dump;
    for (auto& window : UIApplication::sharedApplication()->windows()) dump += window->recursiveDescription();
    return dump;
}

}  // namespace yv::tour
