// The message box against the loopback test server: paging by twenties up to 500, the first
// visit's reference time, refusals and failures, the session running out, the tap dispatch for
// every type, the edit mode's selection, read and delete posts (each judged by its own record),
// and swipe-delete.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVPublicInfoViewController.h"
#include "Yovenaiphone/login/YVWXBindViewController.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/SharedReply.h"

using namespace usertest;
using Reply = testenv::TestServer::Reply;
using Kind = YVMsgViewController::TapTarget::Kind;

namespace {

// Drives a real message box screen, pushed on a navigation controller, against an in-process
// server whose list handler builds pages on request. A case sets total, perPage or listReply,
// calls open(), acts through pull(), tapRow() or the screen's own methods, and then waits for the
// loading and the posts to end. Only after that wait does it compare the screen's state with the
// requests the server recorded. Cases that need exact message types open with total at 0 and hand
// in their own rows through showMessages().
class MessageBox : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        signIn();
        useServer(server);
        // A reply set in listReply wins over paging. Otherwise the page is worked out from the
        // offset alone; the limit in the request is not looked at, which lets perPage serve longer
        // pages than were asked for.
        server.on("/front/msgbox", [this](const testenv::TestServer::Request& r) {
            if (auto fixed = listReply.get()) return *fixed;
            const int offset = std::stoi(r.queryValue("offset").value_or("0"));
            // The lower bound of 0 covers offsets past the end. With total 45 and perPage 20,
            // offset 40 gives 5 rows, and offset 60 gives min(20, -15), raised to 0.
            return Reply::text(messageBoxXML(offset, std::max(0, std::min(perPage.load(), total - offset))));
        });
        // Both posts succeed by default. A case that needs a refusal registers the same path again
        // with another status.
        server.on("/front/readmsg", Reply::text(statusXML(0)));
        server.on("/front/deletemsg", Reply::text(statusXML(0)));
    }
    // Pushes whatever screen currently points to, so a case that wants a fresh visit replaces
    // screen first. It must stay void because of the ASSERT, and a failed ASSERT here ends only
    // this helper, not the calling case.
    void open() {
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(waitForLoad());
    }
    // isReloading() is also false on a screen that is not loading at all, so bLoad has to hold as
    // well.
    bool waitForLoad() {
        return testenv::settle(0, [&] { return !screen->isReloading() && screen->bLoad; });
    }
    // Starts the load directly instead of scrolling the table. True means only that the loading
    // ended: refused and failed replies end it too, so callers check the rows and the toast
    // themselves.
    bool pull(int64_t position) {
        screen->beginToReloadData(position);
        return testenv::settle(0, [&] { return !screen->isReloading(); });
    }
    // Waits for the list as well as the posts, because a successful delete is followed by a
    // reload; looking at the posts alone could compare against the old rows.
    bool waitForPosts() {
        return testenv::settle(0, [&] { return screen->postsInFlight().empty() && !screen->isReloading(); });
    }
    // Gives the label's text only while judgeStatic is set. An empty result can therefore mean no
    // footer, no label, or a footer that still offers another page.
    std::string footerText() {
        auto footer = screen->refreshFooterView();
        return footer && footer->judgeStatic && footer->statusLabel() ? footer->statusLabel()->text() : "";
    }
    // Not the exact opposite of having a footer text: without a footer in the view, this is false
    // and footerText() is empty too.
    bool pullUpOffered() {
        auto footer = screen->refreshFooterView();
        return footer && footer->superview() && !footer->judgeStatic;
    }
    // Selecting a row from code does not call the delegate in UIKit, so the delegate method is
    // called by hand. The selection comes first so that a case can check that the tap clears it.
    void tapRow(int64_t row) {
        auto path = NSIndexPath::indexPathForRowInSection(row, 0);
        screen->tableView->selectRowAtIndexPath(path, false, UITableViewScrollPosition::None);
        screen->tableViewDidSelectRowAtIndexPath(screen->tableView.get(), path);
    }
    // The index picks one post among those sent to the path, in order of arrival; at() throws if
    // there were fewer. The ids keep the order of the form parts, so comparisons check the order
    // too.
    std::vector<std::string> idsPosted(const std::string& uri, size_t index = 0) {
        std::vector<std::string> ids;
        for (const auto& p : server.requestsTo(uri).at(index).partsNamed("id")) ids.push_back(p.data);
        return ids;
    }
    std::shared_ptr<UIViewController> top() { return nav->topViewController(); }
    // Bypasses the server. The table has to be reloaded at once, or its row count would no longer
    // match listArray when a row is selected.
    void showMessages(std::vector<std::shared_ptr<YVUserCenterObject>> messages) {
        screen->listArray = std::move(messages);
        screen->tableView->reloadData();
    }

    testenv::TestServer server;
    // Read by the test server's thread while a case changes them.
    std::atomic<int> total{3};
    std::atomic<int> perPage{20};
    // While this is set, every list request gets this same reply, whatever its offset; reset()
    // brings the paging back.
    testenv::SharedReply listReply;
    std::shared_ptr<UINavigationController> nav;
    // Cases assign a new controller here to start another visit; open() then puts it in a new
    // navigation controller.
    std::shared_ptr<YVMsgViewController> screen = std::make_shared<YVMsgViewController>();
};

}  // namespace

