// The daily magazine's article pager against article pages on the loopback test server: which
// pages load for the article opened and after each swipe (finished pages never load again, no
// page is unloaded), the index kept within the articles, the end labels, the share of the
// article on screen, and the per-article page views of today's issue.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVDailyWebView.h"
#include "Yovenaiphone/games/YVDailyWebViewController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/WebViewFailure.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using testenv::TestServer;

class DailyPager : public ::testing::Test {
protected:
    void SetUp() override {
        UIApplication::resetForTesting();
        YVStatisticsManager::resetForTesting();
        for (int i = 0; i < 5; ++i)
            server.on("/a" + std::to_string(i),
                      TestServer::Reply::text("<html><body><p>文章" + std::to_string(i) + "</p></body></html>")
                          .header("Content-Type", "text/html; charset=utf-8"));
        window = testenv::keyWindow();
    }
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
    }
    // Each issue's links are new to the URL cache, so each first load reaches the server.
    nlohmann::json issue(int articles, const std::string& label, int titles = -1) {
        nlohmann::json uri = nlohmann::json::array(), title = nlohmann::json::array();
        const std::string round = std::to_string(++issues);
        for (int i = 0; i < articles; ++i) uri.push_back(server.url("/a" + std::to_string(i) + "?issue=" + round));
        for (int i = 0; i < (titles < 0 ? articles : titles); ++i) title.push_back("标题" + std::to_string(i));
        return {{"uri", uri}, {"title", title}, {"time", nlohmann::json::array({label})}};
    }
    // Opens the pager on the issue at the article, as the list does, and waits for the pages
    // it loads.
    void open(const nlohmann::json& issue, int64_t index) {
        pager = std::make_shared<YVDailyWebViewController>();
        pager->setHidesBottomBarWhenPushed(true);
        pager->setDictionary(issue);
        pager->setIndex(index);
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(pager, false);
        window->layoutIfNeeded();
        settleLoads();
    }
    // Every load started has finished.
    void settleLoads() {
        testenv::settle(0, [&] {
            for (auto& page : pager->webViewArr())
                if (page->webView->isLoading()) return false;
            return true;
        });
        yv::RunLoop::main().runUntilIdle();
    }
    // How many times each article was asked for.
    std::vector<size_t> loads() const {
        std::vector<size_t> out;
        for (int i = 0; i < 4; ++i) out.push_back(server.requestCountTo("/a" + std::to_string(i)));
        return out;
    }
    void swipeTo(double x) {
        pager->scrollView()->setContentOffset(CGPointMake(x, 0));
        pager->scrollViewDidEndDecelerating(pager->scrollView().get());
        settleLoads();
    }
    std::vector<std::string> pagesLogged() const {
        const std::string log =
            yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
        std::vector<std::string> out;
        for (size_t pos = log.find("page:"); pos != std::string::npos; pos = log.find("page:", pos + 1))
            out.push_back(log.substr(pos + 5, log.find(';', pos) - pos - 5));
        return out;
    }

    TestServer server;
    int issues = 0;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVDailyWebViewController> pager;
};
}  // namespace

TEST_F(DailyPager, LoadsThePageOnScreenAndItsNeighbours) {
    struct Case {
        int articles;
        int64_t index;
        int32_t shown;  // the index kept within the articles
        std::vector<size_t> loads;
    };
    const Case cases[] = {
        {4, 1, 1, {1, 1, 1, 0}}, {4, 0, 0, {1, 1, 0, 0}},  {4, 3, 3, {0, 0, 1, 1}}, {1, 0, 0, {1, 0, 0, 0}},
        {4, 9, 3, {0, 0, 1, 1}}, {4, -2, 0, {1, 1, 0, 0}}, {0, 0, 0, {0, 0, 0, 0}}, {3, 2, 2, {0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.articles) + " articles, opened at " + std::to_string(c.index));
        server.clearRequests();
        open(issue(c.articles, "第1期"), c.index);
        EXPECT_EQ(pager->index(), c.shown);
        EXPECT_EQ(loads(), c.loads);
        EXPECT_EQ(pager->webViewArr().size(), static_cast<size_t>(c.articles));
        const double W = pager->view()->bounds().size.width;
        EXPECT_EQ(pager->scrollView()->contentOffset().x, W * c.shown);
        EXPECT_EQ(pager->scrollView()->contentSize().width, W * c.articles);
        for (int i = 0; i < c.articles; ++i)
            EXPECT_EQ(pager->webViewArr()[i]->frame(), CGRectMake(W * i, 0, W, 568 - 65));
    }
}

