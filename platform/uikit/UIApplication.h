#pragma once
// The application object: the delegate, the windows and the key window, the application state
// and its transitions, the icon badge, opened URLs, remote-notification registration, the
// status bar flags and event delivery.
//
// Stand-ins for the system: what happens outside the process (opening a URL in another
// application, the push service answering a registration) is asked of the installed
// UIApplicationSystem (the outside-client stand-ins install one, see
// platform/clients/PlatformClients.h). Without one, URLs opened are recorded and answered by a
// fixed rule (web, phone, mail and message addresses open, other schemes have no application)
// and a registration is answered only when a test calls deliverDeviceToken /
// failRemoteRegistration. State changes, notifications arriving and URLs coming in are driven
// by the simulate... operations, which call the delegate and post the platform's notifications
// in the platform's order.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIApplicationTypes.h"
#include "platform/uikit/UIResponder.h"

class UIWindow;
class UIEvent;
class UIApplication;
class UIViewController;

using UIRemoteNotificationType = uint32_t;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeNone = 0;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeBadge = 1 << 0;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeSound = 1 << 1;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeAlert = 1 << 2;
using UIUserNotificationType = uint32_t;
inline constexpr UIUserNotificationType UIUserNotificationTypeNone = 0;
inline constexpr UIUserNotificationType UIUserNotificationTypeBadge = 1 << 0;
inline constexpr UIUserNotificationType UIUserNotificationTypeSound = 1 << 1;
inline constexpr UIUserNotificationType UIUserNotificationTypeAlert = 1 << 2;

struct UIUserNotificationSettings {
    UIUserNotificationType types = UIUserNotificationTypeNone;
    std::vector<std::string> categories;
    static UIUserNotificationSettings settingsForTypes(UIUserNotificationType types,
                                                       std::vector<std::string> categories = {}) {
        return {types, std::move(categories)};
    }
};

inline const std::string UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline const std::string UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline const std::string UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline const std::string UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline const std::string UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// Launch options: the URL the application was opened with (with its source application and
// annotation), or the remote notification whose tap started it.
inline const std::string UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline const std::string UIApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline const std::string UIApplicationLaunchOptionsAnnotationKey = "UIApplicationLaunchOptionsAnnotationKey";
inline const std::string UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";

// What the system does outside the application's process.
class UIApplicationSystem {
public:
    virtual ~UIApplicationSystem() = default;
    virtual bool canOpenURL(const std::string& url) = 0;
    // Hands the URL to the application that opens it; true when one did.
    virtual bool openURL(const std::string& url) = 0;
    // After each registration for remote notifications: the push service answers later, through
    // deliverDeviceToken or failRemoteRegistration on the main thread.
    virtual void remoteNotificationRegistrationRequested() {}
};

// The application delegate; every operation is optional.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication* application, const nlohmann::json& options) {
        return true;
    }
    virtual void applicationWillResignActive(UIApplication* application) {}
    virtual void applicationDidEnterBackground(UIApplication* application) {}
    virtual void applicationWillEnterForeground(UIApplication* application) {}
    virtual void applicationDidBecomeActive(UIApplication* application) {}
    virtual void applicationWillTerminate(UIApplication* application) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication* application) {}
    virtual void applicationDidRegisterUserNotificationSettings(UIApplication* application,
                                                                const UIUserNotificationSettings& settings) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication* application,
                                                                             const std::vector<uint8_t>& deviceToken) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication* application,
                                                                             const NSError& error) {}
    virtual void applicationDidReceiveRemoteNotification(UIApplication* application, const nlohmann::json& userInfo) {}
    virtual bool applicationOpenURLSourceApplicationAnnotation(UIApplication* application, const std::string& url,
                                                               const std::string& sourceApplication,
                                                               const nlohmann::json& annotation) {
        return false;
    }
    virtual bool applicationHandleOpenURL(UIApplication* application, const std::string& url) { return false; }
};

class UIApplication : public UIResponder {
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    // The delegate is kept for the life of the process, as the platform's entry kept it.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<UIWindow> keyWindow() const;
    // Visible windows, lowest level first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    UIApplicationState applicationState() const { return state_; }