// The count and the device token are set before opening, since the case checks that opening clears
// the first and sends the second.
TEST_F(MessageBox, OpeningClearsTheCountAndAsksForTheFirstPage) {
    YVLoginManager::sharedLoginManager()->msgCount = "5";
    YVLoginManager::sharedLoginManager()->setDeviceToken("tok");
    int readed = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "readedMessage",
                                                      [&](const NSNotification&) { ++readed; });
    open();
    EXPECT_EQ(readed, 1);
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->msgCount.has_value());
    auto first = server.requestsTo("/front/msgbox").at(0);
    EXPECT_EQ(first.queryValue("offset").value_or(""), "0");
    EXPECT_EQ(first.queryValue("limit").value_or(""), "20");
    EXPECT_EQ(first.queryValue("appledev").value_or(""), "tok");
    EXPECT_FALSE(first.queryValue("bg").has_value());
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(screen->rightBtn->isHidden());
    // First visit: no stored time, so every unread message is new; the newest time is kept.
    auto cell = std::dynamic_pointer_cast<YVMsgCell>(
        screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->readStatusImgView->isHidden());
    // The stored time moves on to that of row 0, while the screen's own latestTime must not follow
    // it during this visit.
    const NSDate stored = YVLoginManager::sharedLoginManager()->getLatestTime(0);
    EXPECT_EQ(stored, *screen->listArray[0]->time);
    EXPECT_NE(screen->latestTime, stored);
}

// With no messages the table still reports one row, so its row count is not the message count.
TEST_F(MessageBox, AnEmptyBoxShowsThePlaceholderRow) {
    total = 0;
    open();
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(screen->rightBtn->isHidden());
    EXPECT_EQ(footerText(), "已加载全部");
    // Row 0 has no message behind it here, so it must not offer a delete.
    EXPECT_EQ(screen->tableViewEditingStyleForRowAtIndexPath(screen->tableView.get(),
                                                             NSIndexPath::indexPathForRowInSection(0, 0)),
              UITableViewCellEditingStyle::None);
    EXPECT_NE(screen->tableView->recursiveDescription().find("暂无消息记录"), std::string::npos);
}

