// The answer tab's question list inside its container: the first request by login state, the
// recommended and category modes with their paging, the placeholder row, filter choices, late
// answers of replaced requests, row taps, the count of a question answered from it, the user card
// with today's rank, the guide and the container's user pages and filter.
#include <nlohmann/json.hpp>

#include "Yovenaiphone/answertab/YVDadaBasicViewController.h"
#include "Yovenaiphone/answertab/YVDadaFilterViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuesetionContentCell.h"
#include "Yovenaiphone/answertab/YVNewDadaViewController.h"
#include "Yovenaiphone/answertab/YVPersonInfoView.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"
#include "tests/support/DumpGolden.h"

using namespace answertabtest;
using Reply = testenv::TestServer::Reply;
using Request = testenv::TestServer::Request;

namespace {

// Opens the answer tab's container on a navigation stack in the test window, with a test server in
// place of the service, and drives it by touches, notifications and direct calls to the list. The
// fixture's constructor registers the usual answers, and a test replaces a route by registering
// its path again. Login state, routes and the guide flag must be set before open(), because
// opening sends the first requests. After that the tests wait with settle() and compare the rows
// and views, the list's paging state and the requests the server received.
std::string rankXML(const std::string& todayCount, const std::string& rank) {
    return answerXML(
        "<user id=\"2002\"><rank>1</rank><todayAnswerCnt>9</todayAnswerCnt><level>7</level>"
        "<nickname>答主</nickname><myself>false</myself></user>"
        "<user id=\"1001\"><rank>" +
        rank + "</rank><todayAnswerCnt>" + todayCount +
        "</todayAnswerCnt><level>3</level><nickname>小悠</nickname><myself>true</myself></user>");
}

// Unless a test changes the numbers, the service has 25 category questions in pages of 10, and six
// recommended ones in a single answer.
class AnswerTabList : public AnswertabTest {
protected:
    int categoryTotal = 25;        // questions the category list has
    int categoryPageSize = 10;     // questions per page the service sends
    bool repeatFirstPage = false;  // every page is the first one again
    std::shared_ptr<YVDadaBasicViewController> container;
    std::shared_ptr<UINavigationController> nav;
    // Owned by the container; open() makes a new container and must set this again, since the old
    // pointer may then dangle.
    YVNewDadaViewController* list = nullptr;

    AnswerTabList() {
        // The guide would cover the window and take the touches, so it counts as shown already;
        // the guide tests set the flag back to false before open().
        NSUserDefaults::standardUserDefaults().setBool(true, YVNewDadaViewController::kGuideShownKey);
        // The handler reads the fixture's fields at each request, so a test may change them after
        // this registration. A request for offset 10 means the second page: with pages of 150 it
        // starts at question 10 / 10 * 150 = 150.
        server.on("/front/catquestions", [this](const Request& r) {
            // Pages are counted in steps of 10, whatever their size.
            const int offset =
                repeatFirstPage ? 0 : std::stoi(r.queryValue("offset").value_or("0")) / 10 * categoryPageSize;
            // Past the end the difference is negative and is raised to zero. With 25 questions,
            // offset 20 gives 5 and offset 30 gives max(0, -5) = 0, an empty page.
            const int count = std::max(0, std::min(categoryPageSize, categoryTotal - offset));
            return Reply::text(answerXML(questionsXML(offset, count)));
        });
        server.on("/front/recquestions", Reply::text(answerXML(questionsXML(0, 6, "r"))));
        server.on("/front/rankoftoday", Reply::text(rankXML("4", "12")));
        server.on("/front/categories", Reply::text(answerXML(categoriesXML())));
    }
    // The new container replaces the root controller of an earlier call, so a test can open the
    // tab once per case. The wait lets the first answers arrive before rows are read.
    void open() {
        container = std::make_shared<YVDadaBasicViewController>();
        nav = std::make_shared<UINavigationController>(container);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        settle(0.5);
        list = container->dadaController.get();
    }
    int64_t rows() { return list->tableView->numberOfRowsInSection(0); }
    // Tells the footer's state in a word: "none" when it is absent or in no view, "end" when
    // judgeStatic is set, "more" when a further page can be pulled.
    std::string footer() {
        auto f = list->refreshFooterView();
        if (!f || !f->superview()) return "none";
        return f->judgeStatic ? "end" : "more";
    }
    // Asks the list directly instead of dragging it: position 0 refreshes from the top, 1 loads
    // the next page. The short wait is for the answer.
    void pull(int64_t position) {
        list->beginToReloadData(position);
        settle(0.1);
    }
    std::vector<Request> sent(const std::string& path) { return server.requestsTo("/front/" + path); }
    void choose(const nlohmann::json& record) {
        NSNotificationCenter::defaultCenter().postNotificationName("refreshDadaData", nullptr, record);
    }
};

// In the records of these tests kind "2" goes with the category list and "1" with the recommended
// one; the channel is then a category id or a keyword, and is empty for the whole of either.
nlohmann::json record(const std::string& title, const std::string& channel, const std::string& kind) {
    return {{"title", title}, {"channelId", channel}, {"direct", "false"}, {"contentKind", kind}};
}

}  // namespace