    int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int64_t n) { badge_ = n; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }

    // The system outside the process (null: the fixed rules above).
    std::shared_ptr<UIApplicationSystem> system() const { return system_; }
    void setSystem(std::shared_ptr<UIApplicationSystem> system) { system_ = std::move(system); }
    // True while the application shows in the SDL window (UIApplicationMain with a window):
    // only then do opened web addresses reach the desktop's browser and sounds play aloud.
    bool runsInWindow() const { return runsInWindow_; }
    void setRunsInWindow(bool window) { runsInWindow_ = window; }

    // URLs.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // Answers canOpenURL and openURL before the system; null restores the system's answers.
    void setURLHandler(std::function<bool(const std::string& url)> handler) { urlHandler_ = std::move(handler); }

    // Remote notifications.
    void registerForRemoteNotificationTypes(UIRemoteNotificationType types);
    void registerUserNotificationSettings(const UIUserNotificationSettings& settings);
    void registerForRemoteNotifications();
    // Registered once a device token has come and while the user allows notifications; the
    // enabled types and the current settings read as none while the user does not.
    bool isRegisteredForRemoteNotifications() const { return tokenDelivered_ && notificationsAllowed_; }
    UIRemoteNotificationType enabledRemoteNotificationTypes() const;
    UIUserNotificationSettings currentUserNotificationSettings() const;
    // How many times registration was asked for (tests).
    int remoteRegistrationRequests() const { return remoteRequests_; }
    // The system's answers: the token (or an error) reaches the delegate.
    void deliverDeviceToken(const std::vector<uint8_t>& token);
    void failRemoteRegistration(const NSError& error);
    // The user's notification switch for this application in the system settings.
    bool userNotificationsAllowed() const { return notificationsAllowed_; }
    void setUserNotificationsAllowed(bool allowed) { notificationsAllowed_ = allowed; }

    // Status bar.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation = UIStatusBarAnimation::None) {
        statusBarHidden_ = hidden;
    }
    // The style kept for when no screen is in front: Automatic until set.
    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false) { statusBarStyle_ = style; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }
    UIInterfaceOrientation statusBarOrientation() const { return UIInterfaceOrientation::Portrait; }
    CGRect statusBarFrame() const;
    // Our own (the phone keeps it to itself): the screen in front, whose status-bar preferences
    // the status bar follows (UIStatusBar.h) and to which a message laid over the window belongs.
    // It is the controller of the frontmost view shown, taken from the outside in, that is neither
    // a container (a navigation or tab bar controller, or a window's root holding child
    // controllers) nor on its way out; null when no screen shows.
    UIViewController* frontmostScreen() const;

    // Events: delivers each touch to its window.
    virtual void sendEvent(UIEvent* event);
    // Runs the action of a control or bar item (the platform's sendAction:to:from:forEvent:).
    void beginIgnoringInteractionEvents() { ++ignoringInteraction_; }
    void endIgnoringInteractionEvents() {
        if (ignoringInteraction_ > 0) --ignoringInteraction_;
    }
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    // Life cycle, as the system drives it.
    // didFinishLaunching with the options (none, or the given ones); when it answers true and the
    // options carry a URL, the delegate's openURL with the URL's source application and
    // annotation; then the application becomes active.
    bool simulateLaunch();
    bool simulateLaunch(const nlohmann::json& options);
    void simulateResignActive();
    void simulateEnterBackground();  // resign active (when active), then enter background
    void simulateEnterForeground();  // will enter foreground, then become active
    void simulateBecomeActive();
    void simulateTerminate();
    void simulateMemoryWarning();
    // The user shakes the device: motionBegan, then motionEnded with a motion event of subtype
    // shake, to the first responder, or with none to the key window's front screen (its root
    // controller, then what that presents, a navigation controller's top, a tab bar
    // controller's selected screen or another container's frontmost child on screen, as deep
    // as they go); each passes it up its chain.
    void simulateShake();
    // A remote notification: while active it arrives as is; from the background (the user
    // opened it) the application first enters the foreground, receives it while inactive and
    // then becomes active.
    void simulateRemoteNotification(const nlohmann::json& userInfo, bool openedFromBackground = false);
    // Another application opens a URL of ours: from the background the application first
    // comes to the foreground, receives the URL while inactive and then becomes active. Answers
    // what the delegate answers (false without a delegate).
    bool simulateOpenURL(const std::string& url, const std::string& sourceApplication);
    bool simulateOpenURL(const std::string& url, const std::string& sourceApplication,
                         const nlohmann::json& annotation);
    // The launch options of a command line: "--open-url URL" opens the application with that
    // URL, "--source-application ID" names the application that opened it. Null when neither
    // is given.
    static nlohmann::json launchOptionsFromArguments(int argc, char** argv);

    // Windows register when they become visible, hidden or key, and when they go.
    void windowBecameVisible(yv::Badge<UIWindow>, UIWindow* window);
    void windowHidden(yv::Badge<UIWindow>, UIWindow* window);
    void windowBecameKey(yv::Badge<UIWindow>, UIWindow* window);
    void windowGone(yv::Badge<UIWindow>, UIWindow* window);
    UIWindow* keyWindowPointer(yv::Badge<UIWindow>) const { return keyWindow_; }

    // Back to a fresh application (tests): no delegate, no system, no windows, active, no badge,
    // no URLs, no registration, notifications allowed, status bar shown; also clears appearance
    // proxies and touch state.
    static void resetForTesting();

private:
    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<UIWindow*> windows_;
    UIWindow* keyWindow_ = nullptr;
    UIApplicationState state_ = UIApplicationState::Active;
    int64_t badge_ = 0;
    bool idleTimerDisabled_ = false;
    std::vector<std::string> openedURLs_;
    std::function<bool(const std::string&)> urlHandler_;
    std::shared_ptr<UIApplicationSystem> system_;
    bool runsInWindow_ = false;
    bool tokenDelivered_ = false;
    bool notificationsAllowed_ = true;
    UIRemoteNotificationType remoteTypes_ = UIRemoteNotificationTypeNone;
    UIUserNotificationSettings userSettings_;
    int remoteRequests_ = 0;
    bool statusBarHidden_ = false;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Automatic;
    bool networkActivity_ = false;
    int ignoringInteraction_ = 0;
};

// The process entry: makes the delegate the application's, launches it with the launch options
// of the command line (launchOptionsFromArguments) and runs the main run loop, in the SDL
// window when `window` is true (see UISDLWindow.h), otherwise until the run loop has nothing
// left to do. Returns the exit code.
int UIApplicationMain(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate, bool window = false);
// Its first half, for entries that run the loop themselves: the delegate, the window flag and
// the launch. Returns what the launch answered.
bool UIApplicationLaunch(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate, bool window);