// A full page of 20 may have more behind it, so the pull-up stays; a shorter page ends the list. A
// total of 20 therefore needs one extra, empty page to find the end, and 45 loads as 20, 20 and 5,
// which takes two pulls.
TEST_F(MessageBox, PagesEndWhenShortAndAtFiveHundred) {
    struct Case {
        int total;
        int pulls;  // load-more pulls after the first page
        size_t rows;
        bool pullUp;
    } cases[] = {{19, 0, 19, false}, {20, 0, 20, true}, {20, 1, 20, false}, {45, 2, 45, false}, {45, 1, 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("total " + std::to_string(c.total) + ", pulls " + std::to_string(c.pulls));
        total = c.total;
        screen = std::make_shared<YVMsgViewController>();
        open();
        for (int i = 0; i < c.pulls; ++i) ASSERT_TRUE(pull(PTRRefreshFooter));
        EXPECT_EQ(screen->listArray.size(), c.rows);
        EXPECT_EQ(pullUpOffered(), c.pullUp);
        if (!c.pullUp) {
            EXPECT_EQ(footerText(), "已加载全部");
        }
    }
    // An empty load-more page steps the offset back, so the next pull asks for it again.
    total = 20;
    screen = std::make_shared<YVMsgViewController>();
    open();
    ASSERT_TRUE(pull(PTRRefreshFooter));
    // The pull asked for offset 20, got no rows and went back to 0, the offset of the last page
    // that had any.
    EXPECT_EQ(screen->pageCursor.offset(), 0);
}

TEST_F(MessageBox, TheListStopsAtFiveHundredMessages) {
    // A service that ignores the limit: the page that would pass 500 is cut to fit.
    for (auto [perPageServed, lastOffset] : {std::pair{20, "480"}, std::pair{30, "320"}}) {
        // The offset steps by 20 whatever the page holds. Pages of 20 reach 500 with the 25th
        // request, at offset 480. Pages of 30 hold 480 rows after 16 requests; the 17th, at offset
        // 320, would make 510 and is cut to 20 rows.
        SCOPED_TRACE(perPageServed);
        total = 700;
        perPage = perPageServed;
        server.clearRequests();
        screen = std::make_shared<YVMsgViewController>();
        open();
        // At most 24 pulls are needed after the first page, so 40 only keeps the loop from running
        // on if the footer never ends.
        for (int i = 0; i < 40 && pullUpOffered(); ++i) ASSERT_TRUE(pull(PTRRefreshFooter));
        EXPECT_EQ(screen->listArray.size(), 500u);
        EXPECT_EQ(footerText(), "已加载全部");
        EXPECT_EQ(server.requestsTo("/front/msgbox").back().queryValue("offset").value_or(""), lastOffset);
        // A pull beyond the cap sends nothing and ends the loading.
        const size_t sent = server.requestsTo("/front/msgbox").size();
        // Called directly instead of through pull(), which would wait: the loading has to be over
        // as soon as the call returns.
        screen->beginToReloadData(PTRRefreshFooter);
        EXPECT_FALSE(screen->isReloading());
        // Lets queued work run first, so that a request sent late would still be counted.
        yv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(server.requestsTo("/front/msgbox").size(), sent);
    }
}

TEST_F(MessageBox, RefusalsAndFailuresKeepTheRows) {
    open();
    ASSERT_EQ(screen->listArray.size(), 3u);
    // The cases run in order on one screen, each starting from the rows the last one left. The
    // refusal that carries two messages replaces the three rows, which is why the later failures
    // expect 2. An empty toast text means that no message may appear, unlike null.
    struct Case {
        const char* what;
        Reply reply;
        const char* toast;  // null: any text
        size_t rows;
    } cases[] = {
        {"refused, no messages", Reply::text(statusXML(3, "稍后再试")), "稍后再试", 3},
        {"refused without message", Reply::text(statusXML(3)), "服务器数据错误", 3},
        {"refused, with messages", Reply::text(messageBoxXML(50, 2, "got_answer", 3, "部分数据")), "部分数据", 2},
        {"transport failure", Reply::closing(), nullptr, 2},
        {"not XML", Reply::text("<yovena><result>"), "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's toast, so that the text read below belongs to this reply.
        TMMessageCenter::resetForTesting();
        listReply = c.reply;
        ASSERT_TRUE(pull(PTRRefreshHeader));
        yv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(screen->listArray.size(), c.rows);
        if (c.toast)
            EXPECT_EQ(toast(), c.toast);
        else
            EXPECT_NE(toast(), "");
    }
    // A failed further page is asked for again.
    listReply.reset();
    total = 60;
    ASSERT_TRUE(pull(PTRRefreshHeader));
    listReply = Reply::closing();
    ASSERT_TRUE(pull(PTRRefreshFooter));
    // The failed pull asked for offset 20 and fell back to 0, so the next one asks for 20 again
    // instead of skipping to 40.
    EXPECT_EQ(screen->pageCursor.offset(), 0);
    listReply.reset();
    ASSERT_TRUE(pull(PTRRefreshFooter));
    EXPECT_EQ(server.requestsTo("/front/msgbox").back().queryValue("offset").value_or(""), "20");
}

TEST_F(MessageBox, AnExpiredSessionSignsOutOnceAndKeepsTheList) {
    open();
    int logouts = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "logout", [&](const NSNotification&) { ++logouts; });
    listReply = Reply::text(statusXML(105, "登录已失效"));
    ASSERT_TRUE(pull(PTRRefreshHeader));
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->loginType, 4);
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(screen->listArray.size(), 3u);
    // The message must come late: nothing shows right after the sign-out, and the text is there
    // once 0.3 seconds have been run on the loop.
    EXPECT_EQ(toast(), "");
    yv::RunLoop::main().fastForwardBy(0.3);
    EXPECT_EQ(toast(), "登录已失效");
}

