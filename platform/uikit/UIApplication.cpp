/*
 * Holds the application's shared state and turns simulated system happenings into delegate calls
 * and notifications. Windows report themselves here as they appear, hide, become key and go; the
 * list holds plain pointers, which windows() and frontmostScreen() read in order of level. The
 * life cycle moves state_ between Active, Inactive and Background, and each step tells the
 * delegate first and posts the notification after. URLs and remote notifications that arrive in
 * the background pass through the same foreground and activation steps. UIApplicationMain ties it
 * together: set the delegate, launch, then run.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISDLWindow.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

// Never freed, so windows destroyed late in the process can still report to it.
std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    static auto* app = new std::shared_ptr<UIApplication>(std::make_shared<UIApplication>());
    return *app;
}

// Clears the one shared object in place, so pointers to it stay good.
void UIApplication::resetForTesting() {
    auto app = sharedApplication();
    app->delegate_.reset();
    // Nothing is told to the windows; one that is still alive stays out of the list until it
    // reports itself visible again.
    app->windows_.clear();
    app->keyWindow_ = nullptr;
    app->state_ = UIApplicationState::Active;
    app->badge_ = 0;
    app->idleTimerDisabled_ = false;
    app->openedURLs_.clear();
    app->urlHandler_ = nullptr;
    app->system_.reset();
    app->runsInWindow_ = false;
    app->tokenDelivered_ = false;
    app->notificationsAllowed_ = true;
    app->remoteTypes_ = UIRemoteNotificationTypeNone;
    app->userSettings_ = {};
    app->remoteRequests_ = 0;
    app->statusBarHidden_ = false;
    app->statusBarStyle_ = UIStatusBarStyle::Automatic;
    app->networkActivity_ = false;
    app->ignoringInteraction_ = 0;
    // Runs after the fields are cleared, so code called by the resignation finds no delegate and
    // no key window.
    if (auto fr = UIResponder::currentFirstResponder()) fr->resignFirstResponder();
    uikit_internal::resetAppearance();
    UIToolbar::resetForTesting();
    uikit_internal::resetTouchState();
    uikit_internal::resetAnimationState();
    uikit_internal::resetInputAndAlertState();
}

// ---- windows ----

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    return keyWindow_ ? keyWindow_->self<UIWindow>() : nullptr;
}

// Returns the windows from back to front: by level, and within a level in the order they became
// visible.
std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    // Asked several times a frame; the windows are nearly always in order of level already, and
    // then neither a sorted copy nor the sort's buffer is made.
    const auto byLevel = [](UIWindow* a, UIWindow* b) { return a->windowLevel() < b->windowLevel(); };
    std::vector<std::shared_ptr<UIWindow>> out;
    out.reserve(windows_.size());
    const auto take = [&](const std::vector<UIWindow*>& sorted) {
        for (auto* w : sorted)
            if (auto s = w->self<UIWindow>()) out.push_back(std::move(s));
    };
    if (std::is_sorted(windows_.begin(), windows_.end(), byLevel)) {
        take(windows_);
    } else {
        std::vector<UIWindow*> sorted = windows_;
        // The sort must be stable: A, B, C with levels 0, 2, 0 become A, C, B, so C stays in front
        // of A.
        std::stable_sort(sorted.begin(), sorted.end(), byLevel);
        take(sorted);
    }
    return out;
}

// A window that is already listed keeps its place; a new one goes in front of the others of its
// level.
void UIApplication::windowBecameVisible(yv::Badge<UIWindow>, UIWindow* window) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

// Hiding a window leaves keyWindow_ as it is; only windowGone clears it.
void UIApplication::windowHidden(yv::Badge<UIWindow>, UIWindow* window) { std::erase(windows_, window); }

// Called for a window that is going away, so the plain pointers to it must be dropped.
// resignKeyWindow() is not called and no notification is posted.
void UIApplication::windowGone(yv::Badge<UIWindow>, UIWindow* window) {
    std::erase(windows_, window);
    if (keyWindow_ == window) keyWindow_ = nullptr;
}

// A null window leaves the application without a key window.
void UIApplication::windowBecameKey(yv::Badge<UIWindow>, UIWindow* window) {
    if (keyWindow_ == window) return;
    UIWindow* old = keyWindow_;
    // Changed before the callbacks, so both windows and all observers already see the new key
    // window. The old one resigns before the new one is told.
    keyWindow_ = window;
    if (old) {
        old->resignKeyWindow();
        NSNotificationCenter::defaultCenter().postNotificationName(UIWindowDidResignKeyNotification,
                                                                   old->self<UIWindow>());
    }
    if (window) {
        window->becomeKeyWindow();
        NSNotificationCenter::defaultCenter().postNotificationName(UIWindowDidBecomeKeyNotification,
                                                                   window->self<UIWindow>());
    }
}

// A strip 20 points high across the screen, or an empty rectangle while the status bar is hidden.
CGRect UIApplication::statusBarFrame() const {
    if (statusBarHidden_) return CGRectZero;
    return CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 20);
}

namespace {
// Tells whether to look inside a controller for the front screen. Navigation and tab controllers
// count wherever they are; any other controller counts only as a window's root with children.
// Deeper down, a controller with children is a screen of its own.
bool frontContainer(const UIViewController& controller, const UIView& view) {
    if (dynamic_cast<const UINavigationController*>(&controller)) return true;
    if (dynamic_cast<const UITabBarController*>(&controller)) return true;
    const auto* window = dynamic_cast<const UIWindow*>(view.superviewPointer());
    return window && window->rootViewController().get() == &controller && !controller.childViewControllers().empty();
}

// Depth-first search for the controller drawn in front. A hidden or nearly transparent view rules
// out its whole subtree, whatever lies inside.
UIViewController* frontScreenIn(UIView& view) {
    if (view.isHidden() || view.alpha() <= 0.01) return nullptr;
    if (UIViewController* c = view.viewControllerPointer()) {
        // A screen on its way out (a pop sliding it away) leaves the one coming in in front.
        if (c->appearState() == UIViewController::AppearState::Disappearing) return nullptr;
        if (!frontContainer(*c, view)) return c;
    }
    // Reads the tree only (no view's code runs): the list itself is walked.
    const auto& subviews = view.subviews();
    // Later subviews are drawn over earlier ones, so the last is asked first.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (UIViewController* found = frontScreenIn(**it)) return found;
    return nullptr;
}
}  // namespace

// The result is a plain pointer that keeps nothing alive; it is good only until the view tree
// changes.
UIViewController* UIApplication::frontmostScreen() const {
    // Asked by the status bar every frame, and only reads: the windows in order of level (the
    // list itself when it is in order, as nearly always) are not copied.
    const auto byLevel = [](UIWindow* a, UIWindow* b) { return a->windowLevel() < b->windowLevel(); };
    auto frontIn = [](const std::vector<UIWindow*>& shown) -> UIViewController* {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if ((*it)->weak_from_this().expired()) continue;  // on its way out, as windows() leaves it
            // A window with no controller's view in it, such as one that holds only plain views,
            // gives nothing, and the window below is asked.
            if (UIViewController* found = frontScreenIn(**it)) return found;
        }
        return nullptr;
    };
    if (std::is_sorted(windows_.begin(), windows_.end(), byLevel)) return frontIn(windows_);
    std::vector<UIWindow*> sorted = windows_;
    std::stable_sort(sorted.begin(), sorted.end(), byLevel);
    return frontIn(sorted);
}

// ---- URLs ----

bool UIApplication::canOpenURL(const std::string& url) const {
    // An installed handler decides alone, then the system object; the fixed list of schemes is the
    // fallback when neither is set.
    if (urlHandler_) return urlHandler_(url);
    if (system_) return system_->canOpenURL(url);
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // Schemes are compared without regard to case: "TEL:123" becomes "tel" and is accepted. A
    // string without a colon has no scheme and is refused.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    static const char* known[] = {"http", "https", "tel", "telprompt", "sms", "mailto", "itms-apps", "itms-services"};
    for (auto* k : known)
        if (scheme == k) return true;
    return false;
}

// Every request is recorded, refused ones too. With neither handler nor system object nothing is
// opened, and the answer is only what canOpenURL says.
bool UIApplication::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    if (urlHandler_) return urlHandler_(url);
    // The local copy keeps the object alive even if the call replaces system_.
    if (auto system = system_) return system->openURL(url);
    return canOpenURL(url);
}

// ---- remote notifications ----

UIRemoteNotificationType UIApplication::enabledRemoteNotificationTypes() const {
    // The types asked for are kept while notifications are not allowed, so they count again once
    // they are.
    return notificationsAllowed_ ? remoteTypes_ : UIRemoteNotificationTypeNone;
}

UIUserNotificationSettings UIApplication::currentUserNotificationSettings() const {
    if (notificationsAllowed_) return userSettings_;
    // Only the types are blanked; the registered categories are still reported.
    return UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeNone, userSettings_.categories);
}

// Sets the types directly, where registerForRemoteNotifications takes them from the user settings.
void UIApplication::registerForRemoteNotificationTypes(UIRemoteNotificationType types) {
    remoteTypes_ = types;
    ++remoteRequests_;
    if (auto system = system_) system->remoteNotificationRegistrationRequested();
}

void UIApplication::registerUserNotificationSettings(const UIUserNotificationSettings& settings) {
    userSettings_ = settings;
    // The delegate hears on a later turn of the run loop, after the caller has finished. The
    // settings are captured by value, so a second registration does not alter what the first reply
    // reports.
    yv::RunLoop::main().post(yv::weakBind(this, [settings](UIApplication& app) {
        if (auto d = app.delegate_) d->applicationDidRegisterUserNotificationSettings(&app, settings);
    }));
}

void UIApplication::registerForRemoteNotifications() {
    // The types come from registerUserNotificationSettings, which therefore has to be called first
    // for its types to count.
    remoteTypes_ = userSettings_.types;
    ++remoteRequests_;
    if (auto system = system_) system->remoteNotificationRegistrationRequested();
}

void UIApplication::deliverDeviceToken(const std::vector<uint8_t>& token) {
    // Holds the application for the length of the callback; the other methods with a keep do the
    // same.
    auto keep = self<UIApplication>();
    // Set before the delegate runs, and also when there is no delegate.
    tokenDelivered_ = true;
    if (auto d = delegate_) d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(this, token);
}

// A failure leaves tokenDelivered_ untouched.
void UIApplication::failRemoteRegistration(const NSError& error) {
    auto keep = self<UIApplication>();
    if (auto d = delegate_) d->applicationDidFailToRegisterForRemoteNotificationsWithError(this, error);
}

// ---- events ----

void UIApplication::sendEvent(UIEvent* event) {
    // Events that arrive while interaction is ignored are dropped, not kept for later.
    if (!event || isIgnoringInteractionEvents()) return;
    auto keep = self<UIApplication>();
    // Each window gets the whole event once, however many of its touches are in it. The list is
    // complete and holds the windows before the first is called, so a handler may close a window
    // or change the touches.
    std::vector<std::shared_ptr<UIWindow>> targets;
    for (auto& t : event->allTouches())
        if (t->window_ && std::find(targets.begin(), targets.end(), t->window_) == targets.end())
            targets.push_back(t->window_);
    for (auto& w : targets) w->sendEvent(event);
}

// ---- life cycle ----

namespace {
void post(const std::string& name) { NSNotificationCenter::defaultCenter().postNotificationName(name); }
}  // namespace

bool UIApplication::simulateLaunch() { return simulateLaunch(nullptr); }

// Goes Inactive, tells the delegate, posts the notification, hands on a launch URL and then
// becomes active. Without a delegate the launch counts as accepted.
bool UIApplication::simulateLaunch(const nlohmann::json& options) {
    auto keep = self<UIApplication>();
    state_ = UIApplicationState::Inactive;
    bool ok = true;
    if (auto d = delegate_) ok = d->applicationDidFinishLaunchingWithOptions(this, options);
    post(UIApplicationDidFinishLaunchingNotification);
    // The platform hands the launch URL on only when the launch accepted it.
    if (ok && options.is_object()) {
        auto url = options.find(UIApplicationLaunchOptionsURLKey);
        if (url != options.end() && url->is_string()) {
            auto source = options.find(UIApplicationLaunchOptionsSourceApplicationKey);
            auto annotation = options.find(UIApplicationLaunchOptionsAnnotationKey);
            // state_ is Inactive here, so simulateOpenURL skips its foreground steps and
            // activation is left to the call below. A missing or non-string source becomes an
            // empty string.
            simulateOpenURL(url->get<std::string>(),
                            source != options.end() && source->is_string() ? source->get<std::string>() : "",
                            annotation != options.end() ? *annotation : nlohmann::json());
        }
    }
    // The application becomes active even when the delegate refused the launch.
    simulateBecomeActive();
    return ok;
}

// Acts only from Active, so a repeated call tells nobody twice.
void UIApplication::simulateResignActive() {
    if (state_ != UIApplicationState::Active) return;
    auto keep = self<UIApplication>();
    state_ = UIApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive(this);
    post(UIApplicationWillResignActiveNotification);
}

void UIApplication::simulateEnterBackground() {
    if (state_ == UIApplicationState::Background) return;
    auto keep = self<UIApplication>();
    // An active application first resigns; one that is already Inactive goes straight to the
    // background.
    simulateResignActive();
    state_ = UIApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(this);
    post(UIApplicationDidEnterBackgroundNotification);
}

// From the background this gives both the foreground and the active steps, from Inactive only the
// active one, and from Active nothing.
void UIApplication::simulateEnterForeground() {
    auto keep = self<UIApplication>();
    if (state_ == UIApplicationState::Background) {
        if (auto d = delegate_) d->applicationWillEnterForeground(this);
        post(UIApplicationWillEnterForegroundNotification);
        // Changed only after the delegate and observers were told, so they still see Background.
        state_ = UIApplicationState::Inactive;
    }
    simulateBecomeActive();
}

void UIApplication::simulateBecomeActive() {
    if (state_ == UIApplicationState::Active) return;
    auto keep = self<UIApplication>();
    state_ = UIApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(this);
    post(UIApplicationDidBecomeActiveNotification);
}

// state_ stays as it was; no resign or background step comes first.
void UIApplication::simulateTerminate() {
    auto keep = self<UIApplication>();
    if (auto d = delegate_) d->applicationWillTerminate(this);
    post(UIApplicationWillTerminateNotification);
}

void UIApplication::simulateMemoryWarning() {
    auto keep = self<UIApplication>();
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

// The shake goes to the first responder, otherwise to the deepest screen of the key window. With a
// tab controller holding a navigation controller whose top is a detail screen, the detail screen
// gets it.
void UIApplication::simulateShake() {
    auto keep = self<UIApplication>();
    std::shared_ptr<UIResponder> target = UIResponder::currentFirstResponder();
    if (!target) {
        auto window = keyWindow();
        std::shared_ptr<UIViewController> screen = window ? window->rootViewController() : nullptr;
        // Steps down one screen a turn and stops when nothing lies deeper. A presented controller
        // wins over the contents of the screen that presents it.
        for (bool deeper = true; screen && deeper;) {
            std::shared_ptr<UIViewController> next = screen->presentedViewController();
            if (!next)
                if (auto nav = std::dynamic_pointer_cast<UINavigationController>(screen))
                    next = nav->topViewController();
            if (!next)
                if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(screen))
                    next = tabs->selectedViewController();
            // Another container: its frontmost child on screen.
            if (!next && !std::dynamic_pointer_cast<UINavigationController>(screen) &&
                !std::dynamic_pointer_cast<UITabBarController>(screen)) {
                const auto& children = screen->childViewControllers();
                // The last child is asked first. isViewLoaded() comes before view(), since asking
                // for the view would load it for a child that was never shown.
                for (auto c = children.rbegin(); c != children.rend() && !next; ++c)
                    if ((*c)->isViewLoaded() && (*c)->view()->window() && !(*c)->view()->isHidden()) next = *c;
            }
            deeper = next != nullptr;
            if (next) screen = next;
        }
        // Without a root controller the window itself is the target; without a key window there is
        // none and the shake is dropped.
        target = screen ? std::static_pointer_cast<UIResponder>(screen) : std::static_pointer_cast<UIResponder>(window);
    }
    if (!target) return;
    auto event = std::make_shared<UIEvent>();
    event->type_ = UIEventType::Motion;
    event->subtype_ = UIEventSubtype::MotionShake;
    target->motionBegan(UIEventSubtype::MotionShake, event.get());
    target->motionEnded(UIEventSubtype::MotionShake, event.get());
}

// A notification opened from the background arrives while state_ is Inactive, between entering the
// foreground and becoming active, so the delegate can tell it from one received while Active. In
// any other state the flag has no effect, and with the flag off the state does not change.
void UIApplication::simulateRemoteNotification(const nlohmann::json& userInfo, bool openedFromBackground) {
    auto keep = self<UIApplication>();
    if (openedFromBackground && state_ == UIApplicationState::Background) {
        if (auto d = delegate_) d->applicationWillEnterForeground(this);
        post(UIApplicationWillEnterForegroundNotification);
        state_ = UIApplicationState::Inactive;
        if (auto d = delegate_) d->applicationDidReceiveRemoteNotification(this, userInfo);
        simulateBecomeActive();
        return;
    }
    if (auto d = delegate_) d->applicationDidReceiveRemoteNotification(this, userInfo);
}

bool UIApplication::simulateOpenURL(const std::string& url, const std::string& sourceApplication) {
    return simulateOpenURL(url, sourceApplication, nullptr);
}

// Returns the delegate's answer, or false without a delegate. A background application enters the
// foreground first and becomes active only after the URL was handled.
bool UIApplication::simulateOpenURL(const std::string& url, const std::string& sourceApplication,
                                    const nlohmann::json& annotation) {
    auto keep = self<UIApplication>();
    const bool fromBackground = state_ == UIApplicationState::Background;
    if (fromBackground) {
        if (auto d = delegate_) d->applicationWillEnterForeground(this);
        post(UIApplicationWillEnterForegroundNotification);
        state_ = UIApplicationState::Inactive;
    }
    bool handled = false;
    if (auto d = delegate_)
        handled = d->applicationOpenURLSourceApplicationAnnotation(this, url, sourceApplication, annotation);
    // Only the background path activates here; a launch or an inactive application is left as it
    // is.
    if (fromBackground) simulateBecomeActive();
    return handled;
}

// Returns null rather than an empty object when neither option is given, which simulateLaunch
// accepts. If an option is repeated, the last value wins.
nlohmann::json UIApplication::launchOptionsFromArguments(int argc, char** argv) {
    nlohmann::json options;
    // An option in last place has no value and is ignored. Reading a value also steps over it, so
    // a value that looks like an option is not taken for one.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string name = argv[i] ? argv[i] : "";
        if (name == "--open-url")
            options[UIApplicationLaunchOptionsURLKey] = argv[++i] ? argv[i] : "";
        else if (name == "--source-application")
            options[UIApplicationLaunchOptionsSourceApplicationKey] = argv[++i] ? argv[i] : "";
    }
    return options;
}

// The delegate and the window flag are set before the launch, whose callbacks may already read
// them.
bool UIApplicationLaunch(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate, bool window) {
    auto app = UIApplication::sharedApplication();
    app->setDelegate(std::move(delegate));
    app->setRunsInWindow(window);
    return app->simulateLaunch(UIApplication::launchOptionsFromArguments(argc, argv));
}

int UIApplicationMain(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate, bool window) {
    // The launch result is not used: the application runs on even when the delegate refused.
    UIApplicationLaunch(argc, argv, std::move(delegate), window);
    if (window) return runSDLWindow();
    // Without a window there is no event loop to stay in; work already posted, such as the reply
    // to a settings registration, still runs before the return.
    yv::RunLoop::main().runUntilIdle();
    return 0;
}
