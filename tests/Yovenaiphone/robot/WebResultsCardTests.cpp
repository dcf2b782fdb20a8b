// The web-results card against pages of the loopback server, and the share web screen.
#include <gtest/gtest.h>

#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/robot/YVQAWebView.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVRefreshIndicator.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/CardTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using cardtest::CardTest;
using testenv::TestServer;

// The zero margin makes the body exactly as high as the div inside it, so the heights in the tests
// can be compared without rounding. The charset is named because the bodies hold Chinese text.
TestServer::Reply html(const std::string& body, int status = 200) {
    return TestServer::Reply::text("<html><body style=\"margin:0\">" + body + "</body></html>", status)
        .header("Content-Type", "text/html; charset=utf-8");
}

class WebResultsCard : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        // Four kinds of link: another page, the result page with a query and an anchor, a phone
        // number, and a path that merely begins like the result page's.
        const std::string links = "<a href=\"" + server.url("/other") + "\">别处</a> <a href=\"" +
                                  server.url("/view/search?q=1#p2") + "\">锚点</a> <a href=\"tel:95588\">电话</a> " +
                                  "<a href=\"" + server.url("/view/searchx") + "\">相似路径</a>";
        // The links sit inside a div of fixed height, so their text does not influence the
        // measured 420.
        server.on("/view/search", html("<div style=\"height:420px\">" + links + "</div>"));
        server.on("/other", html("<p>别处</p>"));
        server.on("/view/searchx", html("<p>相似路径</p>"));
        server.on("/moved", TestServer::Reply::text("moved", 302).header("Location", "/landing"));
        server.on("/landing", html("<div style=\"height:300px\">落地页</div>"));
        // The error page has a body that could be displayed, so the status alone has to make the
        // load a failure.
        server.on("/missing", html("<p>没有</p>", 404));
    }
    // Each call makes a new card and configures it before loading. The two counters run on, so a
    // test that loads more than once sets them back itself.
    std::shared_ptr<YVQAWebView> load(const std::string& path, bool hiddenInfo = false) {
        card = make<YVQAWebView>(140);
        card->setSearchURL(server.url("/more"));
        card->setBHiddenInfo(hiddenInfo);
        card->loadWebViewByUrlLoadedBlockFailedBlockUrl([this](UIView*) { ++loaded; }, [this](UIView*) { ++failed; },
                                                        server.url(path));
        load();
        return card;
    }
    // Until the card's page is loaded and laid out.
    void load() {
        testenv::settle(0, [&] { return !card->webView->isLoading(); });
        window->layoutIfNeeded();
    }
    // Taps the middle of a link as a finger would, so the touch goes through hit testing and the
    // card's own decision. False means that the page has no such link, which a test must not
    // confuse with a refused tap.
    bool tapLink(const std::string& href) {
        window->layoutIfNeeded();
        for (const auto& [url, frame] : card->webView->linkFrames())
            if (url == href) {
                // Link frames are in the web view's coordinates and touches in the window's; a
                // null target view means the window.
                CGRect inWindow = card->webView->convertRectToView(frame, nullptr);
                yv::UITouchSimulation::tap({CGRectGetMidX(inWindow), CGRectGetMidY(inWindow)});
                // A tap that was refused starts no load, so this returns at once; one that was
                // accepted is waited for.
                load();
                return true;
            }
        return false;
    }
    std::shared_ptr<YVQAWebView> card;
    int loaded = 0, failed = 0;
};

TEST_F(WebResultsCard, BodyHeightGivesCardHeight) {
    struct Case {
        bool hiddenInfo;
        double footer;
    };
    // The footer adds 37 points when it is shown, so the card is 457 high. When it is hidden the
    // card is just the 420 of the page, though the info view still exists at the page's lower
    // edge.
    for (const Case c : {Case{false, 37}, Case{true, 0}}) {
        SCOPED_TRACE(c.hiddenInfo);
        loaded = failed = 0;
        load("/view/search", c.hiddenInfo);
        EXPECT_DOUBLE_EQ(card->webView->frame().size.height, 420);
        ASSERT_TRUE(card->infoView);
        EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, 420);
        EXPECT_DOUBLE_EQ(card->frame().size.height, 420 + c.footer);
        // Told twice at the finish (the measuring and the finish itself), never of a failure.
        EXPECT_EQ(loaded, 2);
        EXPECT_EQ(failed, 0);
        // With callbacks set, the finish is told to them and not to the page. The link test below
        // shows the opposite case.
        EXPECT_TRUE(page->webLayouts.empty());
        EXPECT_TRUE(card->indicator->isHidden());
        EXPECT_TRUE(card->indicatorLabel->isHidden());
        // The next round puts its own card on the page. The member still holds this one, so the
        // button checks after the loop work on the last card even though it is off the page.
        card->removeFromSuperview();
    }
    EXPECT_EQ(card->moreBtn->titleForState(UIControlStateNormal), "更多搜索结果");
    EXPECT_DOUBLE_EQ(card->moreBtn->imageEdgeInsets().left, 123 - 9);
    card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The button passes on the address given to setSearchURL, not the one the card has loaded.
    EXPECT_EQ(page->calls, (std::vector<std::string>{"webViewSeeMore " + server.url("/more")}));
}