// The first visit loads three messages with the network up. Setting total to 0 before the second
// makes the sources distinguishable: a server answer would leave no rows, so three rows can only
// come from the stored page.
TEST_F(MessageBox, WithoutANetworkTheStoredPageAnswers) {
    open();
    screen = std::make_shared<YVMsgViewController>();
    total = 0;
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    open();
    EXPECT_EQ(screen->listArray.size(), 3u);
}

// tapTargetFor() is static and needs only the message, so this runs without the fixture, its
// server or a screen.
TEST(MessageBoxTargets, EachTypeOpensItsScreen) {
    auto q = question("q9", "问", std::nullopt);
    auto a = answer("a9", "答");
    auto withToid = answer("a8", "答");
    // A toid takes the place of the answer's own id: answer a8 with toid a7 must open a7.
    withToid->toid = "a7";
    // Read state matters only for the adopt animation, which is wanted just for an unread
    // answer_adopted. An unknown type falls back to the single answer, and a message without an
    // answer still opens its question, with no answer ID.
    struct Case {
        const char* type;
        bool read;
        std::shared_ptr<YVUserCenterAnswerObject> ans;
        Kind kind;
        const char* questionID;
        const char* answerID;
        bool adoptAnimation;
    } cases[] = {
        {"question_deleted", false, a, Kind::AuditRules, "", "", false},
        {"answer_deleted", false, a, Kind::AuditRules, "", "", false},
        {"question_restored", false, a, Kind::AllAnswers, "q9", "", false},
        {"a_audit_failed", false, a, Kind::ReAnswer, "", "", false},
        {"q_audit_failed", false, a, Kind::ReAsk, "", "", false},
        {"got_question", false, a, Kind::MiddlePage, "q9", "", false},
        {"q_supplemented", true, a, Kind::MiddlePage, "q9", "", false},
        {"wxlisten_invited", false, a, Kind::WeChatCheck, "", "", false},
        {"got_a7bonus", false, a, Kind::AnniversaryPage, "", "", false},
        {"answer_adopted", false, a, Kind::SingleAnswer, "q9", "a9", true},
        {"answer_adopted", true, a, Kind::SingleAnswer, "q9", "a9", false},
        {"got_answer", false, withToid, Kind::SingleAnswer, "q9", "a7", false},
        {"answered_again", false, a, Kind::SingleAnswer, "q9", "a9", false},
        {"no_such_type", false, a, Kind::SingleAnswer, "q9", "a9", false},
        {"got_answer", false, nullptr, Kind::SingleAnswer, "q9", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.read ? " read" : " unread"));
        std::vector<std::shared_ptr<YVUserCenterAnswerObject>> answers;
        if (c.ans) answers.push_back(c.ans);
        // The message carries two questions, q1 and then q9. Each expected question ID is q9, so
        // taking the first one would fail.
        auto m = message(c.type, {question("q1", "旧", std::nullopt), q}, answers, c.read);
        auto t = YVMsgViewController::tapTargetFor(*m);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.questionID.value_or(""), c.questionID);
        EXPECT_EQ(t.answerID.value_or(""), c.answerID);
        EXPECT_EQ(t.forAdoptAnimation, c.adoptAnimation);
        // The two "ask again" targets carry the record itself and no IDs, so the comparison is for
        // the very same object.
        if (c.kind == Kind::ReAsk) {
            EXPECT_EQ(t.record, q);
        }
        if (c.kind == Kind::ReAnswer) {
            EXPECT_EQ(t.record, c.ans);
        }
    }
}

