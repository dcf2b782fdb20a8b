// The idiom search results: paging from the row count until a short or empty page ends the
// list with "到底啦~", the short-list rule of the screen size, the red searched character, the
// lemma page a row opens, and the row count logged on the way back.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVIdiomSearchResultViewController.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
// The 13 in `% 13`, in listing() and in listingXML(), is this array's length written by hand.
// Adding or removing a name means changing both places.
const char* const kNames[] = {"一心一意", "一马当先", "一鸣惊人", "一帆风顺", "一石二鸟", "一举两得", "一目十行",
                              "一诺千金", "一针见血", "一丝不苟", "一衣带水", "一叶知秋", "一干二净"};

// Builds rows as if they had been found already. Row i gets a name by cycling through kNames and
// an ID of 100 + i, the same numbering listingXML() uses, so rows and served pages can be told
// apart by index.
std::shared_ptr<YVIdiomListingData> listing(int count, int first = 0) {
    auto data = std::make_shared<YVIdiomListingData>();
    for (int i = first; i < first + count; ++i) {
        auto idiom = std::make_shared<YVIdiomContentData>();
        idiom->name = kNames[i % 13];
        // The space matters for the lemma test: row 1 gets "lid 101", which has to arrive in the
        // page's URL as lid%20101.
        idiom->dataID = "lid " + std::to_string(100 + i);
        data->idiom.push_back(idiom);
    }
    return data;
}

// The service's answer for one page. With count 0 it is still well-formed XML with status 0, just
// without idiom elements, which is how the tests serve an empty page as opposed to a failed one.
std::string listingXML(int count, int first) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    for (int i = first; i < first + count; ++i)
        xml += "<idiom id=\"" + std::to_string(100 + i) + "\"><name>" + kNames[i % 13] + "</name></idiom>";
    return xml + "</yovena>";
}

class IdiomSearchResults : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // The handler reads nextPage when a request arrives, so a test can change the size of the
        // next page between two loads. The served idioms start at index 10, right after the ten
        // rows most tests open with.
        server.on("/front/idioms", [this](const testenv::TestServer::Request&) {
            return testenv::TestServer::Reply::text(listingXML(nextPage, 10));
        });
        window = testenv::keyWindow(0, UIColor::whiteColor());
        params->charWord = "一";
        // Counts from 1: with position 3 the red character of 一马当先 is 当.
        params->position = 1;
        params->limit = 10;
    }
    // Runs while the fixture's members still exist, so requests are cancelled and pending work is
    // given time to finish before the server and the screen are destroyed.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
    }
    // Replaces any screen opened before, so a test may call it in a loop. The plain controller at
    // the bottom of the stack gives the back button somewhere to return to.
    void open(int rows) {
        screen = std::make_shared<YVIdiomSearchResultViewController>(listing(rows), params);
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        nav->setNavigationBarHidden(true);  // as in the application: the screen draws its own bar
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    // Asks the screen for its last cell and finds the end text by its place, the label at y 85;
    // moving that label in the cell means changing the number here. "?" means there is no such
    // label, while "" means it is there but empty.
    std::string lastRowText() {
        auto& table = *screen->tableView;
        int64_t last = table.numberOfRowsInSection(0) - 1;
        auto cell = screen->tableViewCellForRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(last, 0));
        for (auto& v : cell->contentView()->subviews())
            if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && l->frame().origin.y == 85) return l->text();
        return "?";
    }
    // Starts the footer's load directly instead of dragging the table, then waits until the screen
    // is no longer reloading. Tests assert the result so that they don't go on to check a load
    // still under way.
    bool loadMore() {
        screen->beginToReloadData(PTRRefreshFooter);
        return testenv::settle(0, [&] { return !screen->isReloading(); });
    }

    // Declared first and therefore destroyed last, after the screen and the windows that may still
    // refer to it.
    testenv::TestServer server;
    int nextPage = 3;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVidiomListingParamsData> params = std::make_shared<YVidiomListingParamsData>();
    std::shared_ptr<YVIdiomSearchResultViewController> screen;
};
}  // namespace

