/*
 * Brings up the whole application inside a test and gives tests handles on its state. A reset
 * registered at load time puts the shared objects back to their defaults. launch() starts the
 * application against a given server and runs it until idle, after which rootScreen() finds the
 * main controller through the key window and skipFirstTimeLogin() works on that controller. The
 * remaining helpers build a server answer, record notifications and fill in the login manager
 * directly.
 */
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "app/tour/TourDriver.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The constant exists only for its initializer, which registers the reset during static
// initialization, before any test body runs.
const bool registered = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        TMMessageCenter::resetForTesting();
        YVLoadingCoverManager::resetForTesting();
        YVPushManager::resetForTesting();
        YVStatisticsManager::resetForTesting();
        YVLoginManager::sharedLoginManager()->resetForTesting();
        YVUpdateManager::sharedManager()->resetForTesting();
        YVActivityManager::sharedManager()->resetForTesting();
        YVLocationManager::sharedManager()->resetForTesting();
        YVServerURL::resetToProduction();
    });
    return true;
}();
}  // namespace

namespace apptest {

std::shared_ptr<AppDelegate> launch(const std::string& server, const nlohmann::json& options, bool serviceMayFail) {
    // Set before setup and launch because the launch itself already sends requests, such as the
    // first update check.
    yv::AppConfig::shared().apiServer = server;
    YVSetupApplication();
    auto delegate = std::make_shared<AppDelegate>();
    auto app = UIApplication::sharedApplication();
    app->setDelegate(delegate);
    app->simulateLaunch(options);
    yv::tour::Driver driver;
    driver.serviceMayFail = serviceMayFail;
    driver.settle(0);
    return delegate;
}

void skipFirstTimeLogin() {
    auto root = rootScreen();
    // A login controller may exist without being on screen, so its view must also have a
    // superview; otherwise there would be no button to tap.
    if (!root || !root->loginNav || !root->loginNav->view()->superviewPointer()) return;
    yv::tour::Driver driver;
    driver.tapText("跳过直接进入");
    driver.settle(0.5);
    EXPECT_TRUE(driver.failures.empty());
}

std::shared_ptr<YVNewMainViewController> rootScreen() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Null without a key window, and also when the window's root is a controller of another class.
    return window ? std::dynamic_pointer_cast<YVNewMainViewController>(window->rootViewController()) : nullptr;
}

void settle(double seconds) { testenv::settle(seconds); }

// Values are inserted unescaped, so they must already be valid XML text. With nothing set, only
// the result with status 0 is sent.
std::string CheckUpdate::xml() const {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    if (msgCnt) x += "<userInfo><msgCnt>" + *msgCnt + "</msgCnt></userInfo>";
    // The description has a default text but goes out only together with a version.
    if (version)
        x += "<appInfo><version>" + *version + "</version><description>" + description + "</description></appInfo>";
    // Any one of the three fields opens the element, and the fixed url always comes with it.
    if (eventName || eventStart || eventClose) {
        x += "<eventInfo>";
        if (eventName) x += "<name>" + *eventName + "</name>";
        if (eventStart) x += "<start>" + *eventStart + "</start>";
        if (eventClose) x += "<close>" + *eventClose + "</close>";
        x += "<url>http://127.0.0.1/anniv7/index.jsp</url></eventInfo>";
    }
    return x + "</yovena>";
}

std::shared_ptr<NotificationLog> NotificationLog::observing(const std::vector<std::string>& names) {
    auto log = std::make_shared<NotificationLog>();
    for (auto& name : names)
        NSNotificationCenter::defaultCenter().addObserver(
            log, name, yv::weakBind(log, [](NotificationLog& self, const NSNotification& n) {
                std::string entry = n.name;
                // A notification "A" carrying the number 3 is recorded as "A:3"; with no object,
                // or one of another type, it is just "A".
                if (auto number = dynamic_cast<const NSNumber*>(n.object.get()))
                    entry += ":" + std::to_string(number->integerValue());
                self.entries.push_back(entry);
                // Pushed even when empty, so userInfos[i] always belongs to entries[i].
                self.userInfos.push_back(n.userInfo);
            }));
    return log;
}

size_t NotificationLog::count(const std::string& entry) const {
    // Compares whole entries: counting "A" does not include "A:3".
    return static_cast<size_t>(std::count(entries.begin(), entries.end(), entry));
}

// Writes the state straight into the shared manager without a login request; leaving out openID
// clears an earlier one.
void signIn(const std::string& uid, int64_t loginType, std::optional<std::string> openID) {
    auto login = YVLoginManager::sharedLoginManager();
    auto user = std::make_shared<YVUserObject>();
    user->dataID = uid;
    login->userObject = user;
    login->uin = uid;
    login->loginType = loginType;
    login->openID = std::move(openID);
}

}  // namespace apptest