TEST_F(AnswerTabList, FirstRequestFollowsTheLoginState) {
    using Fields = testenv::TestServer::Fields;
    struct Case {
        const char* name;
        int64_t loginType;  // 0: signed out
        std::vector<std::string> keywords;
        std::string path, title;
        Fields query;
        bool card;
    } cases[] = {
        {"signed out",
         0,
         {},
         "catquestions",
         "全部问题",
         {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}},
         false},
        {"signed in without keywords", 2, {}, "recquestions", "推荐", {{"uid", "1001"}, {"auto", "true"}}, true},
        // The request list ends at its first absent value (the keyword), as every list of the
        // data layer does.
        {"signed in with keywords", 2, {"摄影"}, "recquestions", "推荐", {{"uid", "1001"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        if (c.loginType)
            signIn(c.loginType, c.keywords);
        else
            signOut();
        open();
        auto requests = sent(c.path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].query, c.query);
        EXPECT_EQ(list->navigationBar->customItem->title(), c.title);
        EXPECT_EQ(list->personInfoView->isHidden(), !c.card);
        EXPECT_EQ(list->extraLoginBtn->isHidden(), c.card);
        EXPECT_EQ(sent("rankoftoday").empty(), !c.card);
        EXPECT_EQ(sent("user").empty(), !c.card) << "the container fetches the user's record afresh";
        // The table reaches down to the tab bar wherever its top lies: on a 568-point screen with
        // a 49-point tab bar, a top of 64 gives a height of 455.
        EXPECT_EQ(list->tableView->frame().size.height, 568 - 49 - list->tableView->frame().origin.y);
    }
}

TEST_F(AnswerTabList, NoRowBeforeTheFirstAnswer_ThenOnePlaceholderRow) {
    categoryTotal = 0;
    server.on("/front/catquestions", [](const Request&) {
        auto r = Reply::text(answerXML(""));
        // The delay leaves time to look at the list before its first answer, which is also why
        // open() with its own wait is not used here.
        r.delay = 0.3;
        return r;
    });
    container = std::make_shared<YVDadaBasicViewController>();
    nav = std::make_shared<UINavigationController>(container);
    window->setRootViewController(nav);
    window->layoutIfNeeded();
    list = container->dadaController.get();
    EXPECT_EQ(rows(), 0);
    settle(0.5);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(list->tableView->rectForRowAtIndexPath(NSIndexPath{0, 0}).size.height, 250);
    auto cell = std::dynamic_pointer_cast<YVPlaceholderCell>(list->tableView->cellForRowAtIndexPath(NSIndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->infoLabel->text(), "暂无相关内容");
    EXPECT_EQ(list->tableView->separatorStyle, UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(footer(), "end");
}

// A failing service is told as a failure, never as an empty list: where the rows would be, the
// failure's text, and no toast (the list's failures show nothing else); a later answer brings the
// rows or the empty list's text, and rows already listed stay through a failure, silently.
TEST_F(AnswerTabList, AFailingServiceShowsTheFailureNotAnEmptyList) {
    // The failures come from three levels: the HTTP status, the connection and the parsing of the
    // body. The list is expected to treat them alike.
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"HTML error page", Reply::text("<html>oops</html>", 500)},
        {"connection closed", Reply::closing()},
        {"not XML", Reply::text("garbage")},
    };
    server.on("/front/rankoftoday", Reply::text("oops", 500));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/catquestions", c.reply);
        open();
        settle(0.5);
        ASSERT_EQ(rows(), 1);
        auto cell =
            std::dynamic_pointer_cast<YVPlaceholderCell>(list->tableView->cellForRowAtIndexPath(NSIndexPath{0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->infoLabel->text(), "加载失败.");
        EXPECT_EQ(toast(), "");
        const auto dump = window->rootViewController()->view()->recursiveDescription();
        EXPECT_EQ(dump.find("暂无相关内容"), std::string::npos) << dump;

        // The service is back: a pull-down brings the rows; a failure then keeps them.
        server.on("/front/catquestions", Reply::text(answerXML(questionsXML(0, 3))));
        pull(PTRRefreshHeader);
        settle(0.5);
        EXPECT_EQ(rows(), 3);
        server.on("/front/catquestions", c.reply);
        pull(PTRRefreshHeader);
        settle(0.5);
        EXPECT_EQ(rows(), 3);
        EXPECT_EQ(toast(), "");
        // An answer without questions is the empty list, not a failure.
        server.on("/front/catquestions", Reply::text(answerXML("")));
        pull(PTRRefreshHeader);
        settle(0.5);
        ASSERT_EQ(rows(), 1);
        cell = std::dynamic_pointer_cast<YVPlaceholderCell>(list->tableView->cellForRowAtIndexPath(NSIndexPath{0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->infoLabel->text(), "暂无相关内容");
    }
}

// The 25 questions come as 10, 10 and 5. The fourth request, offset 30, gets an empty page, and
// that is what turns the footer to "end": the short third page leaves it at "more".
TEST_F(AnswerTabList, CategoryPagingMergesPages_AndAnEmptyNextPageEndsTheListKeepingTheRows) {
    open();
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(footer(), "more");
    EXPECT_EQ(list->tableView->separatorStyle, UITableViewCellSeparatorStyle::SingleLine);
    pull(1);
    EXPECT_EQ(rows(), 20);
    // The reference is the last row held: ten rows run from q0 to q9.
    EXPECT_EQ(sent("catquestions").back().queryValue("refqid"), "q9");
    EXPECT_EQ(sent("catquestions").back().queryValue("offset"), "10");
    pull(1);
    EXPECT_EQ(rows(), 25);
    EXPECT_EQ(footer(), "more");
    pull(1);
    EXPECT_EQ(rows(), 25) << "an empty next page keeps the rows";
    EXPECT_EQ(list->pageCursor.offset(), 20) << "and the offset of the last page received";
    EXPECT_EQ(footer(), "end");

    // A refresh starts again from the top, without a reference question.
    pull(0);
    EXPECT_EQ(sent("catquestions").back().queryValue("refqid"), "");
    EXPECT_EQ(sent("catquestions").back().queryValue("offset"), "0");
    EXPECT_EQ(rows(), 10);
}

// The second page holds q0 to q9 again, which the merge drops as duplicates. The offset still has
// to move, to 10 and then 20, or the list would ask for the same page again and again.
TEST_F(AnswerTabList, CategoryPageOfKnownQuestionsAddsNoRowButMovesOn) {
    repeatFirstPage = true;
    open();
    pull(1);
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(list->pageCursor.offset(), 10);
    EXPECT_EQ(footer(), "more");
    pull(1);
    EXPECT_EQ(sent("catquestions").back().queryValue("offset"), "20");
}

// The limit is applied after a page is merged, and no page is cut: with pages of 150 the list goes
// from 150 to 300 rows and ends there. The offset differs between the cases: it reads 200 when the
// rows come to exactly 200, and 10 when they pass that number.
TEST_F(AnswerTabList, CategoryListEndsAtTwoHundredRows) {
    struct Case {
        int pageSize;
        int64_t rowsAfterTwoPages, offset;
    } cases[] = {{100, 200, 200}, {150, 300, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageSize);
        // Far more questions than the two pages take, so the end can only come from the row limit,
        // not from an empty page.
        categoryTotal = 1000;
        categoryPageSize = c.pageSize;
        open();
        EXPECT_EQ(footer(), "more");
        pull(1);
        EXPECT_EQ(rows(), c.rowsAfterTwoPages);
        EXPECT_EQ(list->pageCursor.offset(), c.offset);
        EXPECT_EQ(footer(), "end");
    }
}

// Recommended questions come in one answer: the footer says "end" at once, and pulling for more
// leaves the six rows as they are.
TEST_F(AnswerTabList, RecommendedModeShowsOnePage) {
    signIn(2, {"摄影"});
    open();
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(footer(), "end");
    pull(1);
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(footer(), "end");
    // Heights come from the question, computed without building the cell.
    EXPECT_EQ(list->tableView->rectForRowAtIndexPath(NSIndexPath{0, 0}).size.height, list->heightArray[0]);

    // An empty answer differs by direction: as a next page in category paging it keeps the rows,
    // but as a refresh it clears them and leaves the placeholder as the one row.
    server.on("/front/recquestions", Reply::text(answerXML("")));
    pull(0);
    EXPECT_EQ(rows(), 1) << "a refresh without questions empties the list";
    EXPECT_TRUE(list->dataArray.empty());
}

TEST_F(AnswerTabList, FilterChoicesSwitchModeAndKey) {
    struct Case {
        const char* name;
        std::vector<std::string> keywords;
        nlohmann::json choice;
        std::string path, title;
        // A value of nullopt requires the parameter to be absent from the request, which is not
        // the same as present and empty, as category is for all questions.
        std::vector<std::pair<std::string, std::optional<std::string>>> params;
    } cases[] = {
        {"a category entry", {"摄影"}, record("手机", "10101", "2"), "catquestions", "手机", {{"category", "10101"}}},
        {"all questions", {"摄影"}, record("全部问题", "", "2"), "catquestions", "全部问题", {{"category", ""}}},
        {"a keyword",
         {"摄影"},
         record("摄影", "摄影", "1"),
         "recquestions",
         "摄影",
         {{"keyword", "摄影"}, {"offset", "0"}, {"limit", "60"}}},
        {"recommended", {"摄影"}, record("推荐", "", "1"), "recquestions", "推荐", {{"uid", "1001"}, {"keyword", {}}}},
        {"a keyword for a user without keywords",
         {},
         record("摄影", "摄影", "1"),
         "recquestions",
         "摄影",
         {{"auto", "true"}, {"keyword", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user's keywords decide whether a chosen one is sent: for the user without keywords
        // the same choice of 摄影 asks with auto=true and leaves the keyword out.
        signIn(2, c.keywords);
        open();
        server.clearRequests();
        choose(c.choice);
        settle(0.5);
        auto requests = sent(c.path);
        ASSERT_EQ(requests.size(), 1u);
        for (const auto& [name, value] : c.params) EXPECT_EQ(requests[0].queryValue(name), value) << name;
        EXPECT_EQ(list->navigationBar->customItem->title(), c.title);
        EXPECT_EQ(list->personInfoView->transform().ty, -83) << "a choice slides the card away";
    }
}

TEST_F(AnswerTabList, ChoiceWhileScrolledDownRefreshesOnceTheListIsBackAtTheTop) {
    categoryTotal = 60;
    categoryPageSize = 30;
    open();
    list->tableView->setContentOffset(CGPointMake(0, 600));
    server.clearRequests();
    choose(record("美食", "10201", "2"));
    EXPECT_TRUE(sent("catquestions").empty()) << "the refresh waits for the scroll";
    // The flag remembers that a refresh is due while the list scrolls up; once the list is back at
    // the top the request goes out and the flag is cleared.
    EXPECT_TRUE(list->scrollToTop);
    settle(0.5);
    ASSERT_EQ(sent("catquestions").size(), 1u);
    EXPECT_EQ(sent("catquestions")[0].queryValue("category"), "10201");
    EXPECT_FALSE(list->scrollToTop);

    // At the top the refresh starts at once, with the header open.
    server.clearRequests();
    choose(record("手机", "10101", "2"));
    // Read before any waiting: at the top nothing has to scroll first, so the reload is under way
    // as soon as the notification returns.
    EXPECT_TRUE(list->isReloading());
    settle(0.5);
    EXPECT_EQ(sent("catquestions").size(), 1u);
}

TEST_F(AnswerTabList, OnlyTheRequestHeldForTheCurrentModeChangesTheList) {
    open();
    // This reference keeps the replaced provider alive, so the new one cannot be given the same
    // address and the comparison of pointers stays meaningful.
    auto old = list->categoryQuestionProvider;
    pull(0);
    ASSERT_NE(old, list->categoryQuestionProvider);
    // An empty answer shows the difference: taken as a refresh, it would leave one placeholder row
    // instead of ten questions.
    auto late = std::make_shared<YVNearlyQuestionContainerObject>();
    list->modelDidFinishLoadWithResult(old.get(), late);
    EXPECT_EQ(rows(), 10) << "a late answer of a replaced request is dropped";

    // A change of mode makes the other mode's request a stranger too.
    signIn(2, {"摄影"});
    auto category = list->categoryQuestionProvider;
    choose(record("推荐", "", "1"));
    settle(0.5);
    list->modelDidFinishLoadWithResult(category.get(), late);
    EXPECT_EQ(rows(), 6);
}

TEST_F(AnswerTabList, RowTapOpensTheQuestionOnTheContainersStack) {
    signIn(2, {"摄影"});
    open();
    auto cell = list->tableView->cellForRowAtIndexPath(NSIndexPath{1, 0});
    cell = list->tableView->cellForRowAtIndexPath(NSIndexPath{0, 1});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell));
    settle(0.5);
    auto detail = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->questionID, "r1");
    EXPECT_FALSE(detail->answerID);
    EXPECT_TRUE(detail->middle);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_EQ(list->personInfoView->transform().ty, -83);
    EXPECT_FALSE(list->tableView->indexPathForSelectedRow());
}

// An answer posted on a question of the list (its screen tells the question screens) counts on
// the question's row at once, without a reload; a follow-up, or an answer to a question not
// listed, changes no row.
TEST_F(AnswerTabList, AnAnswerPostedFromTheListCountsOnItsRowAtOnce) {
    signIn(2, {"摄影"});
    open();
    ASSERT_EQ(rows(), 6);
    const size_t sentBefore = server.requests().size();
    // Looks the cell up on each call, so the text is what the row shows after a change. A missing
    // row gives a text that fails the prefix checks instead of a null access.
    auto timeLine = [&](int64_t row) {
        auto cell = std::dynamic_pointer_cast<YVDadaQuesetionContentCell>(
            list->tableView->cellForRowAtIndexPath(NSIndexPath{0, row}));
        return cell ? cell->timeLabel->text() : std::string("no row");
    };
    auto posted = [&](const char* type, const std::string& qid) {
        auto post = std::make_shared<YVNewPublishAnswerViewController::PostDescription>();
        post->paramType = type;
        post->qid = qid;
        NSNotificationCenter::defaultCenter().postNotificationName(
            YVNewPublishAnswerViewController::kTellDetailViewDoFakeThingNotification, post);
        settle(0.1);
    };
    // rfind with position 0 is a test of the prefix: the count is compared and the time after the
    // bar, which depends on the clock, is left out.
    ASSERT_EQ(timeLine(1).rfind("回答2 |", 0), 0u) << timeLine(1);
    posted(YVNewPublishAnswerViewController::kPublishAnswer, "r1");
    EXPECT_EQ(timeLine(1).rfind("回答3 |", 0), 0u) << timeLine(1);
    EXPECT_EQ(timeLine(2).rfind("回答2 |", 0), 0u) << timeLine(2);
    // r2 is in the list, so it is the type that must keep its count; in the next line the type is
    // right and the id is unknown.
    posted(YVNewPublishAnswerViewController::kPublishFollowedQuestion, "r2");
    posted(YVNewPublishAnswerViewController::kPublishAnswer, "elsewhere");
    EXPECT_EQ(timeLine(2).rfind("回答2 |", 0), 0u) << timeLine(2);
    EXPECT_EQ(server.requests().size(), sentBefore) << "nothing is loaded again";
}

// The rank answer lists another user first, with rank 1 and 9 answers today. The card must take
// the record marked as the user's own, hence LV3 and not LV7. With no answer today the rank of 3
// that the service sends is not shown.
TEST_F(AnswerTabList, UserCardShowsTodaysRank_ZeroAnswersShowNoRank) {
    struct Case {
        std::string today, rank, shown;
        double fontSize;
    } cases[] = {{"4", "12", "12", 22}, {"0", "3", "暂无排名", 16}};
    for (const auto& c : cases) {
        server.on("/front/rankoftoday", Reply::text(rankXML(c.today, c.rank)));
        signIn(2, {"摄影"});
        open();
        auto& card = *list->personInfoView;
        EXPECT_EQ(card.nameLabel->text(), "小悠");
        EXPECT_EQ(card.levelLabel->text(), "LV3");
        EXPECT_EQ(card.todayAnswerLabel->text(), c.today);
        EXPECT_EQ(card.rankCountLabel->text(), c.shown);
        EXPECT_EQ(card.rankCountLabel->font()->pointSize(), c.fontSize);
        EXPECT_EQ(sent("rankoftoday").back().queryValue("count"), "3");
        EXPECT_EQ(sent("rankoftoday").back().queryValue("uid"), "1001");
    }
}

// The answer itself arrives; the 120 it carries ends the session, and exactly one logout may
// follow, even though several requests go out on opening.
TEST_F(AnswerTabList, ExpiredSessionInTheRankAnswerSignsOutOnce) {
    server.on("/front/rankoftoday", Reply::text(answerXML("", 120, "请重新登录")));
    signIn(2, {"摄影"});
    auto log = PostLog::start();
    open();
    EXPECT_EQ(log->logouts, 1);
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->userObject);
    EXPECT_TRUE(list->personInfoView->isHidden());
    EXPECT_FALSE(list->extraLoginBtn->isHidden());
    settle(0.4);
    EXPECT_EQ(toast(), "请重新登录");
}

TEST_F(AnswerTabList, CardSlidesAwayOnDragAndComesBackByTheAvatarWithANewRank) {
    signIn(2, {"摄影"});
    open();
    EXPECT_EQ(list->personInfoView->transform().ty, 0);
    const size_t before = sent("rankoftoday").size();
    list->scrollViewWillBeginDragging(list->tableView.get());
    settle(0.4);
    EXPECT_EQ(list->personInfoView->transform().ty, -83);
    // A second drag finds the card away already; the shift must stay at -83 and not add up to
    // -166.
    list->scrollViewWillBeginDragging(list->tableView.get());
    settle(0.4);
    EXPECT_EQ(sent("rankoftoday").size(), before) << "sliding away asks nothing";

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->avatarBtn));
    // The transform holds its final value as soon as the animation starts, so 0 is read at once,
    // while the new rank is asked for only when the movement has ended.
    EXPECT_EQ(list->personInfoView->transform().ty, 0);
    EXPECT_EQ(sent("rankoftoday").size(), before);
    settle(0.4);
    EXPECT_EQ(sent("rankoftoday").size(), before + 1) << "once the card is back, today's rank is asked again";

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->avatarBtn));
    EXPECT_EQ(list->personInfoView->transform().ty, -83);
}

