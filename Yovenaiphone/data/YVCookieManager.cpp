#include "Yovenaiphone/data/YVCookieManager.h"

#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVSession.h"
#include "platform/foundation/Config.h"
#include "platform/net/NSHTTPCookieStorage.h"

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
}  // namespace

std::shared_ptr<YVCookieManager> YVCookieManager::share() {
    static auto instance = std::make_shared<YVCookieManager>();  // thread-safe static initialisation
    return instance;
}

void YVCookieManager::buildCookie() {
    deleteCookie();
    const YVSession& login = YVSession::current();
    const NSDate expires = NSDateByAddingTimeInterval(NSDateNow(), kCookieLifetime);
    auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    // A value the session lacks builds no cookie (the one built before stays in the field).
    if (login.uin) {
        uinCookie = makeCookie(kUinCookieName, *login.uin, expires);
        storage->setCookie(*uinCookie);
    }
    if (login.ticket) {
        skeyCookie = makeCookie(kSkeyCookieName, *login.ticket, expires);
        storage->setCookie(*skeyCookie);
    }
}

bool YVCookieManager::cookieAvailible() const {
    int count = 0;
    for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(YVServerURL::serverBaseURL()))
        if (c.name == kUinCookieName || c.name == kSkeyCookieName) ++count;
    return count == 2;
}

void YVCookieManager::deleteCookie() { NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies(); }