TEST_F(WebResultsCard, LinkTaps) {
    load("/view/search");
    server.clearRequests();
    struct Case {
        std::string href;
        // With this and the next field both false, the tap has no effect at all, as for the phone
        // link.
        bool toPage;  // refused and handed to the page
        bool loads;   // loaded inside the card
    };
    const Case cases[] = {
        {server.url("/other"), true, false},
        {server.url("/view/searchx"), true, false},  // a longer path is another page
        {"tel:95588", false, false},                 // never opened, never handed on
        {server.url("/view/search?q=1#p2"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        // Emptied for each link, so the comparison shows what this tap alone handed over.
        page->urls.clear();
        ASSERT_TRUE(tapLink(c.href));
        EXPECT_EQ(page->urls, c.toPage ? std::vector<std::string>{c.href} : std::vector<std::string>{});
        // A refused link leaves the card on the page it had. The anchor has to be the last case:
        // once it is loaded, the card's request carries its address and the earlier expectation
        // would no longer hold.
        EXPECT_EQ(card->webView->request()->URL, c.loads ? c.href : server.url("/view/search"));
    }
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
    // The anchor was measured again; with the callbacks gone the page hears of it directly.
    EXPECT_FALSE(page->webLayouts.empty());
    // Still the two calls of the first load: the anchor's finish did not reach the callback again.
    EXPECT_EQ(loaded, 2);
}

TEST_F(WebResultsCard, AddressHoldingTheResultPageIsNotIt) {
    load("/view/search");
    // The foreign address carries the result page's address in its query. A check that only
    // searched for that text would take it for the result page and load it in the card.
    NSURLRequest request("http://127.0.0.2:1/?u=" + server.url("/view/search"));
    // Equal addresses mark this as a navigation of the main frame, not of a frame inside the page.
    request.mainDocumentURL = request.URL;
    // The delegate method is called directly, so the decision is tested without a load from the
    // foreign address.
    EXPECT_FALSE(card->webViewShouldStartLoadWithRequestNavigationType(card->webView.get(), request,
                                                                       UIWebViewNavigationType::LinkClicked));
    EXPECT_EQ(page->urls, std::vector<std::string>{request.URL});
}

// The landing page has another path than the one the card was given. After the first finish such
// an address goes to the page; before it, the redirect has to stay in the card.
TEST_F(WebResultsCard, RedirectBeforeTheFirstFinishIsFollowed) {
    load("/moved");
    EXPECT_EQ(card->webView->request()->URL, server.url("/landing"));
    EXPECT_DOUBLE_EQ(card->frame().size.height, 300 + 37);
    EXPECT_TRUE(page->urls.empty());
    EXPECT_EQ(failed, 0);
    // A lower bound only: the two calls of an ordinary finish must come, and further ones are
    // allowed here.
    EXPECT_GE(loaded, 2);
}

TEST_F(WebResultsCard, FailedLoadCallsTheFailureCallback) {
    load("/missing");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(loaded, 0);
    // The failure goes to the callback alone, and no layout is reported to the page.
    EXPECT_TRUE(page->webLayouts.empty());
    EXPECT_TRUE(card->bFinish);
    EXPECT_TRUE(card->infoView);  // the footer is built at the first end, failed or not
    EXPECT_TRUE(card->indicator->isHidden());
}

// ---------------------------------------------------------------- share web screen

TEST_F(CardTest, ShareWebScreen) {
    struct Case {
        const char* title;
        int64_t mode;
        bool collectHidden;
    };
    // Mode and collect button are separate results of the title: the first two titles both hide
    // the button, but only the first also changes the mode. The third is the ordinary case.
    for (const Case c : {Case{"世界之最", 4, true}, Case{"悠维专题", 0, true}, Case{"专题", 0, false}}) {
        SCOPED_TRACE(c.title);
        auto screen = std::make_shared<YVShareWebViewController>("珠穆朗玛峰");
        // Address and title are set before the push, and the panel is expected to carry both on.
        screen->url = server.url("/record");
        screen->setTitle(c.title);
        push(screen);
        EXPECT_TRUE(screen->closeBtn()->isHidden());
        EXPECT_FALSE(screen->closeBtn()->isEnabled());
        ASSERT_TRUE(screen->shareButton);
        EXPECT_EQ(screen->shareButton->superview(), screen->navigationBar());
        EXPECT_EQ(screen->shareButton->frame(), CGRectMake(282, 20, 40, 40));
        // Twice, the first panel dismissed in between: a fresh panel with the same values.
        for (int tap = 0; tap < 2; ++tap) {
            screen->shareButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
            // Gives the panel time to come in before the screen's children are inspected, as the
            // wait after hideShare does for its leaving.
            testenv::settle(0.5);
            // In the second round this also shows that the dismissed panel is gone from the
            // children.
            ASSERT_EQ(screen->childViewControllers().size(), 1u);
            auto panel = std::dynamic_pointer_cast<YVShareViewController>(screen->childViewControllers().back());
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->shareUrl, server.url("/record"));
            EXPECT_EQ(panel->titleStr, c.title);
            EXPECT_EQ(panel->descriptionStr, "珠穆朗玛峰");
            // This title takes the description's text, not the screen's title.
            EXPECT_EQ(panel->weixinFCTitle, "珠穆朗玛峰");
            EXPECT_EQ(panel->shareMode, c.mode);
            EXPECT_EQ(panel->collectButton->isHidden(), c.collectHidden);
            panel->hideShare();
            testenv::settle(0.5);
        }
        nav->popToRootViewControllerAnimated(false);
    }
}

}  // namespace