TEST_F(AnswerTabList, SignedOutTheBarOffersLogin) {
    open();
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->extraLoginBtn));
    settle(0.5);
    auto presented = std::dynamic_pointer_cast<UINavigationController>(list->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(presented->viewControllers().front()));
    EXPECT_TRUE(presented->isNavigationBarHidden());
}

TEST_F(AnswerTabList, GuideShowsOnceAndGoesOnTapOrLogout) {
    NSUserDefaults::standardUserDefaults().setBool(false, YVNewDadaViewController::kGuideShownKey);
    signIn(2, {"摄影"});
    open();
    ASSERT_TRUE(list->pGuideView);
    // The flag is written when the guide appears, not when it is dismissed, so a guide left
    // standing does not come back on the next opening.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey(YVNewDadaViewController::kGuideShownKey));
    EXPECT_EQ(list->pGuideView->superview().get(), window.get());
    EXPECT_TRUE(list->pGuideView->image()) << "a blurred picture of the screen";
    ASSERT_EQ(list->pGuideView->subviews().size(), 1u);

    YVLoginManager::sharedLoginManager()->loginOut();
    settle(0.5);
    // The fade takes a second: after 0.5 the view still exists, after 0.5 + 0.6 = 1.1 it is gone.
    ASSERT_TRUE(list->pGuideView) << "fading for a second";
    settle(0.6);
    EXPECT_FALSE(list->pGuideView);

    // Never again, signed in or not.
    signIn(2, {"摄影"});
    open();
    EXPECT_FALSE(list->pGuideView);
}

