// The similar-questions list: paging against a loopback search service (first page, next, short
// last page, failures that give the page back, the 500 cap), the height cache, and taps.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/robot/YVRecommendViewController.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using robottest::ScreenTest;

// The service's answers follow the members below: the handler reads them at each request, so a
// test changes the service by assigning a member before it starts the next load.
class SimilarList : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        server.on(front("search4say"), [this](const testenv::TestServer::Request& r) {
            // A missing offset or limit counts as 0. With a limit of 0 the loop below adds no
            // question, so a request that forgot its limit shows up as an empty page.
            const int offset = std::stoi(r.queryValue("offset").value_or("0"));
            const int limit = std::stoi(r.queryValue("limit").value_or("0"));
            // Every request fails while the mode holds.
            if (failNext == 1) return testenv::TestServer::Reply::text("busy", 503);
            // The refusal arrives as a normally delivered reply whose status is not 0, so it takes
            // another path through the list than mode 1, which answers 503 with plain text. Its
            // message is what the toast check looks for.
            if (failNext == 2) {
                return testenv::TestServer::Reply::text(
                    "<yovena><result><status>7</status><message>稍后再试</message></result></yovena>");
            }
            std::string body = "<yovena><result><status>0</status></result>";
            // The page is cut at total: with 45 questions, offset 40 and limit 20 the loop runs
            // from 40 to 44 and gives five. At offset 40 of 40 it gives none, but the status is
            // still 0, so an empty page is a success.
            for (int i = offset; i < std::min(total, offset + limit); ++i) body += questionXML(i);
            return testenv::TestServer::Reply::text(body + "</yovena>");
        });
    }
    std::string questionXML(int i) const {
        const std::string id = std::to_string(1000 + i);
        // Odd questions get an answer long enough to be clipped. Even ones get a short answer that
        // ends in generation, so that a test can change their text, and with it their height,
        // between two loads.
        std::string answer = i % 2 ? std::string(60, 'x') : "短回答" + generation;
        // Question 3 has neither an answer nor a goodAnswer element, for the row height without
        // answer text. Among the others only question 0 is marked as a good answer.
        if (i == 3) return "<question id=\"" + id + "\"><title>问题" + id + "</title></question>";
        return "<question id=\"" + id + "\"><title>问题" + id + "</title><goodAnswer>" + (i == 0 ? "true" : "false") +
               "</goodAnswer><answer id=\"a" + id + "\"><content>" + answer + "</content></answer></question>";
    }
    // Query, rid and total are set before the push, so that the first request already finds them.
    // The list comes back with its first page answered and laid out.
    std::shared_ptr<YVRecommendViewController> open(int count, std::optional<std::string> rid = std::nullopt) {
        total = count;
        auto list = std::make_shared<YVRecommendViewController>();
        list->setQueryString("西湖");
        list->setRid(rid);
        push(list);
        load(*list);
        return list;
    }
    // Until the list's request is answered and shown.
    void load(YVRecommendViewController& list) {
        testenv::settle(0, [&] { return !list.isReloading(); });
        // Row frames and the footer's place are read right after a load, so the layout must not be
        // left pending.
        window->layoutIfNeeded();
    }
    // If the list refuses the pull and stops loading at once, the wait in load ends immediately.
    void pullUp(YVRecommendViewController& list) {
        list.beginToReloadData(PTRRefreshFooter);
        load(list);
    }
    // A footer view that exists but is attached to nothing counts as not shown.
    static bool footer(const YVRecommendViewController& list) {
        auto f = list.refreshFooterView();
        return f && f->superview();
    }
    std::vector<std::string> offsetsAsked() const {
        std::vector<std::string> out;
        // A request without an offset is listed as a dash, which matches no expected number and so
        // fails the comparison.
        for (auto& r : server.requestsTo(front("search4say"))) out.push_back(r.queryValue("offset").value_or("-"));
        return out;
    }
    bool toastShows(const std::string& text) { return window->recursiveDescription().find(text) != std::string::npos; }

    int total = 0;
    std::atomic<int> failNext = 0;  // 1: the connection closes; 2: a refusing status
    std::string generation;
};

