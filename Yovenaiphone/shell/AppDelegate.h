#pragma once
// The application delegate. At launch it runs the start-up in a fixed order (kLaunchSteps):
// the window; the crash handlers; push registration; the usage log's launch work; the WeChat
// client and the QQ share client registered with the service's identifiers; the shared URL cache
// "YVCache" (1 MiB in memory, 100 MiB on disk), the offline store of the service's answers; one
// location fix; the navigation bars' look; the rating prompt's schedule; the root screen; the
// restore of the last login; the window made key and visible. The launch options are not read:
// a remote notification that launched the application is not handled (the first poll still
// marks the user centre's tab with the unread messages).
//
// Afterwards it turns the life cycle into the application's notifications ("AppStatusEnterBackground",
// "toGetMsg" with 16 / 4 / 7 / 1 as an NSNumber object, "showLocationBtnAfterSetting",
// "kYVPublicInfoSignedSuccess") and dispatches opened URLs:
//   1. the application's own scheme, host "qudetail": the query goes to the link opener, which
//      reads it by key name; host "poemgame": the acrostic-poem page;
//   2. from the WeChat application: WeChat's URL handler, whose answer is returned;
//   3. from the QQ application: exactly "<quick-login scheme>://localhost/quicklogin…" is the
//      answer of a QQ quick login, anything else goes to the QQ share client's URL handler;
//   4. anything else is accepted and ignored.
// It owns only the window, the root screen and the QQ share client object. Main thread.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIResponder.h"

class UIWindow;
class YVNewMainViewController;
namespace yv {
class QQShareClient;
}

class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    struct LaunchStep {
        const char* name;
        void (AppDelegate::*run)();
    };
    // The start-up, in order.
    static const std::vector<LaunchStep>& launchSteps();
    // "yovenapublicInfoBind": user id → true once the service confirmed that this WeChat user
    // follows the public account.
    static constexpr const char* kPublicInfoBindKey = "yovenapublicInfoBind";

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<YVNewMainViewController> theNewMainViewController;
    std::shared_ptr<yv::QQShareClient> tencentOAuth;
    // The names of the launch steps run so far, in order.
    std::vector<std::string> launchLog;

    bool applicationDidFinishLaunchingWithOptions(UIApplication* application, const nlohmann::json& options) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication* application,
                                                                     const std::vector<uint8_t>& deviceToken) override;
    void applicationDidReceiveRemoteNotification(UIApplication* application, const nlohmann::json& userInfo) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    // "toGetMsg" 16, then the WeChat public-account check.
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidBecomeActive(UIApplication* application) override;
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication* application, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const nlohmann::json& annotation) override;

    // A new root screen in the window; the tab contents reach down under the tab bar.
    void setUpRootViewController();

    // The launch steps.
    void createWindow();
    void installCrashHandlers();
    void setupPush();
    void launchWork();
    void registerWeChat();
    void createQQShareClient();
    void installURLCache();
    void startLocation();
    void setupNavigationBar();
    void registerFeedback();
    void loginCheck();
    void makeKeyAndVisible();

    // True for the QQ application's quick-login answer: the quick-login scheme, host "localhost",
    // path "/quicklogin".
    static bool isQuickLoginAnswer(const std::string& url);

private:
    // A notification the user opened: "toGetMsg" 7 (payload with a top-level "type") or 1, and
    // the report of it.
    void handleOpenedNotification(const nlohmann::json& payload);
    void checkPublicInfoBinding();
};
