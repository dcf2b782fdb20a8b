// The in-application web page screen against the loopback server: its layout on both sides of
// system version 7.0, the title, the progress line from 0 to 1 and its fade, back through the
// page history and out of the screen, close, a failed load, pages of other schemes, frames the
// web view makes itself, cookies by host, and a golden of the screen over a page of the demo
// service; Escape as its back button; pages of a hostile server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/clients/URLOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/WebViewFailure.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"
#include "tests/support/Allocations.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
using Reply = testenv::TestServer::Reply;

Reply page(const std::string& title, const std::string& body) {
    return Reply::text("<html><head><title>" + title + "</title></head><body>" + body + "</body></html>")
        .header("Content-Type", "text/html; charset=utf-8");
}

// The screen, recording what its tracker reports.
class RecordingWebScreen : public YVWebViewController {
public:
    std::vector<float> progress;
    double heightAtLoad = 0;
    void viewDidLoad() override {
        YVWebViewController::viewDidLoad();
        heightAtLoad = view()->frame().size.height;
    }
    void webViewProgressUpdateProgress(yv::WebViewProgress* tracker, float value) override {
        progress.push_back(value);
        YVWebViewController::webViewProgressUpdateProgress(tracker, value);
    }
    // Each address the web view asked about, with the screen's answer ("+" load, "-" not).
    std::vector<std::string> asked;
    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType type) override {
        const bool load = YVWebViewController::webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
        asked.push_back((load ? "+" : "-") + request.URL);
        return load;
    }
};

class WebPageScreen : public testing::Test {
protected:
    void SetUp() override {
        server.on("/one", (page("第一页",
                                "<h1>第一页</h1><p><a href=\"/two\">下一页</a></p>"
                                "<p><a href=\"tel:10086\">客服电话</a></p>")));
        server.on("/two", (page("第二页", "<p>第二页的内容</p><p><a href=\"/three\">再下一页</a></p>")));
        server.on("/three", (page("第三页", "<p>第三页</p>")));
        server.on("/moved", Reply::text("", 302).header("Location", "/framed"));
        server.on("/framed", (page("框架", "<p>外层</p><iframe src=\"/inner\"></iframe>")));
        server.on("/inner", (page("内层", "<p>内层</p>")));
        server.on("/missing", Reply::text("not here", 404));
    }

    // Pushes a screen for the path on a navigation stack in a key window and lets it load.
    std::shared_ptr<RecordingWebScreen> open(const std::string& url, const std::string& title = {}) {
        window = widgets::keyWindow();
        root = std::make_shared<UIViewController>();
        nav = std::make_shared<UINavigationController>(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        auto screen = std::make_shared<RecordingWebScreen>();
        screen->url = url;
        if (!title.empty()) screen->setTitle(title);
        screen->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        settle(*screen);
        return screen;
    }

    void settle(YVWebViewController& screen) {
        testenv::settle(0, [&] { return !screen.webView->isLoading(); });
        yv::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }

    bool tapLink(YVWebViewController& screen, const std::string& href) {
        window->layoutIfNeeded();
        for (const auto& [url, frame] : screen.webView->linkFrames())
            if (url == href) {
                const CGRect inWindow = screen.webView->convertRectToView(frame, nullptr);
                yv::UITouchSimulation::tap({CGRectGetMidX(inWindow), CGRectGetMidY(inWindow)});
                settle(screen);
                return true;
            }
        return false;
    }

    std::shared_ptr<UIButton> backButton(YVWebViewController& screen) {
        for (const auto& sub : screen.navigationBar()->subviews())
            if (auto button = std::dynamic_pointer_cast<UIButton>(sub); button && button != screen.closeBtn())
                return button;
        return nullptr;
    }

    testenv::TestServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> nav;
};
}  // namespace

