#include "Yovenaiphone/data/YVCookieManager.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVSession.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Keychain.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/SaturatingDate.h"

namespace {
NSHTTPCookie makeCookie(const char* name, const std::string& value, NSDate expires) {
    NSHTTPCookie c;
    c.name = name;
    c.value = value;
    c.domain = yv::AppConfig::shared().cookieDomain;
    c.path = "/";
    c.expiresDate = expires;
    return c;
}

bool isSessionCookie(const NSHTTPCookie& c) {
    return c.name == YVCookieManager::kUinCookieName || c.name == YVCookieManager::kSkeyCookieName;
}

void keepInKeychain(const std::vector<NSHTTPCookie>& cookies) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : cookies) {
        // A cookie of the session lasts as long as the process: nothing to keep.
        if (!c.expiresDate) continue;
        list.push_back({{"name", c.name},
                        {"value", c.value},
                        {"domain", c.domain},
                        {"path", c.path},
                        {"expires", NSDateSeconds(*c.expiresDate)}});
    }
    // A value that is not UTF-8 (the keychain keeps text) is replaced, never thrown on.
    yv::Keychain::setPassword(YVCookieManager::kKeychainService, YVCookieManager::kKeychainAccount,
                              list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The session cookies of the keychain item's text that have not expired; an entry that is not a
// session cookie is skipped.
std::vector<NSHTTPCookie> readKeptCookies(const std::string& kept) {
    const auto list = nlohmann::json::parse(kept, nullptr, false);
    std::vector<NSHTTPCookie> out;
    if (!list.is_array()) return out;
    for (const auto& j : list) {
        if (!j.is_object()) continue;
        auto text = [&j](const char* key) {
            auto it = j.find(key);
            return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        NSHTTPCookie c;
        c.name = text("name");
        c.value = text("value");
        c.domain = text("domain");
        c.path = text("path");
        if (c.path.empty()) c.path = "/";
        auto expires = j.find("expires");
        if (expires == j.end() || !expires->is_number()) continue;
        c.expiresDate = yv::saturatingDateFromSeconds(expires->get<double>());
        if (isSessionCookie(c) && c.isValid() && !c.isExpiredAt(NSDateNow())) out.push_back(std::move(c));
    }
    return out;
}
}  // namespace

std::shared_ptr<YVCookieManager> YVCookieManager::share() {
    static auto instance = std::make_shared<YVCookieManager>();  // thread-safe static initialisation
    return instance;
}

void YVCookieManager::buildCookie() {
    deleteCookie();
    const YVSession& login = YVSession::current();
    const NSDate expires = NSDateByAddingTimeInterval(NSDateNow(), kCookieLifetime);
    std::vector<NSHTTPCookie> built;
    // A value the session lacks builds no cookie (the one built before stays in the field).
    if (login.uin) {
        uinCookie = makeCookie(kUinCookieName, *login.uin, expires);
        built.push_back(*uinCookie);
    }
    if (login.ticket) {
        skeyCookie = makeCookie(kSkeyCookieName, *login.ticket, expires);
        built.push_back(*skeyCookie);
    }
    if (built.empty()) return;
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesInMemoryOnly(built);
    keepInKeychain(built);
}

bool YVCookieManager::cookieAvailible() const {
    int count = 0;
    for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(YVServerURL::serverBaseURL()))
        if (isSessionCookie(c)) ++count;
    return count == 2;
}

void YVCookieManager::deleteCookie() {
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
    yv::Keychain::remove(kKeychainService, kKeychainAccount);
}

void YVCookieManager::restoreCookie() {
    auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    std::vector<NSHTTPCookie> cookies;
    // Nothing has built a session in this run yet: session cookies in the storage come from its
    // file, written by an older version. They move into the keychain.
    for (const auto& c : storage->cookies())
        if (isSessionCookie(c)) cookies.push_back(c);
    if (!cookies.empty()) {
        keepInKeychain(cookies);
    } else if (const auto kept = yv::Keychain::password(kKeychainService, kKeychainAccount)) {
        cookies = readKeptCookies(*kept);
        // Expired, or not a list of cookies: nothing to keep.
        if (cookies.empty()) yv::Keychain::remove(kKeychainService, kKeychainAccount);
    }
    if (cookies.empty()) return;
    storage->setCookiesInMemoryOnly(cookies);
    for (const auto& c : cookies) (c.name == kUinCookieName ? uinCookie : skeyCookie) = c;
}