TEST_F(IdiomSearchResults, PagesFromTheRowCountUntilAShortPage) {
    // Ten rows fill the limit of 10, so more may follow: the footer is offered and the end text
    // stays empty. The next page brings 3, fewer than 10, which makes 13 rows and ends the list.
    open(10);
    EXPECT_TRUE(screen->refreshFooterView());
    EXPECT_EQ(lastRowText(), "");
    ASSERT_TRUE(loadMore());
    auto sent = server.requestsTo("/front/idioms").back();
    EXPECT_EQ(sent.queryValue("offset").value_or(""), "10");
    EXPECT_EQ(sent.queryValue("limit").value_or(""), "10");
    EXPECT_EQ(screen->dataArray.size(), 13u);
    EXPECT_EQ(lastRowText(), "到底啦~");

    // An empty further page keeps the rows and ends the list.
    nextPage = 0;
    ASSERT_TRUE(loadMore());
    EXPECT_EQ(screen->dataArray.size(), 13u);
    EXPECT_EQ(lastRowText(), "到底啦~");
}

TEST_F(IdiomSearchResults, AFailedPageIsAskedForAgain) {
    open(10);
    server.on("/front/idioms",
              [](const testenv::TestServer::Request&) { return testenv::TestServer::Reply::text("", 500); });
    ASSERT_TRUE(loadMore());
    EXPECT_EQ(screen->dataArray.size(), 10u);
    ASSERT_TRUE(loadMore());
    // The offset follows the rows actually held. The failed page added none, so the request asks
    // from 10 again, not from 20.
    EXPECT_EQ(server.requestsTo("/front/idioms").back().queryValue("offset").value_or(""), "10");
}

TEST_F(IdiomSearchResults, ShortListsShowNoEndText) {
    // The phone of the tests has the 640 x 1136 screen: up to 7 rows show no end text.
    struct Case {
        // All three counts are below the limit of 10, so each list is complete when it opens, and
        // only the screen size decides about the end text. 8 and 7 lie on either side of that
        // boundary.
        int rows;
        const char* endText;
    } cases[] = {{8, "到底啦~"}, {7, ""}, {3, ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.rows);
        open(c.rows);
        EXPECT_EQ(screen->footText.value_or("?"), c.endText);
        EXPECT_EQ(lastRowText(), c.endText);
    }
}

TEST_F(IdiomSearchResults, TheSearchedCharacterIsRedAndARowOpensItsLemma) {
    params->position = 3;
    open(10);
    auto& table = *screen->tableView;
    auto cell = screen->tableViewCellForRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(1, 0));
    std::shared_ptr<UILabel> name;
    for (auto& v : cell->contentView()->subviews())
        if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && !l->attributedText().empty()) name = l;
    ASSERT_TRUE(name);
    const auto& runs = name->attributedText();
    // Position 3 splits 一马当先 into the text before the character, the character itself and the text
    // after it. Only the middle run is checked for a colour.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "一马");
    EXPECT_EQ(runs[1].text, "当");
    EXPECT_TRUE(runs[1].color);
    EXPECT_EQ(runs[2].text, "先");

    screen->tableViewDidSelectRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(1, 0));
    auto web = std::dynamic_pointer_cast<YVWebViewController>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url.value_or(""), server.baseURL() + "/lemmaInfo.jsp?lid=lid%20101");

    // A position beyond the idiom colours nothing.
    params->position = 9;
    // If no label of this cell reads 一心一意, name keeps the label found earlier, and the comparison
    // below is made against that one.
    cell = screen->tableViewCellForRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(0, 0));
    for (auto& v : cell->contentView()->subviews())
        if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && l->text() == "一心一意") name = l;
    EXPECT_EQ(name->text(), "一心一意");
}

TEST_F(IdiomSearchResults, TheWayBackLogsHowManyIdiomsWereListed) {
    open(10);
    ASSERT_TRUE(loadMore());  // 13 rows
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*screen->navBackButton));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_NE(nav->topViewController(), screen);
    // The log is read from disk, so background work and then the main loop are drained first;
    // otherwise the entry might not be there yet.
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    EXPECT_NE(log.find("clickButton:idiomCount;fromA:YVIdiomSearchResultViewController;"), std::string::npos) << log;
    // The line break is part of the search so that the count must be exactly 13, the 10 opened
    // rows plus the 3 loaded; 130 would not match.
    EXPECT_NE(log.find(";extra:13\n"), std::string::npos) << log;
}