TEST_F(WebPageScreen, LaysOutItsBarButtonsLineAndPageBySystemVersion) {
    struct Case {
        const char* version;
        double bar, buttonY;
    } cases[] = {{"8.1", 64, 27}, {"7.0", 64, 27}, {"6.1", 44, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        yv::DeviceProfile::current().systemVersion = c.version;
        auto screen = open(server.url("/one"));
        const double H = screen->heightAtLoad;
        EXPECT_EQ(screen->navigationBar()->frame(), CGRectMake(0, 0, 320, c.bar));
        EXPECT_EQ(screen->webView->frame(), CGRectMake(0, c.bar + 1, 320, H - c.bar - 1));
        EXPECT_EQ(screen->chromeBar->frame(), CGRectMake(0, c.bar, 320, 4));
        EXPECT_EQ(screen->closeBtn()->frame(), CGRectMake(265, c.buttonY, 46, 30));
        auto back = backButton(*screen);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame(), CGRectMake(2, c.buttonY, 62, 30));
        // The line is drawn over the web view's top edge.
        const auto& subs = screen->view()->subviews();
        EXPECT_EQ(subs.back(), screen->chromeBar);
        EXPECT_EQ(screen->chromeBar->progressViewStyle,
                  c.bar == 64 ? UIProgressViewStyle::Bar : UIProgressViewStyle::Default);
        EXPECT_EQ(*screen->view()->backgroundColor(), *UIColor::whiteColor());

        for (const auto& button : {screen->closeBtn(), back}) {
            EXPECT_EQ(button->buttonType(), UIButtonType::Custom);
            EXPECT_EQ(hexRGBA(button->titleColorForState(UIControlStateNormal)), 0x0C82DAFFu);
            EXPECT_EQ(button->titleLabel()->font()->pointSize(), 17);
        }
        EXPECT_EQ(screen->closeBtn()->titleForState(UIControlStateNormal), "关闭");
        EXPECT_EQ(back->titleForState(UIControlStateNormal), "返回");
        EXPECT_EQ(back->imageForState(UIControlStateNormal)->name(), "navLeft.png");
        EXPECT_EQ(back->titleEdgeInsets(), UIEdgeInsetsMake(0, 5, 0, 0));
    }
}

TEST_F(WebPageScreen, ShowsTheTitleItIsGivenOverThePagesOwn) {
    auto untitled = open(server.url("/one"));
    EXPECT_EQ(untitled->webView->pageTitle(), "第一页");
    EXPECT_EQ(untitled->navigationBar()->customItem->title(), "");
    EXPECT_NE(untitled->webView->pageText().find("下一页"), std::string::npos);

    auto titled = open(server.url("/one"), "一二三四五六七八九十壹");
    EXPECT_EQ(titled->navigationBar()->customItem->title(), "一二三四五六七八九…");
}

TEST_F(WebPageScreen, TheLineFollowsTheLoadAndFadesOutAfterItIsComplete) {
    const double opened = yv::RunLoop::main().now();
    auto screen = open(server.url("/one"));
    auto& p = screen->progress;
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), 0.0f);
    EXPECT_EQ(p.back(), 1.0f);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1], p[i]);
    EXPECT_EQ(screen->chromeBar->progress(), 1);
    EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());

    // The full line stays for 1 − (the value before the last) seconds, then fades in 0.27.
    const double before = p[p.size() - 2];
    const double fadeStart = opened + (1.0 - before);
    auto alphaAt = [&](double t) { return screen->chromeBar->layer()->presentation(t).opacity; };
    EXPECT_NEAR(alphaAt(fadeStart - 0.01), 1, 1e-6);
    EXPECT_NEAR(alphaAt(fadeStart + 0.135), 0.5, 0.2);
    EXPECT_NEAR(alphaAt(fadeStart + 0.28), 0, 1e-6);

    // The next load fades it in again from 0 and shows the activity indicator meanwhile.
    widgets::advance(2);
    EXPECT_NEAR(alphaAt(yv::RunLoop::main().now()), 0, 1e-6);
    server.on("/slow", (page("慢", "<p>慢</p>")).after(0.3));
    const size_t reported = p.size();
    screen->webView->loadRequest(NSURLRequest(server.url("/slow")));
    ASSERT_TRUE(widgets::waitFor([&] { return p.size() > reported; }));
    EXPECT_EQ(p[reported], 0.0f);
    EXPECT_TRUE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
    EXPECT_EQ(screen->chromeBar->progress(), 0);
    EXPECT_NEAR(alphaAt(yv::RunLoop::main().now() + 0.27), 1, 1e-6);
    settle(*screen);
    EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
}

TEST_F(WebPageScreen, BackGoesThroughThePageHistoryThenLeaves) {
    auto screen = open(server.url("/one"));
    ASSERT_TRUE(tapLink(*screen, server.url("/two")));
    ASSERT_TRUE(tapLink(*screen, server.url("/three")));
    EXPECT_EQ(screen->webView->pageTitle(), "第三页");
    auto back = backButton(*screen);

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*back));
    settle(*screen);
    EXPECT_EQ(screen->webView->pageTitle(), "第二页");
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*back));
    settle(*screen);
    EXPECT_EQ(screen->webView->pageTitle(), "第一页");
    EXPECT_EQ(nav->topViewController(), screen);

    UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*back));
    widgets::advance(UINavigationController::kTransitionDuration + 0.1);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(screen->webView->delegate());
    EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
}

