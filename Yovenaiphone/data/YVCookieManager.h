#pragma once
// The service's session travels in two cookies, "y_uid" (the signed-in user's id) and "y_key"
// (the login ticket), for the configured cookie domain (leading dot), path "/", valid 365 days.
// They live in the shared cookie storage, which sends them with every request to the service.
//
// The ticket is a secret, and secrets live only in the keychain: the storage keeps the two
// cookies in memory only (never in its cookie file), and the keychain item (kKeychainService,
// kKeychainAccount) keeps them across launches. restoreCookie, at launch before anything looks
// for them, puts them back into the storage, so that they last their 365 days as cookies of the
// storage would. Used on the main thread.
#include <memory>
#include <optional>

#include "platform/foundation/NSObject.h"
#include "platform/net/NSHTTPCookie.h"

class YVCookieManager : public NSObject {
public:
    static constexpr const char* kUinCookieName = "y_uid";
    static constexpr const char* kSkeyCookieName = "y_key";
    static constexpr double kCookieLifetime = 31536000;  // 365 days, in seconds
    // The keychain item of the session cookies: a JSON list of the cookies (name, value,
    // domain, path, expiry in seconds since 1970).
    static constexpr const char* kKeychainService = "com.yovena.cookies";
    static constexpr const char* kKeychainAccount = "session";

    // The process-wide instance, made once on first use.
    static std::shared_ptr<YVCookieManager> share();

    // Deletes every cookie, then builds and stores "y_uid" and "y_key" from the login manager's
    // user id and ticket (each only when present), and keeps them in the keychain.
    void buildCookie();
    // True when the cookies the storage holds for the current server base URL include exactly
    // two named "y_uid" or "y_key".
    bool cookieAvailible() const;
    // Removes every cookie of the shared storage, those of other sites included, and the
    // keychain's session cookies.
    void deleteCookie();
    // At launch: the session cookies of the keychain go back into the storage, those that have
    // not expired. Session cookies that an older version wrote to the cookie file move into the
    // keychain instead and leave the file.
    void restoreCookie();

    // The cookies built or restored last.
    std::optional<NSHTTPCookie> uinCookie;
    std::optional<NSHTTPCookie> skeyCookie;
};