TEST_F(DailyPager, SwipesLoadNewNeighboursOnlyAndNeverReloadAFinishedPage) {
    const auto fourArticles = issue(4, "第1期");
    open(fourArticles, 1);
    ASSERT_EQ(loads(), (std::vector<size_t>{1, 1, 1, 0}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pager->webViewArr()[i]->finishLoading());
    const double w = pager->scrollView()->frame().size.width;
    struct Swipe {
        double x;
        int32_t index;
        std::vector<size_t> loads;
    };
    const Swipe swipes[] = {
        {w * 2, 2, {1, 1, 1, 1}},          // on to article 3: article 4 starts
        {w * 2 - w / 2, 2, {1, 1, 1, 1}},  // a half page rounds up: still article 3
        {w / 2 - 1, 0, {1, 1, 1, 1}},      // just short of a half page back rounds to article 1
        {w * 3, 3, {1, 1, 1, 1}},
    };
    for (const auto& s : swipes) {
        SCOPED_TRACE(s.x);
        swipeTo(s.x);
        EXPECT_EQ(pager->index(), s.index);
        EXPECT_EQ(loads(), s.loads);
    }
    // A page that failed is asked for again when it becomes a neighbour once more.
    server.on("/a1", TestServer::Reply::text("gone", 404));
    open(issue(4, "第2期"), 3);
    server.clearRequests();
    swipeTo(w * 2);
    EXPECT_EQ(loads(), (std::vector<size_t>{0, 1, 0, 0}));
    EXPECT_FALSE(pager->webViewArr()[1]->finishLoading());
    EXPECT_EQ(pager->webViewArr()[1]->chromeBar->progress(), 0);
    // It says so over the empty page, not that the network failed.
    auto failed = pager->webViewArr()[1]->failureLabel();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->isHidden());
    EXPECT_EQ(failed->text(), yv::kWebPageRefusedText);
    swipeTo(w * 3);
    swipeTo(w * 2);
    EXPECT_EQ(loads(), (std::vector<size_t>{0, 2, 0, 0}));
    EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
}

TEST_F(DailyPager, OnlyWebAddressesLoad) {
    auto i = issue(2, "第1期");
    i["uri"][1] = "tel://10086";
    open(i, 0);
    EXPECT_EQ(loads(), (std::vector<size_t>{1, 0, 0, 0}));
    EXPECT_FALSE(pager->webViewArr()[1]->finishLoading());
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
}

TEST_F(DailyPager, EndLabelsShareAndBar) {
    const auto threeArticles = issue(3, "第7期", 2);
    open(threeArticles, 2);
    EXPECT_EQ(pager->date(), "第7期");
    EXPECT_EQ(pager->endLabel()->text(), "第7期\n到底了");
    EXPECT_EQ(pager->endLabel()->center(), CGPointMake(320 - 30, 568 / 2.0));
    EXPECT_EQ(pager->headLabel()->text(), "第7期\n到头了");
    EXPECT_EQ(pager->headLabel()->center(), CGPointMake(30, 568 / 2.0));
    EXPECT_EQ(pager->scrollView()->frame(), CGRectMake(0, 65, 320, 568 - 65));
    EXPECT_EQ(pager->shareBtn()->frame(), CGRectMake(282, 20, 40, 40));
    EXPECT_EQ(pager->shareBtn()->superview(), pager->navigationBar());

    // The third article has no title: its share goes without a description.
    pager->shareBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(pager->childViewControllers().size(), 1u);
    auto panel = std::dynamic_pointer_cast<YVShareViewController>(pager->childViewControllers()[0]);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->shareMode, 1);
    EXPECT_EQ(panel->shareUrl, threeArticles["uri"][2].get<std::string>());
    EXPECT_EQ(panel->titleStr, "悠维日刊");
    EXPECT_EQ(panel->descriptionStr, "");
    EXPECT_EQ(panel->weixinFCTitle, "");
    EXPECT_EQ(panel->view()->superview(), pager->view());

    // Back pops the pager; the notification of the shared acrostic page pops to the root.
    auto second = std::make_shared<YVDailyWebViewController>();
    second->setDictionary(issue(1, "第8期"));
    nav->pushViewController(second, false);
    NSNotificationCenter::defaultCenter().postNotificationName(YVDailyWebViewController::kBackToRootNotification);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(DailyPager, TodaysIssueReportsEachArticleItShows) {
    const std::string today = YVDateFormatter::dailyStringFromDate(NSDateNow());
    struct Case {
        std::string label;
        int articles;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {today, 4, {"PageDailyDetail2", "PageDailyDetail", "PageDailyDetail3", "PageDailyDetail2"}},
        {"第9期", 4, {"PageDailyDetail"}},
        {today, 1, {"PageDailyDetail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + " with " + std::to_string(c.articles));
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        open(issue(c.articles, c.label), 1);
        const double w = pager->scrollView()->frame().size.width;
        swipeTo(w * 1);  // a swipe that ends on the same page
        swipeTo(w * 2);
        swipeTo(w * 1);
        yv::waitForBackgroundWork();
        EXPECT_EQ(pagesLogged(), c.pages);
    }
}