// As a user meets them: the guide goes with a tap, and the user card then covers no row; the list
// moves up with the card as it slides away and down again as it comes back.
TEST_F(AnswerTabList, AfterTheGuideTheUserCardCoversNoRow) {
    NSUserDefaults::standardUserDefaults().setBool(false, YVNewDadaViewController::kGuideShownKey);
    signIn(2, {"摄影"});
    open();
    ASSERT_TRUE(list->pGuideView);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->pGuideView));
    settle(1.2);
    ASSERT_FALSE(list->pGuideView);
    ASSERT_GT(rows(), 0);
    // The row's top on the window, corrected by the difference between bounds origin and content
    // offset; the correction is zero where the two agree.
    auto firstRowTop = [&] {
        return list->tableView->convertRectToView(list->tableView->rectForRowAtIndexPath({0, 0}), window.get())
                   .origin.y -
               list->tableView->contentOffset().y + list->tableView->bounds().origin.y;
    };
    auto cardBottom = [&] {
        auto card = list->personInfoView;
        return card->convertRectToView(card->bounds(), window.get()).origin.y + card->bounds().size.height;
    };
    const double barBottom = list->navigationBar->frame().size.height;
    EXPECT_GE(firstRowTop(), cardBottom()) << "the card lies over the first row";

    list->scrollViewWillBeginDragging(list->tableView.get());
    settle(0.4);
    EXPECT_LE(cardBottom(), barBottom) << "the card has slid under the bar";
    EXPECT_EQ(list->tableView->frame().origin.y, barBottom) << "and the list with it";
    // The bottom edge stays at 519 while the top moves, so the table grows by what it moved up and
    // leaves no gap above the tab bar.
    EXPECT_EQ(CGRectGetMaxY(list->tableView->frame()), 568 - 49);

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->avatarBtn));
    settle(0.4);
    EXPECT_GE(firstRowTop(), cardBottom());
    EXPECT_EQ(CGRectGetMaxY(list->tableView->frame()), 568 - 49);

    // Signed out, the card goes and the list starts under the bar.
    YVLoginManager::sharedLoginManager()->loginOut();
    settle(0.5);
    EXPECT_EQ(list->tableView->frame().origin.y, barBottom);
}

