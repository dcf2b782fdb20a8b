#pragma once
// The service's session travels in two cookies, "y_uid" (the signed-in user's id) and "y_key"
// (the login ticket), for the configured cookie domain (leading dot), path "/", valid 365 days.
// They live in the shared cookie storage, which sends them with every request to the service.
// Used on the main thread.
#include <memory>
#include <optional>

#include "platform/foundation/NSObject.h"
#include "platform/net/NSHTTPCookie.h"

class YVCookieManager : public NSObject {
public:
    static constexpr const char* kUinCookieName = "y_uid";
    static constexpr const char* kSkeyCookieName = "y_key";
    static constexpr double kCookieLifetime = 31536000;  // 365 days, in seconds

    // The process-wide instance, made once on first use.
    static std::shared_ptr<YVCookieManager> share();

    // Deletes every cookie, then builds and stores "y_uid" and "y_key" from the login manager's
    // user id and ticket (each only when present).
    void buildCookie();
    // True when the cookies the storage holds for the current server base URL include exactly
    // two named "y_uid" or "y_key".
    bool cookieAvailible() const;
    // Removes every cookie of the shared storage, those of other sites included.
    void deleteCookie();

    // The cookies built last.
    std::optional<NSHTTPCookie> uinCookie;
    std::optional<NSHTTPCookie> skeyCookie;
};