// The message ids differ per row, so the read post can be traced to the row that was tapped. The
// list is opened empty and filled by hand, with the rows in the order given to showMessages().
TEST_F(MessageBox, TappingAMessageOpensItsScreenAndMarksItRead) {
    total = 0;
    open();
    auto q = question("q9", "问", std::nullopt);
    auto a = answer("a9", "答");
    auto deleted = message("question_deleted", {q});
    deleted->dataID = "m-del";
    auto restored = message("question_restored", {q}, {}, true);
    restored->dataID = "m-res";
    auto failed = message("q_audit_failed", {q});
    failed->dataID = "m-aud";
    auto adopted = message("answer_adopted", {q}, {a});
    adopted->dataID = "m-adp";
    auto help = message("got_question", {q});
    help->dataID = "m-help";
    showMessages({deleted, restored, failed, adopted, help});

    tapRow(0);
    auto rules = std::dynamic_pointer_cast<YVStaticViewController>(top());
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->statisticType, 2);
    EXPECT_TRUE(rules->needFeedBackBtn);
    EXPECT_EQ(rules->titleStr, "审核规则");
    ASSERT_TRUE(waitForPosts());
    EXPECT_EQ(idsPosted("/front/readmsg"), std::vector<std::string>{"m-del"});
    // The flag is checked after the wait because it is the server's answer to the post that sets
    // it.
    EXPECT_TRUE(deleted->read);
    EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());

    // Each tap pushes a screen, so the message box has to be back on top before the next one.
    nav->popToViewController(screen, false);
    tapRow(1);  // already read: opens, posts nothing
    auto all = std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(top());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->questionID().value_or(""), "q9");
    ASSERT_TRUE(waitForPosts());
    // The one request counted here is still the post from row 0.
    EXPECT_EQ(server.requestsTo("/front/readmsg").size(), 1u);

    nav->popToViewController(screen, false);
    tapRow(2);
    auto publish = std::dynamic_pointer_cast<YVNewPublishQuestionViewController>(top());
    ASSERT_TRUE(publish);
    EXPECT_TRUE(publish->judgeReAsk);
    // The publish screen must receive the question object held by the message, not an equal copy.
    EXPECT_EQ(publish->reAskObject, q);

    nav->popToViewController(screen, false);
    tapRow(3);
    auto single = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(top());
    ASSERT_TRUE(single);
    EXPECT_EQ(single->questionID.value_or(""), "q9");
    EXPECT_EQ(single->answerID.value_or(""), "a9");
    EXPECT_FALSE(single->middle);

    nav->popToViewController(screen, false);
    tapRow(4);
    auto middle = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(top());
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->questionID.value_or(""), "q9");
    EXPECT_FALSE(middle->answerID.has_value());
    EXPECT_TRUE(middle->middle);
}