// The guide blurs the list alone: the bar with the filter button and the tab bar's band show
// through it sharp; its hint points at the filter button from under the bar and says what to do.
TEST_F(AnswerTabList, TheGuideBlursTheListAndPointsAtTheFilterInWords) {
    NSUserDefaults::standardUserDefaults().setBool(false, YVNewDadaViewController::kGuideShownKey);
    signIn(2, {"摄影"});
    open();
    ASSERT_TRUE(list->pGuideView);
    auto picture = list->pGuideView->image();
    ASSERT_TRUE(picture);
    EXPECT_EQ(list->pGuideView->frame(), CGRectMake(0, 0, 320, 568)) << "a tap anywhere takes it away";
    const double scale = picture->scale();
    // Turns a point of the screen into a pixel and reads the top 8 bits, the alpha. At scale 2 in
    // a picture 640 pixels wide, (295, 40) is pixel (590, 80), index 80 * 640 + 590 = 51790. The
    // point must lie inside the picture.
    auto alphaAt = [&](double x, double y) {
        const int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
        return picture->pixels()[static_cast<size_t>(py * picture->pixelWidth() + px)] >> 24;
    };
    EXPECT_EQ(alphaAt(295, 40), 0u) << "the bar shows through";
    EXPECT_EQ(alphaAt(160, 545), 0u) << "the tab bar's band shows through";
    EXPECT_EQ(alphaAt(160, 300), 255u) << "the list is covered";
    EXPECT_GE(scale, 2) << "at the screen's pixels";

    ASSERT_EQ(list->pGuideView->subviews().size(), 1u);
    auto hint = list->pGuideView->subviews().front();
    // The guide's frame starts at the window's origin, so the button in window coordinates and the
    // hint's frame in the guide can be compared directly.
    const CGRect button = list->filterButton->convertRectToView(list->filterButton->bounds(), window.get());
    const CGRect h = hint->frame();
    EXPECT_GE(h.origin.y, CGRectGetMaxY(button)) << "the hint leaves the filter button in view";
    EXPECT_LE(h.origin.y, list->navigationBar->frame().size.height);
    // The hint has to span the button's middle from both sides, so that it is seen to belong to
    // the button.
    EXPECT_LE(h.origin.x, CGRectGetMidX(button));
    EXPECT_GE(CGRectGetMaxX(h), CGRectGetMidX(button));
    EXPECT_LE(CGRectGetMaxX(h), 320);
    std::string words;
    for (auto& v : hint->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(v)) words += label->text();
    EXPECT_EQ(words, "点这里筛选你想回答的问题");
}

