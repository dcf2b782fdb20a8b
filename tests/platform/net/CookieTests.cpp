/*
 * Builds cookies by hand and from Set-Cookie text, then checks where they match, how they parse,
 * and how a cookie store orders, replaces, expires, evicts and saves them. The tables run one call
 * per row, with the row's text as the trace, while the storage tests drive a store through a
 * sequence of calls in which order matters: storing and sending both count as use and so decide
 * what is evicted later. Persistence is checked by opening a second store on the same path, after
 * the first was flushed, destroyed or asked to remove something. Time is moved through the main
 * run loop instead of by waiting.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/Allocations.h"
#include "tests/support/DamagedFileReports.h"
#include "tests/support/HostileAnswers.h"

namespace {
using namespace std::chrono;

// Without an expiry the result is a session cookie, which is never written to the file, so a test
// about persistence has to pass a date. No checks are made here: an empty name or a mixed-case
// domain reaches the code under test exactly as given.
NSHTTPCookie makeCookie(std::string name, std::string domain, std::string path = "/", bool secure = false,
                        std::optional<NSDate> expires = std::nullopt) {
    NSHTTPCookie c;
    c.name = std::move(name);
    // Reads c.name because the parameter has been moved from by now. Deriving the value from the
    // name lets a test spell out a whole header, such as "mid=v-mid; root=v-root".
    c.value = "v-" + c.name;
    c.domain = std::move(domain);
    c.path = std::move(path);
    c.secure = secure;
    c.expiresDate = expires;
    return c;
}

// Counts from the current time at the call, so a date made after the clock was moved forward
// starts from the moved time. A negative argument gives a date already past.
NSDate inSeconds(double s) { return NSDateNow() + duration_cast<NSDate::duration>(duration<double>(s)); }

// Keeps the order of the list, so comparing the result with a literal vector checks order and
// count as well as membership.
std::vector<std::string> names(const std::vector<NSHTTPCookie>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name);
    return out;
}

// Calendar arithmetic on sys_days involves no time zone, so the expected dates do not depend on
// where the test runs. The cast brings the sum from whole seconds to the system clock's own tick.
NSDate utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return time_point_cast<system_clock::duration>(sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) +
                                                   seconds(ss));
}
}  // namespace

TEST(Cookie, MatchingFollowsDomainPathAndSecureRules) {
    struct Case {
        const char* domain;
        const char* path;
        bool secure;
        const char* url;
        bool matches;
    } cases[] = {
        // Domain cookies reach the domain and the hosts under it, nothing else.
        {".example.com", "/", false, "http://example.com/", true},
        {".example.com", "/", false, "http://www.example.com/a", true},
        {".example.com", "/", false, "http://a.b.example.com/", true},
        {".example.com", "/", false, "http://WWW.Example.COM/", true},
        {".example.com", "/", false, "http://notexample.com/", false},
        {".example.com", "/", false, "http://example.com.evil.net/", false},
        {".Example.com", "/", false, "http://www.example.com/", true},
        // Host-only cookies reach exactly their host.
        {"example.com", "/", false, "http://example.com/", true},
        {"example.com", "/", false, "http://www.example.com/", false},
        {"www.example.com", "/", false, "http://example.com/", false},
        // Addresses only ever match themselves; the port plays no part.
        {".127.0.0.1", "/", false, "http://127.0.0.1:18080/front/", true},
        {"127.0.0.1", "/", false, "http://127.0.0.1/", true},
        {".0.0.1", "/", false, "http://127.0.0.1/", false},
        // Paths match as prefixes ending at a "/".
        {"example.com", "/api", false, "http://example.com/api", true},
        {"example.com", "/api", false, "http://example.com/api/", true},
        {"example.com", "/api", false, "http://example.com/api/list?x=1", true},
        {"example.com", "/api", false, "http://example.com/apix", false},
        {"example.com", "/api", false, "http://example.com/", false},
        {"example.com", "/api/", false, "http://example.com/api", false},
        {"example.com", "/api/", false, "http://example.com/api/x", true},
        {"example.com", "/", false, "http://example.com", true},
        // Secure cookies go over https only.
        {"example.com", "/", true, "http://example.com/", false},
        {"example.com", "/", true, "https://example.com/", true},
        {"example.com", "/", false, "https://example.com/", true},
        // Not a URL.
        {"example.com", "/", false, "example.com/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.domain) + " " + c.path + " " + c.url);
        EXPECT_EQ(makeCookie("n", c.domain, c.path, c.secure).matchesURL(std::string(c.url)), c.matches);
    }
}

TEST(Cookie, SetCookieParsing) {
    // The page's path supplies the default: "/dir/page" loses its last segment and its query,
    // giving "/dir", which rows without a usable Path attribute expect. The host supplies the
    // default domain, without a leading dot; a Domain attribute that is accepted comes back with
    // one, even when it names the host itself.
    auto url = *yv::URLComponents::parse("http://www.example.com/dir/page?q=1");
    const NSDate now = NSDateNow();
    struct Case {
        const char* header;
        bool accepted;
        // The defaults let a refused row end after its flag. They are not compared in that case,
        // since the loop moves on before reading them.
        const char* name = "";
        const char* value = "";
        const char* domain = "";
        const char* path = "";
        bool secure = false, httpOnly = false;
    } cases[] = {
        {"a=1", true, "a", "1", "www.example.com", "/dir", false, false},
        {"  a = hello world ; Path=/", true, "a", "hello world", "www.example.com", "/", false, false},
        {"a=1; Domain=example.com", true, "a", "1", ".example.com", "/dir", false, false},
        {"a=1; domain=.Example.COM; path=/x", true, "a", "1", ".example.com", "/x", false, false},
        {"a=1; Domain=www.example.com", true, "a", "1", ".www.example.com", "/dir", false, false},
        {"a=1; Domain=", true, "a", "1", "www.example.com", "/dir", false, false},
        {"a=1; Domain=other.com", false},
        {"a=1; Domain=sub.www.example.com", false},
        {"a=1; Path=relative", true, "a", "1", "www.example.com", "/dir", false, false},
        {"a=; Secure; HttpOnly", true, "a", "", "www.example.com", "/dir", true, true},
        {"a=x=y", true, "a", "x=y", "www.example.com", "/dir", false, false},
        // Blanks and tabs inside a name or value stay; those at the ends go.
        {"my name=1", true, "my name", "1", "www.example.com", "/dir", false, false},
        {"a=x\ty", true, "a", "x\ty", "www.example.com", "/dir", false, false},
        {"\tmy\tname\t=\t x\t y \t", true, "my\tname", "x\t y", "www.example.com", "/dir", false, false},
        // Other control characters are refused.
        {"a=x\x01y", false},
        {"a=x\x7fy", false},
        {"a\x0b=1", false},
        {"noequals", false},
        {"=value", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto cookie = NSHTTPCookie::cookieWithSetCookieString(c.header, url, now);
        // ASSERT rather than EXPECT: a row that disagrees about acceptance ends the test before a
        // missing cookie could be dereferenced below.
        ASSERT_EQ(cookie.has_value(), c.accepted);
        if (!cookie) continue;
        EXPECT_EQ(cookie->name, c.name);
        EXPECT_EQ(cookie->value, c.value);
        EXPECT_EQ(cookie->domain, c.domain);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->secure, c.secure);
        EXPECT_EQ(cookie->HTTPOnly, c.httpOnly);
        // None of the rows carries Max-Age or Expires, so an accepted cookie must have no expiry
        // at all.
        EXPECT_TRUE(cookie->isSessionOnly());
    }
}

TEST(Cookie, ExpiryComesFromMaxAgeBeforeExpires) {
    auto url = *yv::URLComponents::parse("http://example.com/");
    // One instant is used both for the parser and for the expected dates, so Max-Age=60 has to
    // give exactly now plus 60 seconds and the comparison needs no tolerance.
    const NSDate now = NSDateNow();
    struct Case {
        const char* header;
        // Empty means a session cookie: an attribute that cannot be read is dropped and the cookie
        // is still accepted. Zero and negative ages share one fixed past date,
        // NSDateFromSeconds(0), instead of being subtracted from now.
        std::optional<NSDate> expires;
    } cases[] = {
        {"a=1; Max-Age=60", now + seconds(60)},
        {"a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT", utc(2015, 10, 21, 7, 28, 0)},
        {"a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=60", now + seconds(60)},
        {"a=1; Max-Age=60; Expires=Wed, 21 Oct 2015 07:28:00 GMT", now + seconds(60)},
        {"a=1; Max-Age=0", NSDateFromSeconds(0)},
        {"a=1; Max-Age=-5", NSDateFromSeconds(0)},
        {"a=1; Max-Age=abc", std::nullopt},
        {"a=1; Expires=garbage", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto cookie = NSHTTPCookie::cookieWithSetCookieString(c.header, url, now);
        ASSERT_TRUE(cookie);
        EXPECT_EQ(cookie->expiresDate, c.expires);
    }
}

// These dates strain the number that holds them. A signed 64-bit count of nanoseconds ends at
// about 9,223,372,036 seconds, so Max-Age=9300000000 is beyond it before now is even added, and
// the age of twenty nines does not fit a 64-bit integer at all. Wrapping round could turn such a
// date into a past one, and a cookie meant to last would count as expired.
TEST(Cookie, FarFutureExpiryIsKeptAndStoredCookiesAreRefreshedByIt) {
    auto url = *yv::URLComponents::parse("http://example.com/");
    const NSDate now = NSDateNow();
    const NSDate year2200 = utc(2200, 1, 1, 0, 0, 0);
    const char* headers[] = {
        "a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT",
        "a=1; Expires=Thu, 01 Jan 2263 00:00:00 GMT",
        "a=1; Max-Age=999999999999",
        "a=1; Max-Age=99999999999999999999",
        "a=1; Max-Age=9300000000",
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        auto cookie = NSHTTPCookie::cookieWithSetCookieString(header, url, now);
        ASSERT_TRUE(cookie);
        ASSERT_TRUE(cookie->expiresDate);
        // Only a lower bound is checked, which leaves open what latest date an oversized expiry is
        // cut down to. The year 2200 is late enough to tell that from a wrapped value.
        EXPECT_GT(*cookie->expiresDate, year2200);
        EXPECT_FALSE(cookie->isExpiredAt(now));

        // A stored cookie refreshed with such a date stays, with its new value.
        NSHTTPCookieStorage store;
        // The first answer stores the value "0" and the second must turn it into "1". If the
        // second expiry were taken as past, that answer would act as a deletion and the store
        // would end up empty.
        store.setCookiesFromResponseHeaderFields(yv::HTTPHeaderFields{{"Set-Cookie", "a=0; Max-Age=60"}},
                                                 "http://example.com/");
        store.setCookiesFromResponseHeaderFields(yv::HTTPHeaderFields{{"Set-Cookie", header}}, "http://example.com/");
        auto all = store.cookies();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].value, "1");
    }
    EXPECT_GT(*NSHTTPCookie::parseCookieDate("Fri, 31 Dec 9999 23:59:59 GMT"), year2200);
}

// Naming a public suffix that is not the host itself refuses the whole cookie; the attribute is
// not just ignored. When the host is the suffix, the cookie is kept but loses its reach: "co.uk"
// comes back without a dot and so is host-only. The address keeps its dot, which gains it nothing,
// because addresses match only themselves.
TEST(Cookie, PublicSuffixDomainsAreRefused) {
    struct Case {
        const char* url;
        const char* header;
        const char* domain;  // null: refused
    } cases[] = {
        {"http://www.example.com/", "a=1; Domain=com", nullptr},
        {"http://www.example.com/", "a=1; Domain=.COM", nullptr},
        {"http://www.example.co.uk/", "a=1; Domain=co.uk", nullptr},
        {"http://me.github.io/", "a=1; Domain=github.io", nullptr},
        {"http://www.example.co.uk/", "a=1; Domain=example.co.uk", ".example.co.uk"},
        {"http://me.github.io/", "a=1; Domain=me.github.io", ".me.github.io"},
        // The host itself is a public suffix: a cookie for that host only.
        {"http://co.uk/", "a=1; Domain=co.uk", "co.uk"},
        {"http://127.0.0.1:18080/front/", "a=1; Domain=127.0.0.1", ".127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.header);
        auto cookie = NSHTTPCookie::cookieWithSetCookieString(c.header, *yv::URLComponents::parse(c.url), NSDateNow());
        // The null domain doubles as the expected refusal, so the one field states both outcomes.
        ASSERT_EQ(cookie.has_value(), c.domain != nullptr);
        if (cookie) {
            EXPECT_EQ(cookie->domain, c.domain);
        }
    }
    EXPECT_TRUE(NSHTTPCookie::isPublicSuffix("com"));
    EXPECT_TRUE(NSHTTPCookie::isPublicSuffix("co.uk"));
    EXPECT_FALSE(NSHTTPCookie::isPublicSuffix("example.com"));
}

// The first three rows are one instant in three notations, and the last of these names no zone yet
// is read as UTC. Two-digit years land in different centuries: 94 is 1994 and 35 is 2035.
// Impossible fields fail the parse instead of rolling over, so 31 February 2024 must not become 2
// March. A date without a time of day is refused as well.
TEST(Cookie, CookieDatesInTheUsualForms) {
    struct Case {
        const char* text;
        std::optional<NSDate> date;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", utc(1994, 11, 6, 8, 49, 37)},
        {"Sunday, 06-Nov-94 08:49:37 GMT", utc(1994, 11, 6, 8, 49, 37)},
        {"Sun Nov  6 08:49:37 1994", utc(1994, 11, 6, 8, 49, 37)},
        {"Thu, 01-Jan-2037 00:00:00 GMT", utc(2037, 1, 1, 0, 0, 0)},
        {"Mon, 01 Jan 35 1:2:3 GMT", utc(2035, 1, 1, 1, 2, 3)},
        {"Wed, 31 Feb 2024 00:00:00 GMT", std::nullopt},
        {"Wed, 21 Oct 2015 25:00:00 GMT", std::nullopt},
        {"21 Oct 2015", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSHTTPCookie::parseCookieDate(c.text), c.date);
    }
}

// "/a/b" beats "/a", which beats "/", and the two cookies at "/" fall back to the order they were
// stored in: root before root2. Storing them out of path order shows that the path counts first.
TEST(CookieStorage, CookiesForURLAreOrderedByPathLengthThenAge) {
    NSHTTPCookieStorage store;
    store.setCookie(makeCookie("root", ".example.com", "/"));
    store.setCookie(makeCookie("deep", "www.example.com", "/a/b"));
    store.setCookie(makeCookie("mid", ".example.com", "/a"));
    store.setCookie(makeCookie("root2", "www.example.com", "/"));
    store.setCookie(makeCookie("other", ".other.com", "/"));
    EXPECT_EQ(names(store.cookiesForURL("http://www.example.com/a/b/c")),
              (std::vector<std::string>{"deep", "mid", "root", "root2"}));
    // For the bare domain the two host-only www cookies drop out, and so only mid and root are
    // left.
    EXPECT_EQ(store.cookieHeaderForURL("http://example.com/a"), "mid=v-mid; root=v-root");
    // With nothing to send the result is an empty optional rather than an empty string, so a
    // caller can leave the header out.
    EXPECT_FALSE(store.cookieHeaderForURL("http://nowhere.org/"));
    EXPECT_EQ(store.cookies().size(), 5u);
}

// A cookie's identity is its name, its domain without regard to case, and its path. The second "a"
// differs from the first only in the domain's case, so it takes over slot 0 with its new value
// instead of going behind "b". The leading dot is part of the identity: "example.com" and
// ".example.com" are stored side by side.
TEST(CookieStorage, SameNameDomainAndPathReplacesAndKeepsItsPlace) {
    NSHTTPCookieStorage store;
    store.setCookie(makeCookie("a", ".example.com"));
    store.setCookie(makeCookie("b", ".example.com"));
    auto replaced = makeCookie("a", ".EXAMPLE.com");
    replaced.value = "new";
    store.setCookie(replaced);
    store.setCookie(makeCookie("a", "example.com"));         // host-only: another cookie
    store.setCookie(makeCookie("a", ".example.com", "/x"));  // other path: another cookie
    auto all = store.cookies();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "a");
    EXPECT_EQ(all[0].value, "new");
    EXPECT_EQ(all[1].name, "b");
}

// setCookie receives these without any parsing, so the store has to check them itself. A refused
// cookie is dropped silently, with no exception or result to tell the caller.
TEST(CookieStorage, InvalidCookiesAreIgnored) {
    NSHTTPCookieStorage store;
    store.setCookie(makeCookie("", "example.com"));
    store.setCookie(makeCookie("a", ""));
    auto injected = makeCookie("b", "example.com");
    // Sent as it is, this value would end the Cookie line and start a header of its own.
    injected.value = "x\r\nX-Evil: 1";
    store.setCookie(injected);
    auto semi = makeCookie("c", "example.com");
    // In a Cookie header "; " separates pairs, so a server would read this value as a second
    // cookie named d.
    semi.value = "1; d=2";
    store.setCookie(semi);
    EXPECT_TRUE(store.cookies().empty());
}

TEST(CookieStorage, ExpiredCookiesDisappearOnTheClock) {
    NSHTTPCookieStorage store;
    auto url = "http://example.com/";
    store.setCookiesFromResponseHeaderFields(
        yv::HTTPHeaderFields{
            {"Set-Cookie", "short=1; Max-Age=60"}, {"Set-Cookie", "long=1; Max-Age=3600"}, {"Set-Cookie", "session=1"}},
        url);
    EXPECT_EQ(names(store.cookiesForURL(url)), (std::vector<std::string>{"short", "long", "session"}));
    // At 59 seconds the cookie with an age of 60 still has one left and must be sent; one second
    // later it must be gone. Looking the cookies up is enough to notice this: nothing is stored,
    // deleted or flushed in between.
    yv::RunLoop::main().fastForwardBy(59);
    EXPECT_EQ(store.cookiesForURL(url).size(), 3u);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(names(store.cookiesForURL(url)), (std::vector<std::string>{"long", "session"}));
    // An answer that expires a cookie deletes it.
    store.setCookiesFromResponseHeaderFields(yv::HTTPHeaderFields{{"Set-Cookie", "long=; Max-Age=0"}}, url);
    EXPECT_EQ(names(store.cookies()), (std::vector<std::string>{"session"}));
    // A cookie set with a date already past is not stored.
    store.setCookie(makeCookie("old", "example.com", "/", false, inSeconds(-1)));
    EXPECT_EQ(names(store.cookies()), (std::vector<std::string>{"session"}));
}

TEST(CookieStorage, DeleteOneAndDeleteAll) {
    NSHTTPCookieStorage store;
    store.setCookie(makeCookie("a", ".example.com"));
    store.setCookie(makeCookie("b", ".other.org"));
    store.setCookie(makeCookie("c", ".example.com", "/p"));
    // A freshly built cookie is enough to delete a stored one, because they are matched by
    // identity and not as objects.
    store.deleteCookie(makeCookie("a", ".example.com"));
    EXPECT_EQ(names(store.cookies()), (std::vector<std::string>{"b", "c"}));
    store.removeAllCookies();
    EXPECT_TRUE(store.cookies().empty());
}

TEST(CookieStorage, PersistentCookiesSurviveAReloadAndSessionCookiesDoNot) {
    // This handle keeps the first store alive beyond the reset. The comparison of addresses below
    // depends on that, as a freed store's address could be used again, and so does reading the
    // original expiry afterwards.
    auto shared = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_EQ(shared->filePath(), testenv::sandbox() + "/Library/Cookies/Cookies.json");
    shared->setCookie(makeCookie("y_uid", ".127.0.0.1", "/", false, inSeconds(365 * 86400.0)));
    shared->setCookie(makeCookie("y_key", ".127.0.0.1", "/", false, inSeconds(365 * 86400.0)));
    shared->setCookie(makeCookie("soon", "127.0.0.1", "/", true, inSeconds(10)));
    shared->setCookie(makeCookie("session", "127.0.0.1"));
    // Stored cookies may wait for a delayed write, so without this the file might not exist yet
    // for the stat call or the reload.
    shared->flush();

    struct stat st {};
    ASSERT_EQ(::stat(shared->filePath().c_str(), &st), 0);
    // Cookies can hold login keys, so the file's mode must give access to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    auto reloaded = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_NE(reloaded.get(), shared.get());
    auto all = reloaded->cookies();
    // The session cookie was stored last and is missing here, as it has no expiry. The others keep
    // their order across the file.
    EXPECT_EQ(names(all), (std::vector<std::string>{"y_uid", "y_key", "soon"}));
    EXPECT_EQ(all[0].domain, ".127.0.0.1");
    // The expiry has to come back equal to the tick, so writing it as a number in the file must
    // not round it.
    EXPECT_EQ(all[0].expiresDate, shared->cookies()[0].expiresDate);
    EXPECT_TRUE(all[2].secure);

    // Expired while away: gone after the next reload.
    yv::RunLoop::main().fastForwardBy(11);
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    EXPECT_EQ(names(NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies()),
              (std::vector<std::string>{"y_uid", "y_key"}));

    // Deleting everything is persisted too.
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    EXPECT_TRUE(NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
}

TEST(CookieStorage, ValuesComeBackByteForByte) {
    const std::string path = testenv::sandbox() + "/Library/Cookies/Cookies.json";
    // JSON text must be valid UTF-8, which the second value is not and the third, a three-byte
    // character cut short, is not either. They need another form in the file to come back
    // unchanged. The last value holds a control character and is refused when it is stored.
    const std::string values[] = {"plain", "\xff\xfe binary \x80", "\xe4\xb8", "中文", "a\x01z"};
    {
        // There is no flush: leaving this scope destroys the store, and that writes what is still
        // waiting.
        NSHTTPCookieStorage store(path);
        for (const auto& v : values) {
            // The loop variable is a reference into the array, so subtracting the array's start
            // gives its index and the names n0, n1 and so on. With a copy the subtraction would be
            // meaningless.
            auto c = makeCookie("n" + std::to_string(&v - values), "example.com", "/\xc3", false, inSeconds(100));
            c.value = v;
            store.setCookie(c);
        }
    }
    auto all = NSHTTPCookieStorage(path).cookies();
    std::vector<std::string> stored;
    // Works out what should have survived: four of the five values. The lambda takes unsigned char
    // because a byte such as 0xff could be negative as a plain char and would then count as below
    // 0x20.
    for (const auto& v : values)
        if (!std::any_of(v.begin(), v.end(), [](unsigned char ch) { return ch < 0x20; })) stored.push_back(v);
    ASSERT_EQ(all.size(), stored.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].value, stored[i]);
        EXPECT_EQ(all[i].path, "/\xc3");
    }
}

// Damage is handled at two levels. A file that is not a JSON list is set aside whole under the
// name with ".damaged" added, and the store starts empty. In a proper list an unusable entry is
// skipped alone, its neighbours load and nothing is set aside. An expiry of 1e300 is a number of
// the right type, merely too large, so that cookie is kept. Its entry also shows that value and
// path may be absent.
TEST(CookieStorage, DamagedFilesAndEntriesNeverAbort) {
    const std::string path = testenv::sandbox() + "/Library/Cookies/Cookies.json";
    const std::string good = R"({"name":"good","value":"1","domain":"example.com","path":"/","expires":4102444800})";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> loaded;
        bool setAside;
    };
    const Case cases[] = {
        {"not JSON", "{not json", {}, true},
        {"not a list", R"({"name":"a"})", {}, true},
        {"a flag of the wrong type",
         "[" + good + R"(,{"name":"b","value":"1","domain":"example.com","expires":4102444800,"secure":"yes"}])",
         {"good"},
         false},
        {"an expiry of the wrong type",
         "[" + good + R"(,{"name":"b","domain":"example.com","expires":"soon"}])",
         {"good"},
         false},
        {"a name of the wrong type",
         "[" + good + R"(,{"name":5,"domain":"example.com","expires":4102444800}])",
         {"good"},
         false},
        {"an order of the wrong type",
         "[" + good + R"(,{"name":"b","domain":"example.com","expires":4102444800,"order":-1}])",
         {"good"},
         false},
        {"bad Base64",
         "[" + good + R"(,{"name":"b","valueBase64":"***","domain":"example.com","expires":4102444800}])",
         {"good"},
         false},
        {"an entry that is no object", "[" + good + ",[1,2],null,7]", {"good"}, false},
        {"an expiry beyond the range", R"([{"name":"far","domain":"example.com","expires":1e300}])", {"far"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the ".damaged" file of the row before. The first two rows leave one behind,
        // and the third expects none. The directory goes too, so the write that follows has to
        // create it again.
        std::filesystem::remove_all(testenv::sandbox() + "/Library/Cookies");
        ASSERT_TRUE(yv::Files::writeAtomically(path, c.file));
        // The optional lets the constructor run inside the no-throw check while the store itself
        // lives on for the rest of the round.
        std::optional<NSHTTPCookieStorage> store;
        ASSERT_NO_THROW(store.emplace(path));
        EXPECT_EQ(names(store->cookies()), c.loaded);
        EXPECT_EQ(yv::Files::read(path + ".damaged"), c.setAside ? std::optional<std::string>(c.file) : std::nullopt);
        // The store works on; a damaged file set aside is never overwritten.
        store->setCookie(makeCookie("new", "example.com", "/", false, inSeconds(100)));
        // The next store reads the file while this one is still open, so the new cookie has to be
        // on disk before that.
        store->flush();
        auto expected = c.loaded;
        expected.push_back("new");
        EXPECT_EQ(names(NSHTTPCookieStorage(path).cookies()), expected);
        if (c.setAside) {
            EXPECT_EQ(yv::Files::read(path + ".damaged"), c.file);
        }
    }
}

namespace {
// A day's lifetime keeps expiry out of the tests on limits and makes the cookies fit to be written
// to the file. The size applies to the value alone; a test at the limit subtracts the length of
// the name itself.
NSHTTPCookie lasting(std::string name, std::string domain, size_t valueBytes = 1) {
    auto c = makeCookie(std::move(name), std::move(domain), "/", false, inSeconds(86400));
    c.value = std::string(valueBytes, 'v');
    return c;
}

// The Set-Cookie fields of an answer that sets `count` lasting cookies, named `prefix`0, 1, ...
yv::HTTPHeaderFields floodOf(const std::string& prefix, size_t count, size_t valueBytes) {
    // The explicit Path=/ keeps the default path out of it. Without it, an answer from
    // "/front/user" would store its cookies under "/front", which changes both where they are sent
    // and their place in the header.
    yv::HTTPHeaderFields fields;
    for (size_t i = 0; i < count; ++i)
        fields.add("Set-Cookie",
                   prefix + std::to_string(i) + "=" + std::string(valueBytes, 'x') + "; Path=/; Max-Age=86400");
    return fields;
}

// Counts by prefix, so the names have to be chosen with care. In the eviction test they run from
// c0 to c178, and therefore "c21" finds one cookie and not also a c210.
size_t countNamed(const std::vector<NSHTTPCookie>& list, std::string_view prefix) {
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [&](const NSHTTPCookie& c) { return c.name.starts_with(prefix); }));
}
}  // namespace

TEST(Cookie, ACookieOverItsSizesIsIgnored) {
    auto url = *yv::URLComponents::parse("http://www.example.com/dir/page");
    // The slash makes this 1025 bytes, and its first 1024 form the longest path still accepted.
    // The domain on the next line has 250 + 12 = 262 bytes, over the limit of 255.
    const std::string longPath = "/" + std::string(NSHTTPCookie::kMaxPathBytes, 'p');  // one over
    const std::string longDomain = std::string(250, 'd') + ".example.com";
    // An oversized name and value refuse the cookie, while an oversized path or domain is only
    // ignored and the default from the URL is used. The long domain does not cover the host at
    // all, so it would refuse the cookie if it were compared; acceptance shows that the length is
    // checked first. The "=" is not counted: "n" and 4095 bytes make exactly 4096.
    struct Case {
        const char* what;
        std::string header;
        bool accepted;
        std::string path = "/dir";
        std::string domain = "www.example.com";
    } cases[] = {
        {"name and value of 4096 bytes", "n=" + std::string(4095, 'v'), true},
        {"name and value of 4097 bytes", "n=" + std::string(4096, 'v'), false},
        {"a name of 4097 bytes", std::string(4097, 'n') + "=", false},
        {"a path of 1024 bytes", "n=1; Path=" + longPath.substr(0, 1024), true, longPath.substr(0, 1024)},
        {"a path over 1024 bytes is ignored", "n=1; Path=" + longPath, true},
        {"a domain over 255 bytes is ignored", "n=1; Domain=" + longDomain, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto cookie = NSHTTPCookie::cookieWithSetCookieString(c.header, url, NSDateNow());
        ASSERT_EQ(cookie.has_value(), c.accepted);
        if (!cookie) continue;
        EXPECT_TRUE(cookie->isValid());
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->domain, c.domain);
    }
    // What the store is handed directly is held to the same sizes.
    NSHTTPCookieStorage store;
    // The three letters of "big" and this value fill the limit exactly. Renamed to "bigger", the
    // same value is three bytes over.
    auto big = lasting("big", "example.com", NSHTTPCookie::kMaxNameAndValueBytes - 3);
    store.setCookie(big);
    big.name = "bigger";
    store.setCookie(big);
    auto deep = lasting("deep", "example.com");
    // Set directly on a cookie, a path that is too long gets the cookie refused. Only the parser
    // falls back to a default path.
    deep.path = longPath;
    store.setCookie(deep);
    EXPECT_EQ(names(store.cookies()), (std::vector<std::string>{"big"}));
}

TEST(Cookie, ASiteIsItsRegistrableDomain) {
    struct Case {
        const char* domain;
        const char* site;
    } cases[] = {
        {".www.example.com", "example.com"},
        {"a.b.Example.COM", "example.com"},
        {"example.com", "example.com"},
        {".a.example.co.uk", "example.co.uk"},
        {"127.0.0.1", "127.0.0.1"},
        {".127.0.0.1", "127.0.0.1"},
        {"co.uk", "co.uk"},
        {"localhost", "localhost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(NSHTTPCookie::siteOfDomain(c.domain), c.site);
    }
}

// A site keeps 180 cookies and the store 3000: one more evicts the least recently used of the
// site, then of the store. A cookie is used when it is stored or sent; the application's own
// (kept in memory only) never go for others.
TEST(CookieStorage, OverTheLimitsTheLeastRecentlyUsedGo) {
    const size_t site = NSHTTPCookieStorage::kMaxCookiesPerSite;
    {
        SCOPED_TRACE("one site, over hosts under it");
        NSHTTPCookieStorage store;
        store.setCookiesInMemoryOnly({lasting("y_key", ".example.com")});
        // Stops one short because y_key already takes a place: 1 + 179 fills the site with c0 to
        // c178. Memory-only cookies count towards the limit although they are not evicted for
        // others.
        for (size_t i = 0; i + 1 < site; ++i)
            store.setCookie(lasting("c" + std::to_string(i), i == 0 ? "x.example.com" : "www.example.com"));
        ASSERT_EQ(store.cookies().size(), site);
        // c0 is sent (used), then 20 more come: c1 … c20 go, the oldest unused.
        EXPECT_EQ(store.cookieHeaderForURL("http://x.example.com/"), "y_key=v; c0=v");
        store.setCookie(lasting("c1", "other.org"));  // another site's counts for its own
        for (size_t i = 0; i < 20; ++i) store.setCookie(lasting("new" + std::to_string(i), "a.example.com"));
        auto all = store.cookies();
        // The 180 of the full site and the one on other.org.
        EXPECT_EQ(all.size(), site + 1);
        EXPECT_EQ(countNamed(all, "new"), 20u);
        EXPECT_EQ(countNamed(all, "y_key"), 1u);
        std::vector<std::string> left;
        for (const auto& c : all)
            if (c.domain != "other.org" && !c.name.starts_with("new") && c.name != "y_key") left.push_back(c.name);
        // Of the 179 ordinary cookies 20 made room, which leaves 159, or 180 - 21. c0 survives
        // only because building the header above counted as a use.
        ASSERT_EQ(left.size(), site - 21);
        EXPECT_EQ(left[0], "c0");
        EXPECT_EQ(left[1], "c21");
        // Replacing a cookie uses it: c21 stays when the next one comes, c22 goes.
        store.setCookie(lasting("c21", "www.example.com"));
        // Replacing c21 did not change the count, so nothing was evicted then. This one is new to
        // a full site and pushes out the least recently used, now c22.
        store.setCookie(lasting("one-more", "example.com"));
        EXPECT_EQ(countNamed(store.cookies(), "c21"), 1u);
        EXPECT_EQ(countNamed(store.cookies(), "c22"), 0u);
    }
    {
        SCOPED_TRACE("the whole store");
        NSHTTPCookieStorage store;
        // 3000 / 180 is 16 in whole numbers, so 17 sites are filled. No site goes over its own
        // limit, which leaves the limit of the whole store as the only one at work: 17 * 180 =
        // 3060 cookies, of which the first 60 go, and c60 of site0 comes to the front.
        const size_t sites = NSHTTPCookieStorage::kMaxCookies / site + 1;
        for (size_t s = 0; s < sites; ++s)
            for (size_t i = 0; i < site; ++i)
                store.setCookie(lasting("c" + std::to_string(i), "site" + std::to_string(s) + ".com"));
        auto all = store.cookies();
        ASSERT_EQ(all.size(), NSHTTPCookieStorage::kMaxCookies);
        const size_t gone = sites * site - NSHTTPCookieStorage::kMaxCookies;
        EXPECT_EQ(all.front().domain, "site0.com");
        EXPECT_EQ(all.front().name, "c" + std::to_string(gone));
        EXPECT_EQ(all.back().domain, "site" + std::to_string(sites - 1) + ".com");
    }
}

// Whatever the cookies of a site hold, the Cookie header stays within what servers take: the
// application's own cookies first, then the most recently used that fit, in the usual order.
TEST(CookieStorage, TheCookieHeaderStaysWithinWhatServersTake) {
    NSHTTPCookieStorage store;
    const std::string url = "http://127.0.0.1:18080/front/user";
    store.setCookiesInMemoryOnly({lasting("y_uid", "127.0.0.1"), lasting("y_key", "127.0.0.1", 40)});
    // Stored before the "new" ones and so less recently used. The 123 cookies of this test stay
    // under the site's limit, so whatever is missing from the header was left out for its size and
    // not evicted.
    store.setCookiesFromResponseHeaderFields(floodOf("old", 100, 200), url);
    store.setCookiesFromResponseHeaderFields(floodOf("new", 20, 200), url);
    auto deep = lasting("deep", "127.0.0.1");
    deep.path = "/front";
    store.setCookie(deep);
    const auto header = store.cookieHeaderForURL(url);
    ASSERT_TRUE(header);
    EXPECT_LE(header->size(), NSHTTPCookieStorage::kMaxHeaderValueBytes);
    // An old cookie takes at most 208 bytes here: the separator, "old99=" and 200 bytes of value.
    // A gap of 250 or more would have had room for another one.
    EXPECT_GT(header->size(), NSHTTPCookieStorage::kMaxHeaderValueBytes - 250) << "as many as fit";
    // The longer path first, then in the order they were stored.
    EXPECT_EQ(header->rfind("deep=v; y_uid=v; y_key=", 0), 0u) << header->substr(0, 100);
    // The "=" in the search text keeps "new1" from being found inside "new10".
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(header->find("new" + std::to_string(i) + "="), std::string::npos) << "new" << i;
    EXPECT_NE(header->find("old99="), std::string::npos);
    EXPECT_EQ(header->find("old0="), std::string::npos);
    // Recent use decides which cookies are picked, but not where they stand. old99 was picked
    // after the new ones and still comes before them, because it was stored earlier.
    EXPECT_LT(header->find("old99="), header->find("new0="));
    // Cookies as large as a cookie may be: the most recently used goes, with the application's
    // own; two do not fit together.
    NSHTTPCookieStorage one;
    one.setCookiesInMemoryOnly({lasting("y_key", "127.0.0.1", 40)});
    // Both names and values fill the limit for one cookie, 4 bytes of name here and 5 on the next
    // line. huge2 is stored later, so it is the one that is sent.
    one.setCookie(lasting("huge", "127.0.0.1", NSHTTPCookie::kMaxNameAndValueBytes - 4));
    one.setCookie(lasting("huge2", "127.0.0.1", NSHTTPCookie::kMaxNameAndValueBytes - 5));
    EXPECT_EQ(one.cookieHeaderForURL(url),
              "y_key=" + std::string(40, 'v') + "; huge2=" + std::string(NSHTTPCookie::kMaxNameAndValueBytes - 5, 'v'));
}

// What storing one cookie and building one header may allocate here (a cookie's strings, its
// entries in the store's indexes; a header's matches and text), far below a copy of the store.
constexpr uint64_t kAllocationsPerCookie = 64, kAllocationsPerHeader = 256;

// Storing and sending look cookies up instead of walking them all: a store at its limits takes
// twenty answers of 450 cookies and builds the headers after each with a bounded number of
// allocations for each cookie stored and each header (a copy of the store for each header, or for
// each cookie stored, would be thousands each).
TEST(CookieStorage, AFullStoreStoresAndSendsWithoutWalkingEveryCookie) {
    NSHTTPCookieStorage store(testenv::sandbox() + "/Library/Cookies/Cookies.json");
    // 30 sites of 100 cookies fill the store to its 3000 while each site stays below its own 180,
    // so nothing is evicted during the filling.
    for (size_t s = 0; s < NSHTTPCookieStorage::kMaxCookies / 100; ++s)
        for (size_t i = 0; i < 100; ++i)
            store.setCookie(lasting("c" + std::to_string(i), "site" + std::to_string(s) + ".org", 20));
    // Starts after the filling, so only the answers and headers below are measured.
    const testenv::AllocationsSince allocated(testenv::Allocations::ofThisThread);
    for (int answer = 0; answer < 20; ++answer) {
        // The prefix changes with each answer, so no cookie replaces an earlier one. An answer
        // brings 450 cookies to a site that keeps 180, which makes storing and evicting alternate
        // for most of it.
        store.setCookiesFromResponseHeaderFields(floodOf("a" + std::to_string(answer) + "-", 450, 20),
                                                 "http://127.0.0.1/front/user");
        for (int request = 0; request < 20; ++request)
            ASSERT_TRUE(store.cookieHeaderForURL("http://127.0.0.1/front/q"));
    }
    const auto work = allocated();
    // Where allocations are not counted the bound is skipped, but the rest of the test still runs.
    // The bound comes to 20 * (450 * 64 + 20 * 256) = 678,400, and it also has to cover building
    // the answers themselves.
    if (testenv::Allocations::counted()) {
        EXPECT_LT(work.calls, 20u * (450u * kAllocationsPerCookie + 20u * kAllocationsPerHeader));
    }
    // The address's cookies took the places of older ones from the filled sites, so the total
    // stays at the limit.
    EXPECT_EQ(store.cookies().size(), NSHTTPCookieStorage::kMaxCookies);
    RecordProperty("allocations", std::to_string(work.calls));
}

// Stored cookies reach the file in one write with the others of the moment; removals the
// application asks for, before the call returns.
TEST(CookieStorage, TheFileIsWrittenOncePerMomentAndRemovalsAtOnce) {
    const std::string path = testenv::sandbox() + "/Library/Cookies/Cookies.json";
    // Reads the file itself and not a store, so it shows what has been written and not what is in
    // memory. A missing file counts as an empty list.
    auto fileNames = [&] {
        std::vector<std::string> out;
        auto doc = nlohmann::json::parse(yv::Files::read(path).value_or("[]"), nullptr, false);
        for (const auto& j : doc) out.push_back(j.value("name", ""));
        return out;
    };
    {
        // A delay of an hour cannot run out during the test, so anything found in the file was put
        // there by a flush, a removal or the end of the store.
        NSHTTPCookieStorage store(path, std::chrono::hours(1));
        for (int i = 0; i < 20; ++i)
            store.setCookiesFromResponseHeaderFields(floodOf("a" + std::to_string(i) + "-", 5, 10),
                                                     "http://example.com/");
        EXPECT_FALSE(std::filesystem::exists(path)) << "waits for the writer";
        store.flush();
        EXPECT_EQ(fileNames().size(), 100u);
        // The value differs from the stored one, ten bytes of "x" against a single "v", and the
        // cookie is still deleted: only name, domain and path are compared.
        store.deleteCookie(lasting("a0-0", "example.com"));
        EXPECT_EQ(fileNames().size(), 99u);
        // A cookie the application keeps in memory takes one of the file's place at once.
        store.setCookiesInMemoryOnly({lasting("a0-1", "example.com")});
        EXPECT_EQ(fileNames().size(), 98u);
        // Storing alone does not write, so the count in the file stays at 98 until the scope ends
        // and the destructor adds this one.
        store.setCookie(lasting("last", "example.com"));
        EXPECT_EQ(fileNames().size(), 98u);
    }
    EXPECT_EQ(fileNames().size(), 99u) << "written as the store goes";
    EXPECT_EQ(fileNames().back(), "last");
    NSHTTPCookieStorage store(path, std::chrono::hours(1));
    store.removeAllCookies();
    EXPECT_TRUE(fileNames().empty());
}

// A file written before there were limits (one careless answer left 1,800 cookies) is trimmed as
// it is read, keeping the most recently used, and written so; one larger than the limits let the
// store write is set aside unread.
TEST(CookieStorage, AFileOverTheLimitsIsTrimmedOrSetAside) {
    const std::string path = testenv::sandbox() + "/Library/Cookies/Cookies.json";
    nlohmann::json file = nlohmann::json::array();
    const double expires = NSDateSeconds(inSeconds(86400));
    for (int i = 0; i < 1800; ++i) {
        // The entries carry "order", their place in the store, but no "used" except for c7.
        // Without "used" the order also decides how recently a cookie was used, so c7 with 100000
        // ranks above c1799 with 1800.
        nlohmann::json c = {{"name", "c" + std::to_string(i)},
                            {"value", std::string(500, 'x')},
                            {"domain", ".127.0.0.1"},
                            {"path", "/"},
                            {"expires", expires},
                            {"order", i + 1}};
        if (i == 7) c["used"] = 100000;  // sent last
        file.push_back(c);
    }
    ASSERT_TRUE(yv::Files::writeAtomically(path, file.dump()));
    {
        NSHTTPCookieStorage store(path, std::chrono::hours(1));
        auto all = store.cookies();
        ASSERT_EQ(all.size(), NSHTTPCookieStorage::kMaxCookiesPerSite);
        EXPECT_EQ(all.front().name, "c7");
        // c7 takes one of the 180 places, which leaves 179 for the newest: 1800 - 180 + 1 = 1621
        // up to 1799. c7 still comes first in the list, because being used does not change a
        // cookie's stored place.
        EXPECT_EQ(all[1].name, "c" + std::to_string(1800 - NSHTTPCookieStorage::kMaxCookiesPerSite + 1));
        EXPECT_EQ(all.back().name, "c1799");
        EXPECT_LE(store.cookieHeaderForURL("http://127.0.0.1/")->size(), NSHTTPCookieStorage::kMaxHeaderValueBytes);
    }
    EXPECT_EQ(NSHTTPCookieStorage(path).cookies().size(), NSHTTPCookieStorage::kMaxCookiesPerSite) << "written trimmed";

    // Has to exist before the store that reads the oversized file, so that it catches the report
    // made during construction.
    testenv::DamagedFileReports reports;
    // This is a valid, empty JSON list two bytes over the limit. Its content gives no cause for
    // complaint, so only its size can get it set aside.
    const std::string huge = "[" + std::string(NSHTTPCookieStorage::kMaxFileBytes, ' ') + "]";
    ASSERT_TRUE(yv::Files::writeAtomically(path, huge));
    NSHTTPCookieStorage store(path);
    EXPECT_TRUE(store.cookies().empty());
    // The file is kept whole under its new name, not cut down to the limit.
    EXPECT_EQ(std::filesystem::file_size(path + ".damaged"), huge.size());
    ASSERT_EQ(reports.reports.size(), 1u);
}
