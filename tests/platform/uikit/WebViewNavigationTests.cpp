/*
 * Drives a web view against a loopback server and compares what its delegate is asked and told,
 * what reaches the network and which page shows afterwards with what each navigation should give.
 * A shared set of addresses covers plain pages, a redirect, a missing page, a reset connection and
 * a framed page. The tests start a load or tap a link, let the run loop settle, then read the
 * delegate's log, the server's requests and the web view's current request. Log and requests pile
 * up over a fixture's life, so they are cleared before a step that is judged by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/TestEnvironment.h"

using testenv::TestServer;
using webtest::WebFixture;

namespace {
// One link of each kind the table taps: an address on the server, a script and a custom scheme.
// The raw string needs its own delimiter, because the href ending in void(0) followed by a quote
// would close a plain raw string early.
const char* kPage = R"HTML(<html><body><p><a href="/next">下一页</a></p>
<p><a href="javascript:void(0)">脚本</a></p>
<p><a href="kzpassportscheme://login?x=1">回调</a></p></body></html>)HTML";

void serveSite(TestServer& s) {
    s.on("/page", TestServer::Reply::text(kPage).header("Content-Type", "text/html; charset=utf-8"));
    s.on("/next", TestServer::Reply::text("<p>第二页</p>").header("Content-Type", "text/html"));
    // The redirect names a bare path, so the web view has to resolve it against the address asked
    // for. The table then expects two questions to the delegate, for /old and /new, but a single
    // "start".
    s.on("/old", TestServer::Reply::text("moved", 302).header("Location", "/new"));
    s.on("/new", TestServer::Reply::text("<p>新地址</p>").header("Content-Type", "text/html"));
    s.on("/missing", TestServer::Reply::text("<p>not here</p>", 404).header("Content-Type", "text/html"));
    s.on("/reset", TestServer::Reply::resetting());
    s.on("/framed", TestServer::Reply::text("<p>外层</p><iframe src=\"/frame\" width=\"200\" height=\"50\"></iframe>")
                        .header("Content-Type", "text/html"));
    s.on("/frame", TestServer::Reply::text("<p>框架</p>").header("Content-Type", "text/html"));
}
}  // namespace

// Each row runs in a fresh fixture: an optional preloaded page, then one load or one tap, then
// four checks (the delegate's log, the paths requested, the page shown and whether the application
// was handed an address). A row sets either load or tap and leaves the other null.
TEST(WebViewNavigation, Table) {
    struct Case {
        const char* name;
        const char* preload;  // a page loaded first (its log and requests not counted)
        const char* load;     // a page loaded by the test, or
        const char* tap;      // a link tapped on the preloaded page
        // Answers whether a navigation may go on. Rows that pass nullptr leave it empty, and their
        // logs expect the navigation to go ahead.
        std::function<bool(const NSURLRequest&)> decide;
        std::vector<std::string> log;
        std::vector<std::string> requests;
        std::string shown;  // the address of the page shown afterwards ("" for none)
    };
    // Builds a decision that refuses addresses containing the given part and allows the others.
    // The match is on a substring: refuse("/new") lets /old start and stops it at its redirect,
    // which is why that row logs a failure after "start", while a refusal before the start logs
    // nothing more.
    auto refuse = [](const char* part) {
        return [part](const NSURLRequest& r) { return r.URL.find(part) == std::string::npos; };
    };
    const Case cases[] = {
        {"first load",
         nullptr,
         "/page",
         nullptr,
         nullptr,
         {"should other /page", "start", "finish"},
         {"/page"},
         "/page"},
        {"link tap", "/page", nullptr, "/next", nullptr, {"should link /next", "start", "finish"}, {"/next"}, "/next"},
        {"302 redirect",
         nullptr,
         "/old",
         nullptr,
         nullptr,
         {"should other /old", "start", "should other /new", "finish"},
         {"/old", "/new"},
         "/new"},
        {"refused first load", nullptr, "/page", nullptr, refuse("/page"), {"should other /page"}, {}, ""},
        {"refused link", "/page", nullptr, "/next", refuse("/next"), {"should link /next"}, {}, "/page"},
        {"refused redirect",
         nullptr,
         "/old",
         nullptr,
         refuse("/new"),
         {"should other /old", "start", "should other /new", "fail WebKitErrorDomain 102"},
         {"/old"},
         ""},
        {"404 fails",
         nullptr,
         "/missing",
         nullptr,
         nullptr,
         {"should other /missing", "start", "fail NSURLErrorDomain -1011"},
         {"/missing"},
         ""},
        {"reset connection fails",
         nullptr,
         "/reset",
         nullptr,
         nullptr,
         {"should other /reset", "start", "fail NSURLErrorDomain -1005"},
         {"/reset"},
         ""},
        {"javascript link does nothing", "/page", nullptr, "javascript:void(0)", nullptr, {}, {}, "/page"},
        {"custom scheme goes to the application",
         "/page",
         nullptr,
         "kzpassportscheme://login?x=1",
         nullptr,
         {"should link kzpassportscheme://login?x=1", "fail NSURLErrorDomain -1002"},
         {},
         "/page"},
        {"custom scheme refused",
         "/page",
         nullptr,
         "kzpassportscheme://login?x=1",
         refuse("kzpassport"),
         {"should link kzpassportscheme://login?x=1"},
         {},
         "/page"},
        {"frame",
         nullptr,
         "/framed",
         nullptr,
         nullptr,
         {"should other /framed", "start", "should other /frame frame", "start", "finish", "finish"},
         {"/framed", "/frame"},
         "/framed"},
        {"frame refused",
         nullptr,
         "/framed",
         nullptr,
         [](const NSURLRequest& r) { return r.URL == r.mainDocumentURL; },
         {"should other /framed", "start", "should other /frame frame", "finish"},
         {"/framed"},
         "/framed"},
    };
    for (const auto& c : cases) {
        // The opened addresses are read from the shared application, which outlives a row's
        // fixture; without the reset, one opened by an earlier row could count for a later one.
        UIApplication::resetForTesting();
        WebFixture f;
        serveSite(f.server);
        // The preload runs before the row's decision is set, so that decision judges just the
        // navigation under test. Clearing log and requests afterwards keeps the preload out of the
        // expected lists.
        if (c.preload) {
            f.load(c.preload);
            f.delegate->log.clear();
            f.server.clearRequests();
        }
        f.delegate->decide = c.decide;
        if (c.load) f.load(c.load);
        if (c.tap) {
            // Links on the page resolve to absolute addresses, so a tap given as a path gets the
            // server's address in front; the script and custom scheme links are looked up as
            // written.
            EXPECT_TRUE(f.tapLink(c.tap[0] == '/' ? f.server.url(c.tap) : c.tap)) << c.name;
        }
        EXPECT_EQ(f.delegate->log, c.log) << c.name;
        EXPECT_EQ(f.paths(), c.requests) << c.name;
        // There is no current request when a first load was refused or failed, which the table
        // writes as "". After a preload, a refused or failed tap leaves the preloaded page's
        // request in place.
        auto shown = f.web->request();
        EXPECT_EQ(shown ? f.delegate->shortURL(shown->URL) : "", c.shown) << c.name;
        EXPECT_FALSE(f.web->isLoading()) << c.name;
        bool opened = !UIApplication::sharedApplication()->openedURLs().empty();
        // This compares with the row's name, so renaming that row means changing the string here
        // too. The refused custom scheme must not reach the application.
        EXPECT_EQ(opened, std::string(c.name) == "custom scheme goes to the application") << c.name;
    }
}

// The page is asked about first and its frame second. The frame's request has its own URL but the
// outer page's mainDocumentURL; the table's "frame refused" row relies on that difference to
// refuse the frame while letting the page through.
TEST(WebViewNavigation, FramesAskWithThePageAsMainDocument) {
    WebFixture f;
    serveSite(f.server);
    f.load("/framed");
    ASSERT_EQ(f.delegate->asked.size(), 2u);
    EXPECT_EQ(f.delegate->asked[0].mainDocumentURL, f.server.url("/framed"));
    EXPECT_EQ(f.delegate->asked[1].URL, f.server.url("/frame"));
    EXPECT_EQ(f.delegate->asked[1].mainDocumentURL, f.server.url("/framed"));
    EXPECT_EQ(f.web->pageText(), "外层");
}

// A session cookie with the value "v".
static NSHTTPCookie sessionCookie(std::string name, std::string domain, std::string path) {
    NSHTTPCookie c;
    c.name = std::move(name);
    c.value = "v";
    c.domain = std::move(domain);
    c.path = std::move(path);
    return c;
}

// The stored cookies differ in domain or path, so each expected list shows one rule at work: y_key
// belongs to another domain, admin to a path not visited here, and shop to paths under /shop.
TEST(WebViewNavigation, CookiesGoOnlyWhereTheyMatch) {
    WebFixture f;
    f.server.on("/shop/page",
                TestServer::Reply::text("<img src=\"/shop/pic.png\" width=\"4\" height=\"4\"><a href=\"/next\">n</a>")
                    .header("Content-Type", "text/html")
                    .header("Set-Cookie", "fresh=1; Path=/"));
    f.server.on("/next", TestServer::Reply::text("<p>n</p>").header("Content-Type", "text/html"));
    auto store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    store->setCookie(sessionCookie("y_uid", "127.0.0.1", "/"));
    store->setCookie(sessionCookie("y_key", ".example.com", "/"));
    store->setCookie(sessionCookie("shop", "127.0.0.1", "/shop"));
    store->setCookie(sessionCookie("admin", "127.0.0.1", "/admin"));
    f.load("/shop/page");
    // Gathers the cookie names of every request made to a path. They are sorted so that the order
    // within the header does not matter; repeats are kept, so a second request to the same path
    // would show up as doubled names.
    auto names = [&](const std::string& path) {
        std::vector<std::string> out;
        for (const auto& r : f.server.requestsTo(path))
            for (const auto& [n, v] : r.cookies) out.push_back(n);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names("/shop/page"), (std::vector<std::string>{"shop", "y_uid"}));
    // The page's answer set a cookie before the picture was asked for: it goes along from then on.
    EXPECT_EQ(names("/shop/pic.png"), (std::vector<std::string>{"fresh", "shop", "y_uid"}));
    ASSERT_TRUE(f.tapLink(f.server.url("/next")));
    // Leaving /shop drops the shop cookie, while fresh, set with Path=/ by the first page, goes
    // along to /next.
    EXPECT_EQ(names("/next"), (std::vector<std::string>{"fresh", "y_uid"}));
}

// Walks one history of two entries, /page and then /next: at the end there is only back, after
// goBack only forward, and after goForward only back again. The later steps build on that
// position, so their order matters.
TEST(WebViewNavigation, BackForwardReloadAndStop) {
    WebFixture f;
    serveSite(f.server);
    f.load("/page");
    ASSERT_TRUE(f.tapLink(f.server.url("/next")));
    EXPECT_TRUE(f.web->canGoBack());
    EXPECT_FALSE(f.web->canGoForward());
    f.delegate->log.clear();
    f.web->goBack();
    f.settle();
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should back /page", "start", "finish"}));
    EXPECT_EQ(f.delegate->shortURL(f.web->request()->URL), "/page");
    EXPECT_FALSE(f.web->canGoBack());
    EXPECT_TRUE(f.web->canGoForward());
    f.web->goForward();
    f.settle();
    EXPECT_EQ(f.web->pageText(), "第二页");
    EXPECT_FALSE(f.web->canGoForward());

    // Reload asks again and goes to the network.
    f.delegate->log.clear();
    f.server.clearRequests();
    f.web->reload();
    f.settle();
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should reload /next", "start", "finish"}));
    EXPECT_EQ(f.paths(), (std::vector<std::string>{"/next"}));
    // A reload stays at its place in the history, so /page is still behind it.
    EXPECT_TRUE(f.web->canGoBack());

    // A slow page stopped, and one interrupted by a new navigation, fail as cancelled.
    f.server.on("/slow", TestServer::Reply::text("<p>slow</p>").after(5));
    f.delegate->log.clear();
    f.web->loadRequest(NSURLRequest(f.server.url("/slow")));
    // The answer is held back, so running the loop until it is idle starts the load without
    // finishing it, which is the state the next lines need.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(f.web->isLoading());
    f.web->stopLoading();
    EXPECT_FALSE(f.web->isLoading());
    // The log is read without running the loop again: the cancellation must reach the delegate
    // within stopLoading itself.
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should other /slow", "start", "fail NSURLErrorDomain -999"}));
    f.delegate->log.clear();
    f.web->loadRequest(NSURLRequest(f.server.url("/slow")));
    yv::RunLoop::main().runUntilIdle();
    f.load("/page");
    // The delegate is asked about the new page before the old load is cancelled, and the new one
    // starts only after that failure has been told.
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should other /slow", "start", "should other /page",
                                                         "fail NSURLErrorDomain -999", "start", "finish"}));
    EXPECT_EQ(f.delegate->shortURL(f.web->request()->URL), "/page");
    // The history dropped nothing: back leads to the second page.
    EXPECT_TRUE(f.web->canGoBack());
}
