#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {
using namespace std::chrono;

NSHTTPCookie makeCookie(std::string name, std::string domain, std::string path = "/", bool secure = false,
                        std::optional<NSDate> expires = std::nullopt) {
    NSHTTPCookie c;
    c.name = std::move(name);
    c.value = "v-" + c.name;
    c.domain = std::move(domain);
    c.path = std::move(path);
    c.secure = secure;
    c.expiresDate = expires;
    return c;
}

NSDate inSeconds(double s) { return NSDateNow() + duration_cast<NSDate::duration>(duration<double>(s)); }

std::vector<std::string> names(const std::vector<NSHTTPCookie>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name);
    return out;
}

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
    auto url = *yv::URLComponents::parse("http://www.example.com/dir/page?q=1");
    const NSDate now = NSDateNow();
    struct Case {
        const char* header;
        bool accepted;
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
        ASSERT_EQ(cookie.has_value(), c.accepted);
        if (!cookie) continue;
        EXPECT_EQ(cookie->name, c.name);
        EXPECT_EQ(cookie->value, c.value);
        EXPECT_EQ(cookie->domain, c.domain);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->secure, c.secure);
        EXPECT_EQ(cookie->HTTPOnly, c.httpOnly);
        EXPECT_TRUE(cookie->isSessionOnly());
    }
}

TEST(Cookie, ExpiryComesFromMaxAgeBeforeExpires) {
    auto url = *yv::URLComponents::parse("http://example.com/");
    const NSDate now = NSDateNow();
    struct Case {
        const char* header;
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
        EXPECT_GT(*cookie->expiresDate, year2200);
        EXPECT_FALSE(cookie->isExpiredAt(now));

        // A stored cookie refreshed with such a date stays, with its new value.
        NSHTTPCookieStorage store;
        store.setCookiesFromResponseHeaderFields(yv::HTTPHeaderFields{{"Set-Cookie", "a=0; Max-Age=60"}},
                                                 "http://example.com/");
        store.setCookiesFromResponseHeaderFields(yv::HTTPHeaderFields{{"Set-Cookie", header}}, "http://example.com/");
        auto all = store.cookies();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].value, "1");
    }
    EXPECT_GT(*NSHTTPCookie::parseCookieDate("Fri, 31 Dec 9999 23:59:59 GMT"), year2200);
}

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
        ASSERT_EQ(cookie.has_value(), c.domain != nullptr);
        if (cookie) {
            EXPECT_EQ(cookie->domain, c.domain);
        }
    }
    EXPECT_TRUE(NSHTTPCookie::isPublicSuffix("com"));
    EXPECT_TRUE(NSHTTPCookie::isPublicSuffix("co.uk"));
    EXPECT_FALSE(NSHTTPCookie::isPublicSuffix("example.com"));
}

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

TEST(CookieStorage, CookiesForURLAreOrderedByPathLengthThenAge) {
    NSHTTPCookieStorage store;
    store.setCookie(makeCookie("root", ".example.com", "/"));
    store.setCookie(makeCookie("deep", "www.example.com", "/a/b"));
    store.setCookie(makeCookie("mid", ".example.com", "/a"));
    store.setCookie(makeCookie("root2", "www.example.com", "/"));
    store.setCookie(makeCookie("other", ".other.com", "/"));
    EXPECT_EQ(names(store.cookiesForURL("http://www.example.com/a/b/c")),
              (std::vector<std::string>{"deep", "mid", "root", "root2"}));
    EXPECT_EQ(store.cookieHeaderForURL("http://example.com/a"), "mid=v-mid; root=v-root");
    EXPECT_FALSE(store.cookieHeaderForURL("http://nowhere.org/"));
    EXPECT_EQ(store.cookies().size(), 5u);
}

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

TEST(CookieStorage, InvalidCookiesAreIgnored) {
    NSHTTPCookieStorage store;
    store.setCookie(makeCookie("", "example.com"));
    store.setCookie(makeCookie("a", ""));
    auto injected = makeCookie("b", "example.com");
    injected.value = "x\r\nX-Evil: 1";
    store.setCookie(injected);
    auto semi = makeCookie("c", "example.com");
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
    store.deleteCookie(makeCookie("a", ".example.com"));
    EXPECT_EQ(names(store.cookies()), (std::vector<std::string>{"b", "c"}));
    store.removeAllCookies();
    EXPECT_TRUE(store.cookies().empty());
}

TEST(CookieStorage, PersistentCookiesSurviveAReloadAndSessionCookiesDoNot) {
    auto shared = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_EQ(shared->filePath(), testenv::sandbox() + "/Library/Cookies/Cookies.json");
    shared->setCookie(makeCookie("y_uid", ".127.0.0.1", "/", false, inSeconds(365 * 86400.0)));
    shared->setCookie(makeCookie("y_key", ".127.0.0.1", "/", false, inSeconds(365 * 86400.0)));
    shared->setCookie(makeCookie("soon", "127.0.0.1", "/", true, inSeconds(10)));
    shared->setCookie(makeCookie("session", "127.0.0.1"));

    struct stat st {};
    ASSERT_EQ(::stat(shared->filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    auto reloaded = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_NE(reloaded.get(), shared.get());
    auto all = reloaded->cookies();
    EXPECT_EQ(names(all), (std::vector<std::string>{"y_uid", "y_key", "soon"}));
    EXPECT_EQ(all[0].domain, ".127.0.0.1");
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
    const std::string values[] = {"plain", "\xff\xfe binary \x80", "\xe4\xb8", "中文", "a\x01z"};
    {
        NSHTTPCookieStorage store(path);
        for (const auto& v : values) {
            auto c = makeCookie("n" + std::to_string(&v - values), "example.com", "/\xc3", false, inSeconds(100));
            c.value = v;
            store.setCookie(c);
        }
    }
    auto all = NSHTTPCookieStorage(path).cookies();
    std::vector<std::string> stored;
    for (const auto& v : values)
        if (!std::any_of(v.begin(), v.end(), [](unsigned char ch) { return ch < 0x20; })) stored.push_back(v);
    ASSERT_EQ(all.size(), stored.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].value, stored[i]);
        EXPECT_EQ(all[i].path, "/\xc3");
    }
}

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
        std::filesystem::remove_all(testenv::sandbox() + "/Library/Cookies");
        ASSERT_TRUE(yv::Files::writeAtomically(path, c.file));
        std::optional<NSHTTPCookieStorage> store;
        ASSERT_NO_THROW(store.emplace(path));
        EXPECT_EQ(names(store->cookies()), c.loaded);
        EXPECT_EQ(yv::Files::read(path + ".damaged"), c.setAside ? std::optional<std::string>(c.file) : std::nullopt);
        // The store works on; a damaged file set aside is never overwritten.
        store->setCookie(makeCookie("new", "example.com", "/", false, inSeconds(100)));
        auto expected = c.loaded;
        expected.push_back("new");
        EXPECT_EQ(names(NSHTTPCookieStorage(path).cookies()), expected);
        if (c.setAside) {
            EXPECT_EQ(yv::Files::read(path + ".damaged"), c.file);
        }
    }
}