TEST_F(MessageBox, TheInvitationAsksWhetherTheUserFollowsTheAccount) {
    total = 0;
    open();
    std::function<void(bool)> pending;
    // The hook only stores the callback, so the case decides when the check answers and with what.
    // The second callback is ignored.
    YVLoginHooks::shared().wxBindCheck = [&](std::function<void(bool)> done, std::function<void()>) {
        pending = std::move(done);
    };
    auto invite = message("wxlisten_invited");
    invite->dataID = "m-wx";
    showMessages({invite});
    for (bool bound : {true, false}) {
        SCOPED_TRACE(bound);
        nav->popToViewController(screen, false);
        // Cleared before the tap, so that a stored callback proves that this tap asked, not the
        // one before.
        pending = nullptr;
        tapRow(0);
        EXPECT_EQ(top(), screen);  // nothing until the check answers
        ASSERT_TRUE(pending);
        pending(bound);
        if (bound) {
            auto page = std::dynamic_pointer_cast<YVPublicInfoViewController>(top());
            ASSERT_TRUE(page);
            EXPECT_TRUE(page->bFromMsgCenter && page->bfirstTime);
        } else {
            auto page = std::dynamic_pointer_cast<YVWXBindViewController>(top());
            ASSERT_TRUE(page);
            EXPECT_TRUE(page->bFromMsgCenter && page->bfirstTime);
        }
        // The answer is also kept in the user defaults under the key 10001; the second round
        // overwrites true with false.
        auto stored = NSUserDefaults::standardUserDefaults().dictionaryForKey("yovenapublicInfoBind");
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)["10001"], bound);
    }
    // Without an answer (no WeChat account) nothing opens, but the message is still marked read.
    nav->popToViewController(screen, false);
    invite->read = false;
    // The callback stored by this tap is never called, which stands for a check that gives no
    // answer.
    tapRow(0);
    ASSERT_TRUE(waitForPosts());
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(invite->read);
}

TEST_F(MessageBox, EachPostActsOnlyOnTheMessagesItNamed) {
    open();
    // The records are held here so that each can be checked by itself, whatever happens to the
    // list.
    auto m0 = screen->listArray[0], m1 = screen->listArray[1], m2 = screen->listArray[2];
    // Two taps before either answer: each answer marks its own message.
    tapRow(0);
    nav->popToViewController(screen, false);
    tapRow(1);
    nav->popToViewController(screen, false);
    // Both posts are still open at this point. Were the tapped message kept in a single shared
    // field, the second tap would replace the first, and m0 would stay unread.
    EXPECT_EQ(screen->postsInFlight().size(), 2u);
    ASSERT_TRUE(waitForPosts());
    EXPECT_TRUE(m0->read);
    EXPECT_TRUE(m1->read);
    EXPECT_FALSE(m2->read);

    // A refused post changes nothing and says why.
    server.on("/front/readmsg", Reply::text(statusXML(7, "操作太频繁")));
    tapRow(2);
    nav->popToViewController(screen, false);
    ASSERT_TRUE(waitForPosts());
    EXPECT_FALSE(m2->read);
    EXPECT_EQ(toast(), "操作太频繁");
}