// The filter opened from the list, and again after a section was opened in it: its first section
// header lies under the bar, not half behind it.
TEST_F(AnswerTabList, TheFiltersFirstHeaderLiesUnderItsBar) {
    signIn(2, {"摄影"});
    open();
    auto filter = container->dadaFilterController;
    // The second round matters because the container keeps its filter: whatever the opened section
    // did to the table's scrolling must not spoil the next showing.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->filterButton));
        settle(0.6);
        ASSERT_EQ(container->presentedViewController(), container->filterNav);
        auto table = filter->expandTableView->tableView;
        const double barBottom = filter->navigationBar->frame().size.height;
        EXPECT_EQ(barBottom, 64);
        const double frameTop = table->convertRectToView(table->bounds(), window.get()).origin.y;
        EXPECT_GE(frameTop, barBottom) << "the list starts under the bar";
        // The header's own position is added to the table's top and its inset: with a top of 64,
        // no inset and the header at 0 the sum is 64, which just passes.
        EXPECT_GE(frameTop + table->contentInset().top + table->rectForHeaderInSection(0).origin.y, barBottom)
            << "at the top of its list, the first header is in view";
        EXPECT_EQ(frameTop + table->frame().size.height, 568);
        // Open the second section (it scrolls its first row to the top), then close the filter.
        filter->expandTableView->sectionHeaderViewSectionOpened(nullptr, 1);
        settle(0.5);
        filter->CloseButtonClicked();
        settle(0.8);
        ASSERT_FALSE(container->presentedViewController());
    }
}

