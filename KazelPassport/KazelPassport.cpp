/*
 * Runs sign-in and sign-out for a single process-wide instance. A sign-in goes from the web login
 * screen through the success callback into the keychain, and the logout later reads the account id
 * and client id back from there, not from the members. The login and logout callbacks reach the
 * facade through sharedInstance(), so they act on whichever instance is current when the answer
 * arrives. Setting the credentials stores the client id that the logout needs and also sends the
 * statistics ping.
 */
#include "KazelPassport/KazelPassport.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "KazelPassport/KZADeviceModel.h"
#include "KazelPassport/KZADeviceUUID.h"
#include "KazelPassport/KZAHttpRequest.h"
#include "KazelPassport/KZAKazelLoginViewController.h"
#include "KazelPassport/KZAPKeyChain.h"
#include "KazelPassport/KZARequestHelper.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KZAccountInterface.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
// These names address data kept between runs: renaming one leaves the value stored under the old
// name unfound. The secret's key serves only to delete.
constexpr const char* kClientIdKey = "kzpp_client_id";
constexpr const char* kClientSecretKey = "kzpp_client_secret";
constexpr const char* kKzidKey = "kzpp_login_kzid";
constexpr const char* kUserInfoKey = "kzpp_login_userinfo";

// Returned by reference so that resetForTesting can swap the object in place. Whoever still holds
// the former pointer keeps the former object.
std::shared_ptr<KazelPassport>& instance() {
    static auto shared = std::make_shared<KazelPassport>();
    return shared;
}
}  // namespace

std::shared_ptr<KazelPassport> KazelPassport::sharedInstance() { return instance(); }

void KazelPassport::resetForTesting() { instance() = std::make_shared<KazelPassport>(); }

void KazelPassport::setClient_idClient_secret(int64_t clientId, const std::string& clientSecret) {
    client_id = clientId;
    client_secret = clientSecret;
    KZAPKeyChain::save(kClientIdKey, clientId);
    // The secret is never written down; a copy an older version stored goes.
    KZAPKeyChain::remove(kClientSecretKey);
    collectClientAppData();
}

void KazelPassport::loginSuccessBlockLoginFailBlock(LoginSuccess success, LoginFail fail) {
    // The page's client id comes from the configuration, not from client_id. Text without a
    // leading number gives 0.
    const int64_t pageClientId = std::strtoll(yv::AppConfig::shared().accountWebClientId.c_str(), nullptr, 10);
    auto screen = KZAKazelLoginViewController::initWithSkinTypeClient_idSuccessBlockFailBlock(
        skinType, pageClientId,
        [success](const std::string& kzid, const std::shared_ptr<KZAUserInfo>& userInfo) {
            // The caller hears of the account before the keychain holds it.
            if (success) success(kzid, userInfo);
            // Until this line has run, getKzid and getUserInfo still answer with what was stored
            // before, so the caller's callback must use its arguments.
            KazelPassport::sharedInstance()->saveKzidAndUserInfo(kzid, userInfo);
        },
        [fail](const NSError& error) {
            if (fail) fail(error);
        });
    screen->skinType = skinType;
    // The member keeps the screen alive. It is set even without a key window, so showLoginView can
    // attach the view later.
    navigationController = std::make_shared<UINavigationController>(screen);
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(navigationController->view());
}

void KazelPassport::logoutWithSuccessBlockLogoutFailBlock(LogoutSuccess success, LoginFail fail) {
    auto kzid = KZAPKeyChain::loadText(kKzidKey);
    std::optional<int64_t> clientId;
    // A missing or non-integer entry leaves clientId empty, and the logout call then reports its
    // failure without sending a request.
    if (auto stored = KZAPKeyChain::load(kClientIdKey); stored && stored->is_number_integer())
        clientId = stored->get<int64_t>();
    // The secret comes from memory: this process's setting when no sign-in gave it one.
    const std::string secret = client_secret.value_or(yv::AppConfig::shared().accountClientSecret);
    KZAccountInterface::sharedInstance()->logoutWithKzidClient_idClient_serectInstance_idSuccessBlockFailBlock(
        kzid, clientId, secret, KZADeviceUUID::UUID(),
        [success](const std::string& statusText) {
            if (success) success(statusText);
            // Inside the caller's callback getCurrentLoginType still gives the old type. A failed
            // logout leaves the type as it was.
            KazelPassport::sharedInstance()->currentLoginType = 0;
        },
        [fail](const NSError& error) {
            if (fail) fail(error);
        });
}

void KazelPassport::saveKzidAndUserInfo(const std::string& kzid, const std::shared_ptr<KZAUserInfo>& userInfo) {
    KZAPKeyChain::save(kKzidKey, kzid);
    if (userInfo) KZAPKeyChain::saveUserInfo(kUserInfoKey, *userInfo);
}

std::optional<std::string> KazelPassport::getKzid() const { return KZAPKeyChain::loadText(kKzidKey); }

std::shared_ptr<KZAUserInfo> KazelPassport::getUserInfo() const { return KZAPKeyChain::loadUserInfo(kUserInfoKey); }

void KazelPassport::showLoginView() {
    // There is a controller only between a login call and hideLoginView; outside that span nothing
    // is shown.
    if (!navigationController) return;
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(navigationController->view());
}

void KazelPassport::hideLoginView() {
    if (!navigationController) return;
    navigationController->popToRootViewControllerAnimated(false);
    navigationController->view()->removeFromSuperview();
    // Dropped last, since the two steps above work on it. The next login builds a new screen.
    navigationController.reset();
}

void KazelPassport::setLoginType(int64_t type) {
    // Other values are ignored and the current type stays: 5 is set by a successful account login
    // and 0 by the logout, so neither can be set through here.
    if (type == 1 || type == 2) currentLoginType = type;
}

std::string KazelPassport::getCurrentLoginType() const {
    switch (currentLoginType) {
        case 1:
            return "QQ";
        case 2:
            return "新浪微博";
        case 5:
            return "卡泽账户";
        default:
            return "未登录";
    }
}

std::string KazelPassport::getCurrentVersion() {
    // Written on each call, which is why this getter and clientDataText are not const.
    currentVersion = "2.2.0";
    return *currentVersion;
}

std::string KazelPassport::clientDataText() {
    auto mode = UIScreen::mainScreen()->currentMode();
    // The casts drop fractions and keep std::to_string from printing decimals: a mode of 640 by
    // 1136 gives "640*1136".
    const std::string resolution =
        std::to_string(static_cast<long>(mode.size.width)) + "*" + std::to_string(static_cast<long>(mode.size.height));
    // No cellular provider here: the carrier is absent, written as the platform writes nothing.
    const std::string carrier = "(null)";
    return "op=" + carrier + "&pm=" + KZADeviceModel::getDeviceModel() + "&SdkVersion=" + getCurrentVersion() +
           "&Resolution=" + resolution + "&platform=iOS&platform=" + UIDevice::currentDevice()->systemVersion() +
           "&uuid=" + KZADeviceUUID::UUID();
}

void KazelPassport::collectClientAppData() {
    KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
        KZARequestHelper::requestString("s.gif"), {{"cinfo", clientDataText()}}, "GET", nullptr, nullptr);
}
