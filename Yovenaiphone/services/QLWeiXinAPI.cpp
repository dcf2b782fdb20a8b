/*
 * Gives callers static functions that pass each call on to the one sign-in manager. The first call
 * that goes through service() creates that manager, which restores the stored sign-in and
 * registers the app with WeChat as it does so. The functions add no state and no checks of their
 * own.
 */
#include "Yovenaiphone/services/QLWeiXinAPI.h"

#include <nlohmann/json.hpp>

#include "Yovenaiphone/services/QLWeiXinLoginManager.h"

namespace {
std::shared_ptr<QLWeiXinLoginManager> service() { return QLWeiXinLoginManager::sharedInstance(); }
}  // namespace

// Goes round service(), so asking for the state does not create the manager; before it exists the
// answer is the idle state.
uint64_t QLWeiXinAPI::serviceState() { return QLWeiXinLoginManager::getServiceState(); }
void QLWeiXinAPI::logIn(const std::shared_ptr<QLWeiXinLoginManagerDelegate>& delegate) { service()->logIn(delegate); }
void QLWeiXinAPI::logInDelegate(uint64_t options, const std::shared_ptr<QLWeiXinLoginManagerDelegate>& delegate) {
    service()->logInDelegate(options, delegate);
}
bool QLWeiXinAPI::handleOpenURL(const std::string& url) { return service()->handleOpenURL(url); }
bool QLWeiXinAPI::isLoggedIn() { return service()->isLoggedIn(); }
void QLWeiXinAPI::logOut() { service()->logOut(); }
std::optional<std::string> QLWeiXinAPI::generateCookieForAPI() { return service()->generateCookieForAPI(); }
std::optional<std::string> QLWeiXinAPI::myOpenID() { return service()->getOpenID(); }
std::optional<std::string> QLWeiXinAPI::myNickname() { return service()->getNickname(); }
nlohmann::json QLWeiXinAPI::myUserInfo() { return service()->getUserInfo(); }
std::optional<std::string> QLWeiXinAPI::myHeadImageOriginalURL() { return service()->getHeadImageURL(); }
// The number picks the picture size: an address ending in "/0" comes back ending in "/132", other
// addresses unchanged.
std::optional<std::string> QLWeiXinAPI::myHeadImage132URL() { return service()->headImageURLWithSize(132); }
std::optional<std::string> QLWeiXinAPI::myHeadImage96URL() { return service()->headImageURLWithSize(96); }
std::optional<std::string> QLWeiXinAPI::myHeadImage64URL() { return service()->headImageURLWithSize(64); }
std::optional<std::string> QLWeiXinAPI::myHeadImage46URL() { return service()->headImageURLWithSize(46); }
