#pragma once
// The cookie store: the only source of the Cookie header of requests and the keeper of the
// cookies that answers set. Safe for use from any thread.
//
// Cookies with an expiry date are written (JSON, mode 0600) to Library/Cookies/Cookies.json of
// the sandbox and read back when the store is made, byte for byte (texts that are not UTF-8 are
// kept as Base64); session cookies live only in memory, and so do cookies stored with
// setCookiesInMemoryOnly (those that carry secrets, whose owner keeps them in the keychain).
// Expiry is judged on the run loop's clock (NSDateNow()).
//
// Writing: cookies that are stored reach the file shortly after (kWriteDelay), in one write with
// every other change of that moment, made on a thread of the store's own; a file is always
// replaced whole (written beside it, then renamed over), so a process that ends in between leaves
// the file as it was. A removal the application asks for (deleteCookie, removeAllCookies, a
// cookie kept in memory only that replaces one of the file) is written before the call returns.
// flush() writes what waits, and so do the destruction of a store, resetSharedHTTPCookieStorage()
// and the end of the process (for the shared store).
//
// Limits, those browsers keep (RFC 6265 section 6.1 asks for at least 50 a domain, 3000 in all
// and 4096 bytes a cookie):
// - a cookie's name and value together hold at most NSHTTPCookie::kMaxNameAndValueBytes;
// - a site (a registrable domain, "example.com" for "a.b.example.com"; an address or a public
//   suffix stands for itself) keeps at most kMaxCookiesPerSite, the store kMaxCookies: storing
//   one more evicts the least recently used of that site (or of all). The cookies stored with
//   setCookiesInMemoryOnly (the application's own sign-in) are never evicted for others;
// - a Cookie header holds at most kMaxHeaderValueBytes: when the matching cookies hold more, the
//   most recently used that fit go (the application's own first), in the usual order.
// A cookie is used when it is stored or travels in a header.
//
// Reading never fails: an entry with a field of the wrong type, or over a limit of a cookie, is
// skipped; a file that is not a JSON list, or larger than kMaxFileBytes (more than the limits
// let the store write), is set aside ("Cookies.json.damaged", see yv::DamagedFiles) and the
// store starts empty. Each is reported once. A file holding more cookies than the limits allow
// (written before there were limits) is trimmed to them as it is read, the least recently used
// going first, and written again.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/net/NSHTTPCookie.h"

class NSHTTPCookieStorage {
public:
    static constexpr size_t kMaxCookiesPerSite = 180;
    static constexpr size_t kMaxCookies = 3000;
    // The value of one Cookie header: the whole line ("Cookie: " and the value) within the
    // 8190 bytes the common servers take in one header field (a server limits it to 8 KiB with
    // the line end).
    static constexpr size_t kMaxHeaderValueBytes = 8190 - 8;
    // What the limits let one cookie take in the file (its texts escaped or in Base64), times
    // the number of cookies.
    static constexpr size_t kMaxFileBytes =
        kMaxCookies *
        (2 * (NSHTTPCookie::kMaxNameAndValueBytes + NSHTTPCookie::kMaxDomainBytes + NSHTTPCookie::kMaxPathBytes) + 512);
    static constexpr std::chrono::milliseconds kWriteDelay{500};

    // The process-wide store, made on first use for the current sandbox.
    static std::shared_ptr<NSHTTPCookieStorage> sharedHTTPCookieStorage();
    // Forgets the shared store (after writing what waits); the next use reads the file of the
    // current sandbox again.
    static void resetSharedHTTPCookieStorage();
    static std::string defaultFilePath();

    // An empty path keeps the cookies in memory only. `writeDelay`: how long stored cookies wait
    // for the writer (tests make it long, to see what is written when).
    explicit NSHTTPCookieStorage(std::string filePath = {}, std::chrono::milliseconds writeDelay = kWriteDelay);
    ~NSHTTPCookieStorage();
    NSHTTPCookieStorage(const NSHTTPCookieStorage&) = delete;
    NSHTTPCookieStorage& operator=(const NSHTTPCookieStorage&) = delete;

    // Every live cookie, in the order they were first stored.
    std::vector<NSHTTPCookie> cookies() const;
    // The live cookies to send to `url`: longer paths first, then the earlier stored.
    std::vector<NSHTTPCookie> cookiesForURL(const std::string& url) const;
    // The Cookie header value for `url` (within kMaxHeaderValueBytes, see above), or nothing when
    // no cookie matches. The cookies it holds count as used.
    std::optional<std::string> cookieHeaderForURL(const std::string& url);

    // Stores a cookie, replacing the one of the same name, domain and path (which keeps its
    // place in the order); an expired cookie deletes that one instead. Invalid cookies are ignored.
    void setCookie(const NSHTTPCookie& cookie);
    void setCookies(const std::vector<NSHTTPCookie>& cookies);
    // Stores cookies as setCookies does, but never writes them to the file, whatever their
    // expiry: one of the same identity that the file held leaves it (before the call returns).
    void setCookiesInMemoryOnly(const std::vector<NSHTTPCookie>& cookies);
    // Takes the Set-Cookie fields of an answer from `url`.
    void setCookiesFromResponseHeaderFields(const yv::HTTPHeaderFields& headers, const std::string& url);
    void deleteCookie(const NSHTTPCookie& cookie);
    void removeAllCookies();

    // Writes the changes that wait for the writer now.
    void flush();

    const std::string& filePath() const { return path_; }

private:
    struct State;
    enum class Write { Deferred, Now };
    void load();
    // Counts a change; a deferred one wakes the writer (started on the first).
    void changed(State& s, Write write) const;
    // Writes the cookies of the moment, one write at a time; nothing when nothing changed.
    void writeChanges() const;
    void writerLoop() const;

    std::string path_;
    std::chrono::milliseconds writeDelay_;
    std::unique_ptr<yv::Locked<State>> state_;
};
