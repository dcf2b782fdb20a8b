/*
 * Runs start-up as a table of member-function steps, then turns system callbacks into
 * notifications, calls on shared managers and URL routing. The window step comes before the two
 * steps that use the window, since both leave it alone when none exists. Remote notifications and
 * the return to the foreground meet in one notification, "toGetMsg", whose number tells listeners
 * the cause. The return to the foreground also starts the public-account check, whose callback
 * stores a per-user entry that later checks read before asking the service again.
 */
#include "Yovenaiphone/shell/AppDelegate.h"

#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVFeedbackManager.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVWXBindManager.h"
#include "Yovenaiphone/shell/YVNewMainViewController.h"
#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Text.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/URLComponents.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
constexpr uint64_t kURLCacheMemoryCapacity = 1048576;
constexpr uint64_t kURLCacheDiskCapacity = 104857600;

// Listeners get the number wrapped as an NSNumber object: 4 for a notification received while
// active, 7 or 1 for an opened one, 16 for the return to the foreground.
void postToGetMsg(int64_t status) {
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", NSNumber::numberWithInt(status));
}

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char first.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

const std::vector<AppDelegate::LaunchStep>& AppDelegate::launchSteps() {
    // Built once, on the first call. The entries hold pointers to members rather than bound calls,
    // so the caller applies them to its own instance, and their order here is the order of
    // execution.
    static const std::vector<LaunchStep> steps = {
        {"window", &AppDelegate::createWindow},
        {"crashHandlers", &AppDelegate::installCrashHandlers},
        {"push", &AppDelegate::setupPush},
        {"statistics", &AppDelegate::launchWork},
        {"wechat", &AppDelegate::registerWeChat},
        {"qqShare", &AppDelegate::createQQShareClient},
        {"urlCache", &AppDelegate::installURLCache},
        {"location", &AppDelegate::startLocation},
        {"navigationBar", &AppDelegate::setupNavigationBar},
        {"feedback", &AppDelegate::registerFeedback},
        {"rootViewController", &AppDelegate::setUpRootViewController},
        {"loginCheck", &AppDelegate::loginCheck},
        {"keyAndVisible", &AppDelegate::makeKeyAndVisible},
    };
    return steps;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json&) {
    // The launch options are not read, as designed: a notification that launched the
    // application is not handled (docs/decisions/shell.md).
    for (const auto& step : launchSteps()) {
        // The name is logged before the step runs, so a step that does not finish is still the
        // last entry of the log.
        launchLog.push_back(step.name);
        (this->*step.run)();
    }
    return true;
}

// ---- launch steps ----

void AppDelegate::createWindow() { window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds()); }

void AppDelegate::installCrashHandlers() { InstallUncaughtExceptionHandler(); }

void AppDelegate::setupPush() { YVPushManager::sharedPushManager()->setupPush(); }

void AppDelegate::launchWork() { YVStatisticsManager::defaultManager()->launchWork(); }

void AppDelegate::registerWeChat() { yv::WeChatClient::registerApp(yv::AppConfig::shared().wechatAppId); }

void AppDelegate::createQQShareClient() {
    tencentOAuth = std::make_shared<yv::QQShareClient>(yv::AppConfig::shared().qqAppId);
}

void AppDelegate::installURLCache() {
    NSURLCache::setSharedURLCache(std::make_shared<NSURLCache>(kURLCacheMemoryCapacity, kURLCacheDiskCapacity,
                                                               "YVCache", NSURLCache::OpenIndex::InBackground));
}

void AppDelegate::startLocation() { YVLocationManager::sharedManager()->startGetLocation(); }

void AppDelegate::setupNavigationBar() { YVNavigationBar::setupGlobal(); }

void AppDelegate::registerFeedback() { YVFeedbackManager::shareManager()->registerFeedback(); }

void AppDelegate::setUpRootViewController() {
    // This object's hold on an earlier root screen is dropped before the new one is created; the
    // window may keep the old screen until it is given the new one. Without a window the new
    // screen is still built and kept here, only not attached.
    theNewMainViewController.reset();
    theNewMainViewController = YVNewMainViewController::create();
    if (window) window->setRootViewController(theNewMainViewController);
    auto tabsView = theNewMainViewController->tabBarController->view();
    // The first subview gets the whole screen's bounds, which takes its lower edge beneath the tab
    // bar. front() needs a non-empty list, hence the check.
    if (!tabsView->subviews().empty()) tabsView->subviews().front()->setFrame(UIScreen::mainScreen()->bounds());
}

void AppDelegate::loginCheck() { YVLoginManager::sharedLoginManager()->loginCheck(); }

void AppDelegate::makeKeyAndVisible() {
    if (window) window->makeKeyAndVisible();
}

// ---- life cycle ----

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*,
                                                                              const std::vector<uint8_t>& deviceToken) {
    YVPushManager::sharedPushManager()->setupRegister(deviceToken);
}

void AppDelegate::applicationDidReceiveRemoteNotification(UIApplication* application, const nlohmann::json& payload) {
    YVPushManager::sharedPushManager()->makeSoundAndVibrateSwitch();
    // In the active state the payload is not read and no report is sent. A null application counts
    // as not active, so its payload is handled as one the user opened.
    if (application && application->applicationState() == UIApplicationState::Active) {
        postToGetMsg(4);
        return;
    }
    handleOpenedNotification(payload);
}

