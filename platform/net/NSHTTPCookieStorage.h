#pragma once
// The cookie store: the only source of the Cookie header of requests and the keeper of the
// cookies that answers set. Safe for use from any thread.
//
// Cookies with an expiry date are written (JSON, mode 0600) to Library/Cookies/Cookies.json of
// the sandbox after every change and read back when the store is made, byte for byte (texts
// that are not UTF-8 are kept as Base64); session cookies live only in memory, and so do cookies
// stored with setCookiesInMemoryOnly (those that carry secrets, whose owner keeps them in the
// keychain). Expiry is judged on the run loop's clock (NSDateNow()).
//
// Reading never fails: an entry with a field of the wrong type is skipped; a file that is not a
// JSON list is set aside ("Cookies.json.damaged", see yv::DamagedFiles) and the store starts
// empty. Each is reported once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NSHTTPCookie.h"

class NSHTTPCookieStorage {
public:
    // The process-wide store, made on first use for the current sandbox.
    static std::shared_ptr<NSHTTPCookieStorage> sharedHTTPCookieStorage();
    // Forgets the shared store; the next use reads the file of the current sandbox again.
    static void resetSharedHTTPCookieStorage();
    static std::string defaultFilePath();

    // An empty path keeps the cookies in memory only.
    explicit NSHTTPCookieStorage(std::string filePath = {});

    // Every live cookie, in the order they were first stored.
    std::vector<NSHTTPCookie> cookies() const;
    // The live cookies to send to `url`: longer paths first, then the earlier stored.
    std::vector<NSHTTPCookie> cookiesForURL(const std::string& url) const;
    // The Cookie header value for `url`, or nothing when no cookie matches.
    std::optional<std::string> cookieHeaderForURL(const std::string& url) const;

    // Stores a cookie, replacing the one of the same name, domain and path (which keeps its
    // place in the order); an expired cookie deletes that one instead. Invalid cookies are ignored.
    void setCookie(const NSHTTPCookie& cookie);
    void setCookies(const std::vector<NSHTTPCookie>& cookies);
    // Stores cookies as setCookies does, but never writes them to the file, whatever their
    // expiry: one of the same identity that the file held leaves it.
    void setCookiesInMemoryOnly(const std::vector<NSHTTPCookie>& cookies);
    // Takes the Set-Cookie fields of an answer from `url`.
    void setCookiesFromResponseHeaderFields(const yv::HTTPHeaderFields& headers, const std::string& url);
    void deleteCookie(const NSHTTPCookie& cookie);
    void removeAllCookies();

    const std::string& filePath() const { return path_; }

private:
    struct Entry {
        NSHTTPCookie cookie;
        uint64_t order;
        bool inMemoryOnly = false;
    };
    void load();
    void dropExpiredLocked() const;
    void saveLocked() const;
    void setCookieLocked(const NSHTTPCookie& cookie, bool inMemoryOnly, bool& changed);

    std::string path_;
    mutable std::mutex mu_;
    mutable std::vector<Entry> entries_;
    uint64_t nextOrder_ = 1;
};
