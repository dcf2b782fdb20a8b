#include "Yovenaiphone/services/YVKZLoginManager.h"

#include <cstdlib>

#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KazelPassport.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
// Kept for the process only: after a restart the keychain still holds the account, but the
// login screen exchanges only an account id this process signed in with.
std::optional<std::string>& keptKazelID() {
    static std::optional<std::string> id;
    return id;
}

// A user reads what went wrong, not the error's debug form ("Error Domain=... Code=..."); an
// error without a description of its own says the sign-in failed.
std::string describe(const NSError& error) {
    return error.localizedDescription.empty() ? std::string("登录失败") : error.localizedDescription;
}
}  // namespace

void YVKZLoginManager::kzLogin() {
    auto passport = KazelPassport::sharedInstance();
    const auto& config = yv::AppConfig::shared();
    passport->setClient_idClient_secret(std::strtoll(config.accountClientId.c_str(), nullptr, 10),
                                        config.accountClientSecret);
    passport->setKazelLoginSkin(0);
    passport->loginSuccessBlockLoginFailBlock(
        [](const std::string&, const std::shared_ptr<KZAUserInfo>& userInfo) {
            keptKazelID() = userInfo ? userInfo->kzid : std::nullopt;
            NSNotificationCenter::defaultCenter().postNotificationName(kKazelLoginServiceDidSuccessNotification);
        },
        [](const NSError& error) { TMMessageCenter::defaultCenter()->sendMessage(describe(error), true); });
}

void YVKZLoginManager::logout() {
    KazelPassport::sharedInstance()->logoutWithSuccessBlockLogoutFailBlock(
        [](const std::string&) { keptKazelID().reset(); }, [](const NSError&) {});
}

std::optional<std::string> YVKZLoginManager::getKazelID() { return keptKazelID(); }
std::optional<std::string> YVKZLoginManager::getKzid() { return KazelPassport::sharedInstance()->getKzid(); }
std::shared_ptr<KZAUserInfo> YVKZLoginManager::getUserInfo() { return KazelPassport::sharedInstance()->getUserInfo(); }
std::string YVKZLoginManager::getLoginType() { return KazelPassport::sharedInstance()->getCurrentLoginType(); }
std::string YVKZLoginManager::getVersion() { return KazelPassport::sharedInstance()->getCurrentVersion(); }

void YVKZLoginManager::resetForTesting() { keptKazelID().reset(); }