// Both the posted number and the report follow from the payload's shape. For example,
// {"aps":{"alert":"Hi"},"type":3} posts 7 and reports subtype "cover" with alert "Hi", while
// {"aps":{"alert":{}}} posts 1 and reports an empty subtype and alert. A payload that is not an
// object posts and reports nothing.
void AppDelegate::handleOpenedNotification(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    std::optional<std::string> alert = std::string();
    auto aps = payload.find("aps");
    if (aps != payload.end()) {
        alert.reset();
        // Only a text alert is carried on; an alert of another form counts as none.
        auto text = aps->is_object() ? aps->find("alert") : aps->end();
        if (aps->is_object() && text != aps->end() && text->is_string()) alert = text->get<std::string>();
    }
    // Only the presence of the key counts, so a "type" of null or 0 is treated like any other.
    const bool typed = payload.contains("type");
    TMParams params;
    params.set("type", "message");
    params.set("subtype", typed ? "cover" : "");
    params.set("alert", alert.value_or(""));
    postToGetMsg(typed ? 7 : 1);
    // Fire and forget: no delegate; the request holds its provider until it ends.
    std::make_shared<YVDataProvider>("report", params, nullptr)->startRefresh();
}

void AppDelegate::applicationDidEnterBackground(UIApplication*) {
    NSNotificationCenter::defaultCenter().postNotificationName("AppStatusEnterBackground");
}

void AppDelegate::applicationWillEnterForeground(UIApplication*) {
    postToGetMsg(16);
    checkPublicInfoBinding();
}

void AppDelegate::applicationDidBecomeActive(UIApplication* application) {
    // The badge is cleared on each activation; the notification below goes out even when the
    // application pointer is null.
    if (application) application->setApplicationIconBadgeNumber(0);
    NSNotificationCenter::defaultCenter().postNotificationName("showLocationBtnAfterSetting");
}

// Asks the service only while no true entry is stored for the user. A negative answer is not
// stored, so the next return to the foreground asks again, and a stored value that is false or not
// a boolean does not stop the question either.
void AppDelegate::checkPublicInfoBinding() {
    auto login = YVLoginManager::sharedLoginManager();
    // Without a user id there is no entry to read or write.
    if (login->loginType != YVLoginManager::kLoginTypeWeChat || !login->uin) return;
    auto bound = NSUserDefaults::standardUserDefaults().dictionaryForKey(kPublicInfoBindKey);
    if (bound) {
        auto entry = bound->find(*login->uin);
        if (entry != bound->end() && entry->is_boolean() && entry->get<bool>()) return;
    }
    // The callback captures nothing, so it does not depend on this delegate still existing. It
    // reads the user id afresh and stores nothing if there is none by the time the answer arrives.
    YVWXBindManager::shareManager()->wxBindCheck([](bool isBound) {
        if (!isBound) return;
        auto uin = YVLoginManager::sharedLoginManager()->uin;
        if (!uin) return;
        auto& defaults = NSUserDefaults::standardUserDefaults();
        // The whole map is read again and written back with one entry added, so other users'
        // entries survive: {"a":true} becomes {"a":true,"b":true} for user "b". With no map stored
        // yet it starts from an empty object.
        nlohmann::json entries = defaults.dictionaryForKey(kPublicInfoBindKey).value_or(nlohmann::json::object());
        entries[*uin] = true;
        defaults.setObject(entries, kPublicInfoBindKey);
        defaults.synchronize();
        // Posted after the entry is written, so a listener that looks it up finds it.
        NSNotificationCenter::defaultCenter().postNotificationName("kYVPublicInfoSignedSuccess");
    });
}

// ---- opened URLs ----

bool AppDelegate::isQuickLoginAnswer(const std::string& url) {
    auto parts = yv::URLComponents::parse(url);
    // Only the configured scheme is lowered here; the parsed scheme, the host and the path are
    // compared as they stand. The query plays no part in the decision, and a URL that does not
    // parse gives false.
    return parts && parts->scheme == lowerCase(YVLoginManager::quickLoginScheme()) &&
           parts->host == yv::QQLoginClient::kQuickLoginHost && parts->path == yv::QQLoginClient::kQuickLoginPath;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url,
                                                                const std::string& sourceApplication,
                                                                const nlohmann::json&) {
    const auto& config = yv::AppConfig::shared();
    auto parts = yv::URLComponents::parse(url);
    // The application's own scheme is tried before the sender, so a "qudetail" link opened from
    // WeChat still reaches the jump manager. Another host under this scheme falls through to the
    // sender checks below.
    if (parts && parts->scheme == lowerCase(config.appScheme)) {
        auto jump = YVWXDirectJumpManager::defaultManager();
        if (parts->host == "qudetail") {
            jump->jumpQuestionDetailWithQstring(parts->query);
            return true;
        }
        if (parts->host == "poemgame") {
            jump->jumpToIdiomGameViewController();
            return true;
        }
    }
    // The only branch that can return false; the others accept the URL whatever their handler
    // makes of it.
    if (sourceApplication == config.wechatBundleId)
        return yv::WeChatClient::handleOpenURL(url, QLWeiXinLoginManager::sharedInstance());
    if (sourceApplication == config.qqBundleId) {
        if (isQuickLoginAnswer(url))
            YVLoginManager::sharedLoginManager()->resolveQuickLoginResult(url);
        else
            yv::QQShareClient::handleOpenURL(url, QLWeiXinLoginManager::sharedInstance());
    }
    return true;
}