TEST_F(WebPageScreen, EscapeIsItsBackButton) {
    auto screen = open(server.url("/one"));
    ASSERT_TRUE(tapLink(*screen, server.url("/two")));
    auto escape = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        yv::SDLInputState input;
        yv::dispatchSDLEvent(e, input);
        settle(*screen);
    };
    // "返回" goes back through the pages first (and "关闭" beside it is not taken).
    escape();
    EXPECT_EQ(screen->webView->pageTitle(), "第一页");
    EXPECT_EQ(nav->topViewController(), screen);
    escape();
    widgets::advance(UINavigationController::kTransitionDuration + 0.1);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(WebPageScreen, CloseLeavesAtOnceWhateverTheHistory) {
    auto screen = open(server.url("/one"));
    ASSERT_TRUE(tapLink(*screen, server.url("/two")));
    ASSERT_TRUE(tapLink(*screen, server.url("/three")));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*screen->closeBtn()));
    widgets::advance(UINavigationController::kTransitionDuration + 0.1);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(WebPageScreen, RedirectsAndFramesLoadInside) {
    auto screen = open(server.url("/moved"));
    EXPECT_EQ(screen->webView->pageTitle(), "框架");
    EXPECT_EQ(server.requestCountTo("/inner"), 1u);
    EXPECT_EQ(nav->topViewController(), screen);
}

// A failed load drops the line and says why over the empty page: a refused page that it was
// refused, an unreachable one the network, one that cannot be shown the reason; the next load takes
// the message away.
TEST_F(WebPageScreen, AFailedLoadDropsTheLineAndSaysWhy) {
    server.on("/complex",
              Reply::text(testenv::parseErrorFloodPage()).header("Content-Type", "text/html; charset=utf-8"));
    const struct {
        const char* what;
        std::string url;
        std::string says;
    } cases[] = {
        {"refused (404)", server.url("/missing"), yv::kWebPageRefusedText},
        {"unreachable", "http://127.0.0.1:1/nothing", yv::kWebPageNetworkFailureText},
        {"cannot be shown", server.url("/complex"), "页面内容过于复杂，无法显示。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.url);
        EXPECT_EQ(screen->chromeBar->progress(), 0);
        EXPECT_EQ(screen->progress, std::vector<float>{0.0f});  // no 1 after a failure
        EXPECT_EQ(screen->webView->pageText(), "");             // the failed page's text is not shown
        EXPECT_FALSE(UIAlertView::visibleAlertView());
        EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
        auto label = screen->failureLabel();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.says);
        EXPECT_FALSE(label->isHidden());
        // Over the web view, seen whole below the bar.
        const CGRect seen = label->convertRectToView(label->bounds(), screen->view().get());
        EXPECT_TRUE(CGRectContainsRect(screen->webView->frame(), seen));
        screen->webView->loadRequest(NSURLRequest(server.url("/one")));
        settle(*screen);
        EXPECT_TRUE(label->isHidden());
    }

    // After a page, a failure keeps that page on show and the line as visible as it was; a toast
    // says why.
    auto other = open(server.url("/one"));
    widgets::advance(2);  // the line has faded out
    other->webView->loadRequest(NSURLRequest(server.url("/missing")));
    settle(*other);
    EXPECT_EQ(other->webView->pageTitle(), "第一页");
    EXPECT_EQ(other->chromeBar->progress(), 0);
    EXPECT_EQ(other->progress.back(), 0.0f);
    EXPECT_FALSE(other->failureLabel());
    EXPECT_TRUE(TMMessageCenter::defaultCenter()->isShowing());
}