TEST_F(SimilarList, PagingTable) {
    struct Step {
        const char* action;  // "pull-up", "refresh", "fail", "refuse"
        size_t rows;
        bool footer;
        // The cursor's offset after the step, which is not always the offset that was asked: a
        // failed pull from 0 asks 20 and leaves the cursor at 0.
        int64_t offset;
    };
    struct Case {
        const char* name;
        int total;
        bool firstFooter;
        std::vector<Step> steps;
    };
    // In the failure case the cursor falls back each time, so the next pull asks for the same page
    // again: the offsets sent are 0, 20, 20, 40, 40. In the last case 40 rows are two full pages,
    // so the footer stays until the request at 40 brings nothing; the cursor then goes back to 20.
    const std::vector<Case> cases = {
        {"one short page", 7, false, {}},
        {"empty", 0, false, {}},
        {"full pages then a short one",
         45,
         true,
         {{"pull-up", 40, true, 20}, {"pull-up", 45, false, 40}, {"refresh", 20, true, 0}}},
        {"a failure gives the page back",
         45,
         true,
         {{"fail", 20, true, 0}, {"pull-up", 40, true, 20}, {"refuse", 40, true, 20}, {"pull-up", 45, false, 40}}},
        {"an empty page ends the list", 40, true, {{"pull-up", 40, true, 20}, {"pull-up", 40, false, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests of the case before would otherwise be counted in offsetsAsked at the end of
        // this one.
        server.clearRequests();
        auto list = open(c.total);
        EXPECT_EQ(list->tableView->numberOfRowsInSection(0), std::min(c.total, 20));
        EXPECT_EQ(footer(*list), c.firstFooter);
        std::vector<std::string> asked = {"0"};
        for (const auto& s : c.steps) {
            SCOPED_TRACE(s.action);
            const std::string action = s.action;
            if (action == "refresh") {
                list->beginToReloadData(PTRRefreshHeader);
                load(*list);
                asked.push_back("0");
            } else {
                failNext = action == "fail" ? 1 : action == "refuse" ? 2 : 0;
                // Taken before the pull, because the pull moves the cursor. The step is one page
                // of 20.
                asked.push_back(std::to_string(list->pageCursor.offset() + 20));
                pullUp(*list);
                // Reset only after the load has ended, so the failure covers exactly this pull.
                failNext = 0;
            }
            EXPECT_EQ(list->listArray.size(), s.rows);
            EXPECT_EQ(list->tableView->numberOfRowsInSection(0), static_cast<int64_t>(s.rows));
            EXPECT_EQ(footer(*list), s.footer);
            EXPECT_EQ(list->pageCursor.offset(), s.offset);
            if (action == "refuse") {
                EXPECT_TRUE(toastShows("稍后再试"));
            }
        }
        EXPECT_EQ(offsetsAsked(), asked);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SimilarList, FiveHundredAtMostAndARefusedPullUpEndsLoading) {
    auto list = open(600);
    // The first page and 24 pull-ups of 20 rows make 500, although the service has 600 to give.
    for (int page = 1; page < 25; ++page) pullUp(*list);
    EXPECT_EQ(list->listArray.size(), 500u);
    // Here the cursor stands at the row count. In the paging table it stays at the offset of the
    // last page that had rows, such as 40 for 45 rows.
    EXPECT_EQ(list->pageCursor.offset(), 500);
    EXPECT_FALSE(footer(*list));
    // Pulled anyway: nothing is asked and the loading state ends at once.
    const size_t asked = server.requestsTo(front("search4say")).size();
    list->beginToReloadData(PTRRefreshFooter);
    // Checked without settling: the loading state has to end within the call itself.
    EXPECT_FALSE(list->isReloading());
    EXPECT_EQ(server.requestsTo(front("search4say")).size(), asked);
    EXPECT_EQ(list->pageCursor.offset(), 500);
}

TEST_F(SimilarList, HeightsAreCachedUntilARefreshReplacesTheRows) {
    auto list = open(20);
    // Text width and style repeat what the cell uses for the answer. If the cell's margins, font
    // or line spacing change, these values must change with it, or the expected heights no longer
    // fit.
    const double width = list->view()->bounds().size.width - 30;
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(16);
    style.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    style.lineSpacing = 4;
    auto measured = [&](const std::string& text) {
        // The height limit is far above any answer here, so only the width shapes the result.
        return yv::TextLayout::boundingSize(text, style, {width, 100000}).height;
    };
    auto height = [&](int64_t row) { return list->tableView->rectForRowAtIndexPath({0, row}).size.height; };
    // The 91 is the part of a row that does not depend on the answer, as row 3 shows, which has no
    // answer and is exactly that high.
    EXPECT_DOUBLE_EQ(height(0), measured("短回答") + 91);
    EXPECT_DOUBLE_EQ(height(1), measured(std::string(45, 'x') + "…") + 91);  // clipped to 46
    EXPECT_DOUBLE_EQ(height(3), 91);                                         // no answer
    // One cached height for each of the 20 rows, not just for the three read above.
    EXPECT_EQ(list->cellDic.size(), 20u);
    // A refresh brings other answers at the same positions: their heights are measured again.
    generation = std::string(80, 'y');
    list->beginToReloadData(PTRRefreshHeader);
    load(*list);
    // The new answer is three Chinese characters and 80 letters, of which 39 letters stay. With
    // each Chinese character counted as two, 6 + 39 gives the same 45 that row 1 keeps before its
    // ellipsis.
    EXPECT_DOUBLE_EQ(height(0), measured("短回答" + std::string(39, 'y') + "…") + 91);
    // Guards the line above: the new text must really be taller, or a stale cached height could
    // pass as well.
    EXPECT_GT(height(0), measured("短回答") + 91);
}

TEST_F(SimilarList, TapsReportOpenAndSkipRecordsWithoutId) {
    struct Case {
        std::optional<std::string> rid;
        const char* sentRid;
    };
    // A list without a rid still sends the field, with an empty value.
    for (const auto& c : {Case{std::string("rid-3"), "rid-3"}, Case{std::nullopt, ""}}) {
        SCOPED_TRACE(c.sentRid);
        server.clearRequests();
        auto list = open(5, c.rid);
        // The robot's own answer: the report, then its detail screen.
        list->tableViewDidSelectRowAtIndexPath(list->tableView.get(), {0, 0});
        EXPECT_TRUE(std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(nav->topViewController()));
        nav->popViewControllerAnimated(false);
        // Another question: only its detail screen.
        list->tableViewDidSelectRowAtIndexPath(list->tableView.get(), {0, 2});
        EXPECT_TRUE(std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(nav->topViewController()));
        nav->popViewControllerAnimated(false);
        // A question without an id: nothing.
        list->listArray[4]->dataID.reset();
        // Marked as a good answer so that the missing id alone has to stop both the report and the
        // detail screen.
        list->listArray[4]->goodAnswer = true;
        list->tableViewDidSelectRowAtIndexPath(list->tableView.get(), {0, 4});
        EXPECT_EQ(nav->topViewController(), list);
        waitForRequests("report", 1);
        const auto sent = server.requestsTo(front("report"));
        // Exactly one report, from row 0 with id 1000: the taps on rows 2 and 4 added none.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].query, (testenv::TestServer::Fields{
                                     {"type", "say"}, {"subtype", "autoAnswer"}, {"id", "1000"}, {"rid", c.sentRid}}));
        // An answerer opens the user's page; no id opens nothing.
        list->avatarBtnClick(std::nullopt);
        EXPECT_EQ(nav->topViewController(), list);
        list->avatarBtnClick(std::string("u1"));
        EXPECT_TRUE(std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController()));
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SimilarList, BarAndBack) {
    auto list = open(1);
    EXPECT_FALSE(list->searchButton);
    EXPECT_TRUE(list->navigationBarShouldPopItem(nullptr, nullptr));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    auto fromAsk = std::make_shared<YVRecommendViewController>();
    // Set before the push, since the search button checked below depends on it.
    fromAsk->setFromAskSuccess(true);
    // A screen in between makes the stack three deep. Popping one screen would leave two, so the
    // single controller expected at the end shows that back goes to the root.
    push(std::make_shared<UIViewController>());
    push(fromAsk);
    load(*fromAsk);
    ASSERT_TRUE(fromAsk->searchButton);
    EXPECT_DOUBLE_EQ(fromAsk->searchButton->frame().origin.x, 275);
    fromAsk->navigationBarShouldPopItem(nullptr, nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