// One screen goes through edit mode three times: marking everything, marking with nothing left to
// mark, and deleting a selection. Later steps depend on the read flags and request counts left by
// earlier ones.
TEST_F(MessageBox, EditModeSelectsMarksAndDeletes) {
    total = 5;
    open();
    screen->changeEditMode();
    EXPECT_TRUE(screen->tableView->isEditing());
    EXPECT_EQ(screen->rightBtn->currentTitle(), "完成");
    EXPECT_TRUE(screen->editNavBar->superview());
    EXPECT_FALSE(screen->nomalNavBar->superview());
    // The 50 points of bottom inset belong to edit mode only; the end of the case checks that they
    // are gone.
    EXPECT_DOUBLE_EQ(screen->tableView->contentInset().bottom, 50);
    EXPECT_FALSE(screen->deleteBtn->isEnabled());
    EXPECT_EQ(screen->readBtn->currentTitle(), "全标已读");

    screen->selectAllCell();
    EXPECT_EQ(screen->tableView->indexPathsForSelectedRows().size(), 5u);
    EXPECT_EQ(screen->editLeftBtn->currentTitle(), "取消选择");
    // The title follows the selection: with rows selected the button marks those, without any it
    // marks all.
    EXPECT_EQ(screen->readBtn->currentTitle(), "标为已读");
    EXPECT_TRUE(screen->deleteBtn->isEnabled());
    // bAll says what the next selectAllCell() does: true selects all rows, false clears the
    // selection.
    EXPECT_FALSE(screen->bAll);
    screen->selectAllCell();  // now "取消选择"
    EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());
    EXPECT_TRUE(screen->bAll);

    // "全标已读" posts every unread id at once, then leaves edit mode.
    screen->markReaded();
    ASSERT_TRUE(waitForPosts());
    EXPECT_EQ(idsPosted("/front/readmsg"), (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));
    for (auto& m : screen->listArray) EXPECT_TRUE(m->read);
    EXPECT_FALSE(screen->tableView->isEditing());

    // With nothing unread it leaves edit mode and sends nothing.
    screen->changeEditMode();
    screen->markReaded();
    EXPECT_FALSE(screen->tableView->isEditing());
    EXPECT_EQ(server.requestsTo("/front/readmsg").size(), 1u);

    // Deleting three selected rows: "取消" changes nothing, "确定" posts three ids.
    screen->changeEditMode();
    for (int64_t row : {0, 2, 4})
        screen->tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0), false,
                                                UITableViewScrollPosition::None);
    // Selecting rows from code does not notify the delegate, so the button's state is refreshed by
    // hand.
    screen->updateDeleteButtonColor();
    screen->msgDelete();
    auto sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->cancelButtonIndex()));
    // Gives the dismissed sheet time to finish, and a wrongly sent post time to show, before the
    // checks.
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_TRUE(server.requestsTo("/front/deletemsg").empty());
    EXPECT_TRUE(screen->tableView->isEditing());

    // Must be set before the delete is confirmed, because the reload that follows it reads this
    // value.
    total = 2;  // what the service holds after the delete
    screen->msgDelete();
    sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    // The loading cover is up while the delete is under way and must be gone once the reload has
    // finished.
    EXPECT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView);
    ASSERT_TRUE(waitForPosts());
    EXPECT_EQ(idsPosted("/front/deletemsg"), (std::vector<std::string>{"m0", "m2", "m4"}));
    EXPECT_FALSE(screen->tableView->isEditing());
    // After a delete the list starts again from the first page, so the rows come from the service
    // and not from local removal.
    EXPECT_EQ(server.requestsTo("/front/msgbox").back().queryValue("offset").value_or(""), "0");
    EXPECT_EQ(screen->listArray.size(), 2u);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    EXPECT_EQ(screen->rightBtn->currentTitle(), "编辑");
    EXPECT_TRUE(screen->nomalNavBar->superview());
    EXPECT_DOUBLE_EQ(screen->tableView->contentInset().bottom, 0);
}

// A swipe asks for confirmation through the same kind of sheet as the edit mode's delete. The
// refused post has to leave all three rows and show the service's text; the same swipe is then
// repeated with a post that succeeds.
TEST_F(MessageBox, ASwipeDeletesOneRowAndARefusalKeepsIt) {
    open();
    server.on("/front/deletemsg", Reply::text(statusXML(9, "删除失败")));
    screen->tableViewCommitEditingStyleForRowAtIndexPath(screen->tableView.get(), UITableViewCellEditingStyle::Delete,
                                                         NSIndexPath::indexPathForRowInSection(1, 0));
    auto sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    ASSERT_TRUE(waitForPosts());
    EXPECT_EQ(idsPosted("/front/deletemsg"), std::vector<std::string>{"m1"});
    EXPECT_EQ(screen->listArray.size(), 3u);
    EXPECT_EQ(toast(), "删除失败");

    server.on("/front/deletemsg", Reply::text(statusXML(0)));
    total = 2;
    screen->tableViewCommitEditingStyleForRowAtIndexPath(screen->tableView.get(), UITableViewCellEditingStyle::Delete,
                                                         NSIndexPath::indexPathForRowInSection(1, 0));
    yv::RunLoop::main().fastForwardBy(0.5);
    sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    ASSERT_TRUE(waitForPosts());
    // Index 1 is the second delete post; index 0 is the one that was refused. Both name m1, since
    // the refusal left row 1 in place.
    EXPECT_EQ(idsPosted("/front/deletemsg", 1), std::vector<std::string>{"m1"});
    EXPECT_EQ(screen->listArray.size(), 2u);
}

// An empty user ID must open nothing, so the message box stays on top; only a real ID pushes the
// user page.
TEST_F(MessageBox, TheActorOpensTheirUserPage) {
    open();
    screen->userInfoClick("");
    EXPECT_EQ(top(), screen);
    screen->userInfoClick("20001");
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userIDStr.value_or(""), "20001");
}