TEST_F(AnswerTabList, ContainerOpensUserPagesOnlyWhileOnScreen_AndKeepsOneFilter) {
    signIn(2, {"摄影"});
    open();
    // This is the notification that a tap on an asker's name sends, with the user's id as its
    // text.
    auto post = [] {
        NSNotificationCenter::defaultCenter().postNotificationName("gotoGuestStatue",
                                                                   std::make_shared<yv::TextObject>("2002"));
    };
    post();
    settle(0.5);
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userIDStr, "2002");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    post();
    settle(0.5);
    // Two entries are the container and the first page; taking the second post as well would push
    // a third.
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "a screen covers the container";
    nav->popViewControllerAnimated(false);
    settle(0.5);

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->filterButton));
    settle(0.6);
    EXPECT_EQ(container->presentedViewController(), container->filterNav);
    auto filter = container->dadaFilterController;
    // The choice is given to the filter directly; the filter then closes and the list takes over
    // the title, with the kind "2" of the record read as the number 2.
    filter->expandTableViewSelectedWithDic(record("手机", "10101", "2"));
    settle(0.8);
    EXPECT_FALSE(container->presentedViewController());
    EXPECT_EQ(list->navigationBar->customItem->title(), "手机");
    EXPECT_EQ(list->contentKind, 2);

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*list->filterButton));
    settle(0.6);
    EXPECT_EQ(container->dadaFilterController, filter);
    EXPECT_EQ((*filter->currentDataDic)["title"], "手机") << "the filter keeps its choice";
}

TEST_F(AnswerTabList, SignedOutContainerAsksForNoUserRecord) {
    open();
    EXPECT_TRUE(sent("user").empty());
}

TEST_F(AnswerTabList, BarAndCardLayoutBySystemVersion) {
    // From system 7.0 on the bar is 64 points high and its buttons sit at y 27; before, 44 and 7.
    for (const char* version : {"8.1", "6.1"}) {
        SCOPED_TRACE(version);
        // Set before open(), because the views are laid out for the version while the tab opens.
        yv::DeviceProfile::current().systemVersion = version;
        signIn(2, {"摄影"});
        open();
        settle(0.4);
        const std::string v = version;
        EXPECT_EQ(testenv::compareWithDump(list->navigationBar->recursiveDescription(), "Yovenaiphone/answertab",
                                           "list-bar-" + v.substr(0, 1)),
                  "");
        // The card begins where the bar ends, so it reaches from 64 to 147 on 8.1 and from 44 to
        // 127 on 6.1.
        EXPECT_EQ(list->personInfoView->frame().origin.y, v == "8.1" ? 64 : 44);
        EXPECT_EQ(list->personInfoView->frame().size.height, 83);
    }
}
