/*
 * Holds the login state the rest of the program shares through a single instance, built on the
 * first call to sharedLoginManager. At launch loginCheck seeds the login type from the user
 * defaults, and loginOut later clears the account fields before telling observers. The mutex
 * guards the device token and the two bulk resets, while the other fields are public and are also
 * read and written directly.
 */
#include "Yovenaiphone/login/YVLoginManager.h"

#include "Yovenaiphone/data/YVCookieManager.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"

std::shared_ptr<YVLoginManager> YVLoginManager::sharedLoginManager() {
    static auto instance = std::make_shared<YVLoginManager>();  // thread-safe static initialisation
    return instance;
}

void YVLoginManager::loginCheck() {
    const int64_t type = NSUserDefaults::standardUserDefaults().integerForKey("yvloginType");
    // Values outside 1 to 4 count as signed out: a missing key reads as 0 and becomes 4, and so
    // does a stored 7.
    loginType = type >= kLoginTypeWeChat && type <= kLoginTypeNone ? type : kLoginTypeNone;
}

std::string YVLoginManager::quickLoginScheme() { return "qqshare" + yv::AppConfig::shared().qqAppId; }

void YVLoginManager::resolveQuickLoginResult(const std::string& url) { lastQuickLoginResult = url; }

std::optional<std::string> YVLoginManager::deviceToken() const {
    std::lock_guard lk(mu_);
    return deviceToken_;
}

void YVLoginManager::setDeviceToken(const std::optional<std::string>& token) {
    std::lock_guard lk(mu_);
    deviceToken_ = token;
}

std::optional<std::string> YVLoginManager::getLastUserAccount() const {
    return yv::QQLoginClient(yv::BundleInfo::main().shortVersion).lastAccount();
}

void YVLoginManager::updateUserData(std::shared_ptr<YVUserObject> user) { userObject = std::move(user); }

void YVLoginManager::resetForTesting() {
    std::lock_guard lk(mu_);
    uin.reset();
    ticket.reset();
    userObject.reset();
    loginType = kLoginTypeNone;
    openID.reset();
    msgCount.reset();
    encodedUid.reset();
    bOnPublicInfoPage = false;
    lastQuickLoginResult.reset();
    deviceToken_.reset();
    deviceUUID.reset();
    systemVersion.reset();
    iPhoneName.reset();
    iPhoneModel.reset();
    localizeModel.reset();
}

void YVLoginManager::loginOut() {
    {
        // The inner scope releases this lock before the cookies are deleted and "logout" is
        // posted, so observers find the fields already cleared and don't run under it.
        std::lock_guard lk(mu_);
        loginType = kLoginTypeNone;
        msgCount.reset();
        openID.reset();
        uin.reset();
        encodedUid.reset();
        ticket.reset();
    }
    YVCookieManager::share()->deleteCookie();
    NSNotificationCenter::defaultCenter().postNotificationName("logout");
}