// Pages of a hostile server (nested 100,000 deep, elements never closed, a style rule the page
// library throws on, tables nested 30 deep, a flood of parse errors) show what fits of them or
// nothing, as a failed load does, for at most 96 MiB allocated in this process (the page helper
// does the work; the page is 8 MiB at most) and 150 MB above the memory in use before; the screen still
// leaves by its back button and the next screen shows its page.
TEST_F(WebPageScreen, HostilePagesShowWhatFitsOrNothingAndTheApplicationGoesOn) {
    struct Case {
        const char* name;
        std::string page;
        const char* shows;  // nothing: the page shows nothing, as after a failed load
    } cases[] = {
        {"100,000 nested blocks", testenv::deeplyNestedPage(), "最深处"},
        {"466 KB of elements never closed", testenv::unclosedElementsPage(), "最深处"},
        {"a style rule the page library throws on", testenv::unreadableStylePage(), "正文"},
        {"tables nested 30 deep", testenv::nestedTablesPage(), "最深处"},
        {"60,000 parse errors 250 deep", testenv::parseErrorFloodPage(), nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/hostile", Reply::text(c.page).header("Content-Type", "text/html; charset=utf-8"));
        testenv::PeakMemory memory;
        memory.reset();
        const testenv::AllocationsSince allocated(testenv::Allocations::ofProcess);
        auto screen = open(server.url("/hostile"));
        if (testenv::Allocations::counted()) {
            EXPECT_LT(allocated().bytes, 96ull << 20) << (allocated().bytes >> 20) << " MiB allocated";
        }
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(150ull << 20)) << memory.growth() / (1 << 20) << " MB";
        if (c.shows) {
            EXPECT_NE(screen->webView->pageText().find(c.shows), std::string::npos);
            EXPECT_EQ(screen->progress.back(), 1.0f);
        } else {
            EXPECT_EQ(screen->webView->pageText(), "");
            EXPECT_EQ(screen->progress.back(), 0.0f);
        }
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*backButton(*screen)));
        widgets::advance(UINavigationController::kTransitionDuration + 0.1);
        EXPECT_EQ(nav->topViewController(), root);
        auto next = open(server.url("/one"));
        EXPECT_EQ(next->webView->pageTitle(), "第一页");
    }
}

TEST_F(WebPageScreen, OtherSchemesAreHandedToTheSystem) {
    auto screen = open(server.url("/one"));
    ASSERT_TRUE(tapLink(*screen, "tel:10086"));
    EXPECT_EQ(screen->webView->pageTitle(), "第一页");
    const auto& opened = yv::URLOpener::shared().record();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, "tel:10086");

    // A first address of another scheme does not load in the screen either.
    auto custom = open("yovena://question?id=1");
    EXPECT_EQ(custom->webView->pageText(), "");
    EXPECT_EQ(yv::URLOpener::shared().record().back().url, "yovena://question?id=1");
}

TEST_F(WebPageScreen, FramesTheWebViewMakesItselfLoadInside) {
    server.on("/frames", (page("带框架的页",
                               "<p>外层</p><iframe src=\"about:blank\"></iframe>"
                               "<iframe src=\"data:text/html;charset=utf-8,<p>框架里的字</p>\"></iframe>"
                               "<p><a href=\"tel:10086\">客服电话</a></p>")));
    auto screen = open(server.url("/frames"));
    EXPECT_EQ(screen->webView->pageTitle(), "带框架的页");
    EXPECT_EQ(screen->asked, (std::vector<std::string>{"+" + server.url("/frames"), "+about:blank",
                                                       "+data:text/html;charset=utf-8,<p>框架里的字</p>"}));
    EXPECT_TRUE(yv::URLOpener::shared().record().empty()) << "nothing handed to the system";
    EXPECT_FALSE(UIAlertView::visibleAlertView());
    // A phone number on the same page still goes to the system.
    ASSERT_TRUE(tapLink(*screen, "tel:10086"));
    ASSERT_EQ(yv::URLOpener::shared().record().size(), 1u);
    EXPECT_EQ(yv::URLOpener::shared().record()[0].url, "tel:10086");
}

TEST_F(WebPageScreen, SessionCookiesGoOnlyToTheServicesHosts) {
    NSHTTPCookie skey;
    skey.name = "y_key";
    skey.value = "@demo10001";
    skey.domain = yv::AppConfig::shared().cookieDomain;
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(skey);
    open(server.url("/one"));
    EXPECT_EQ(server.lastRequest().cookie("y_key"), "@demo10001");
    server.clearRequests();
    open("http://localhost:" + std::to_string(server.port()) + "/two");
    ASSERT_EQ(server.requestCountTo("/two"), 1u);
    EXPECT_FALSE(server.requestsTo("/two")[0].header("Cookie"));
}

TEST_F(WebPageScreen, GoldenOverADemoPage) {
    DemoService service(testenv::sandbox() + "/demo-service");
    ASSERT_GT(service.start(), 0);
    auto screen = open(service.serverURL() + "/mobile/yovenaapp/htm/exp_rule.htm", "经验值与等级");
    EXPECT_EQ(screen->webView->pageTitle(), "经验值与等级");
    // Half way through the fade the line still shows.
    widgets::advance(0.1);
    EXPECT_EQ(widgets::compareScreenWithGolden("web_page_screen"), "");
    service.stop();
}
