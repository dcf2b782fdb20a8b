// "我的提问" and "我的回答" against the loopback test server: cursor paging by the last row's
// history id and its end, the empty list's placeholder, failures that keep the rows, a reload
// that replaces a load-more in flight, a last row without a cursor, the stored first page
// offline, and where a tap leads (audit routing).
#include <gtest/gtest.h>

#include <atomic>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/usercenter/MyCollectListSupport.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/SharedReply.h"

using namespace usertest;
using Reply = testenv::TestServer::Reply;

namespace {
enum class HistoryKind { Questions, Answers };

// Used both to register the handlers and to look up the requests, so the two cannot drift apart.
const char* historyPath(HistoryKind kind) {
    return kind == HistoryKind::Questions ? "/front/questionhistory" : "/front/answerhistory";
}

// Records with history ids `hids` (newest first); an id of 0 leaves the record's cursor out.
std::string historyXML(HistoryKind kind, const std::vector<int>& hids, int status = 0, const char* message = nullptr,
                       bool withResult = true) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena>";
    // Leaving the result record out gives a reply that has rows but no status, which the screens
    // must treat as a failure.
    if (withResult) {
        xml += "<result><status>" + std::to_string(status) + "</status>";
        if (message) xml += std::string("<message>") + message + "</message>";
        xml += "</result>";
    }
    xml += kind == HistoryKind::Questions ? "<qhistory>" : "<ahistory>";
    for (int hid : hids) {
        const std::string n = std::to_string(hid);
        // An id of 0 writes no cursor element, while the record itself stays in the page and
        // counts as a row.
        const std::string cursor = hid ? "<hid>" + n + "</hid>" : "";
        if (kind == HistoryKind::Questions) {
            xml += "<question id=\"q" + n + "\">" + cursor + "<title>问题" + n +
                   "</title><time>2026-12-14 08:00:00</time><numOfAnswers>2</numOfAnswers></question>";
        } else {
            // An answer record carries two history ids. For 16 the question gets 916 and the
            // user's own answer 16, so a screen that pages by the wrong one sends a cursor the
            // test can recognise. With an id of 0 only the inner one is missing.
            xml += "<question id=\"q" + n + "\"><hid>9" + n + "</hid><myanswer id=\"a" + n + "\">" + cursor +
                   "<content>回答" + n + "</content><time>2026-12-14 08:00:00</time></myanswer><title>问题" + n +
                   "</title><score>0</score></question>";
        }
    }
    return xml + (kind == HistoryKind::Questions ? "</qhistory>" : "</ahistory>") + "</yovena>";
}

// Signs in and points the app at the loopback server before a screen exists, then answers both
// history paths from `total` or from a fixed reply. open() has to come before settle(),
// footerText(), pullUpOffered() and dump(), since they all read the screen it stores in `shown`.
class MyHistoryLists : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        signIn();
        useServer(server);
        for (auto kind : {HistoryKind::Questions, HistoryKind::Answers}) {
            server.on(historyPath(kind), [this, kind](const testenv::TestServer::Request& r) {
                // A fixed reply goes before the paging and serves both paths until it is reset.
                if (auto fixed = reply.get()) return *fixed;
                // `total` records with the history ids total … 1, ten (or `limit`) before the cursor.
                const std::string before = r.queryValue("beforeitem").value_or("");
                // The cursor itself is not repeated in the next page. With 25 records the first
                // page is 25 to 16, a cursor of 16 gives 15 to 6, and a cursor of 6 gives the last
                // five.
                int from = before.empty() ? total.load() : std::stoi(before) - 1;
                const int limit = std::stoi(r.queryValue("limit").value_or("10"));
                std::vector<int> hids;
                // Stops at id 1, so with a total of 0, or after the oldest record, the page is
                // empty.
                for (int h = from; h >= 1 && static_cast<int>(hids.size()) < limit; --h) hids.push_back(h);
                return Reply::text(historyXML(kind, hids));
            });
        }
    }
    std::shared_ptr<YVPullTableViewController> make(HistoryKind kind) {
        if (kind == HistoryKind::Questions) return std::make_shared<YVUserQuestionsViewController>();
        return std::make_shared<YVUserAnswersViewController>();
    }
    // Every call builds a new navigation controller with a plain screen at its root, so the list
    // has something to be popped to. Pass wait as false to look at the table before the first
    // answer is in. The function must stay void, because ASSERT_TRUE returns from it.
    void open(const std::shared_ptr<YVPullTableViewController>& screen, bool wait = true) {
        shown = screen;
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        if (wait) {
            ASSERT_TRUE(settle());
        }
    }
    bool settle() { return mylists::settle(*shown); }
    std::vector<std::string> cursorsSent(HistoryKind kind) {
        std::vector<std::string> out;
        // A request that lacks the cursor parameter altogether is listed as "-", which keeps it
        // apart from one that carries the parameter without a value.
        for (const auto& r : server.requestsTo(historyPath(kind)))
            out.push_back(r.queryValue("beforeitem").value_or("-"));
        return out;
    }
    std::string footerText() { return mylists::footerText(*shown); }
    bool pullUpOffered() { return mylists::pullUpOffered(*shown); }
    std::string dump() { return shown->tableView->recursiveDescription(); }

    testenv::TestServer server;
    // Both are read by the test server's thread while a case changes them.
    std::atomic<int> total{25};
    // While this holds a reply the handler returns it unchanged; once reset, paging by `total`
    // applies again.
    testenv::SharedReply reply;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVPullTableViewController> shown;
};

// The two screens each have their own questionsData, so the common base must be cast to the right
// one. Another kind of screen, or null, counts as 0 rows.
size_t rowsOf(const std::shared_ptr<YVPullTableViewController>& screen) {
    if (auto q = std::dynamic_pointer_cast<YVUserQuestionsViewController>(screen)) return q->questionsData.size();
    if (auto a = std::dynamic_pointer_cast<YVUserAnswersViewController>(screen)) return a->questionsData.size();
    return 0;
}

}  // namespace

// With 25 records the pages hold 10, 10 and 5. The third is shorter than the limit, which ends the
// list without a further request.
TEST_F(MyHistoryLists, PagesAreNamedByTheLastRowsHistoryIdUntilAShortPage) {
    for (auto kind : {HistoryKind::Questions, HistoryKind::Answers}) {
        SCOPED_TRACE(historyPath(kind));
        auto screen = make(kind);
        open(screen);
        EXPECT_EQ(server.requestsTo(historyPath(kind)).at(0).queryValue("limit").value_or(""), "10");
        EXPECT_EQ(rowsOf(screen), 10u);
        EXPECT_TRUE(pullUpOffered());
        // Each pull is settled before the next, because its cursor comes from the last row the
        // previous page added.
        for (int pull = 0; pull < 2; ++pull) {
            screen->beginToReloadData(PTRRefreshFooter);
            ASSERT_TRUE(settle());
        }
        // Answers page by their own answer's history id, not the question's record id ("9n").
        EXPECT_EQ(cursorsSent(kind), (std::vector<std::string>{"", "16", "6"}));
        EXPECT_EQ(rowsOf(screen), 25u);
        EXPECT_EQ(footerText(), "已加载全部");
        EXPECT_EQ(shown->tableView->separatorStyle, UITableViewCellSeparatorStyle::SingleLine);
    }
}

TEST_F(MyHistoryLists, AnEmptyHistoryShowsItsPlaceholderOnlyOnceAnswered) {
    total = 0;
    struct Case {
        HistoryKind kind;
        const char* placeholder;
    } cases[] = {{HistoryKind::Questions, "暂无提问记录"}, {HistoryKind::Answers, "暂无回答记录"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placeholder);
        auto screen = make(c.kind);
        // Not waited for, so that the table can be checked while the first request is still open.
        open(screen, false);
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);  // nothing while the first page loads
        ASSERT_TRUE(settle());
        // The placeholder is a table row of its own: one row although there are no records, as
        // tall as the whole view.
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(screen->tableView.get(),
                                                           NSIndexPath::indexPathForRowInSection(0, 0)),
                  screen->view()->bounds().size.height);
        EXPECT_NE(dump().find(c.placeholder), std::string::npos);
        EXPECT_EQ(screen->tableView->separatorStyle, UITableViewCellSeparatorStyle::None);
        EXPECT_EQ(footerText(), "已加载全部");
        // A pull-up on the empty list asks for the first page again.
        screen->beginToReloadData(PTRRefreshFooter);
        ASSERT_TRUE(settle());
        EXPECT_EQ(cursorsSent(c.kind), (std::vector<std::string>{"", ""}));
    }
}

TEST_F(MyHistoryLists, AFullPageFollowedByAnEmptyOneEndsTheList) {
    // Exactly one full page. From ten rows the screen cannot tell whether more follow, so it keeps
    // offering the pull-up and learns of the end only from the empty second page.
    total = 10;
    auto screen = make(HistoryKind::Questions);
    open(screen);
    EXPECT_TRUE(pullUpOffered());
    screen->beginToReloadData(PTRRefreshFooter);
    ASSERT_TRUE(settle());
    EXPECT_EQ(rowsOf(screen), 10u);
    EXPECT_EQ(footerText(), "已加载全部");
}

TEST_F(MyHistoryLists, FailuresToastAndKeepTheRowsAndTheUser) {
    for (auto kind : {HistoryKind::Questions, HistoryKind::Answers}) {
        SCOPED_TRACE(historyPath(kind));
        // After the first kind, the last failure is still set as the reply; without this reset the
        // second screen would never get its ten rows.
        reply.reset();
        auto screen = make(kind);
        open(screen);
        struct Case {
            const char* what;
            // Each reply fails at another stage: a refusing status, a missing result record, a
            // closed connection and a body that cannot be parsed.
            Reply reply;
            const char* toast;  // null: any text
        } cases[] = {
            {"session status", Reply::text(historyXML(kind, {}, 101, "请重新登录")), "请重新登录"},
            {"refused without message", Reply::text(historyXML(kind, {}, 3)), "服务器数据错误"},
            {"no result record", Reply::text(historyXML(kind, {5}, 0, nullptr, false)), "服务器数据不可用"},
            {"transport failure", Reply::closing(), nullptr},
            {"not XML", Reply::text("<yovena><result>"), ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Clears the message of the case before, so that a toast left over from it cannot
            // satisfy this one.
            TMMessageCenter::resetForTesting();
            reply = c.reply;
            // A pull-down asks for the first page anew. The old rows may be replaced only once a
            // good answer is in, so all ten must survive the failure.
            screen->beginToReloadData(PTRRefreshHeader);
            ASSERT_TRUE(settle());
            EXPECT_FALSE(screen->isReloading());
            EXPECT_EQ(rowsOf(screen), 10u);
            EXPECT_TRUE(pullUpOffered());
            // The text of a transport failure is left open; there it is enough that some message
            // appears.
            if (c.toast) {
                EXPECT_EQ(toast(), c.toast);
            } else {
                EXPECT_NE(toast(), "");
            }
        }
        // Even the status that asks for a new sign-in only shows its message: the user must still
        // be signed in after all the failures.
        EXPECT_EQ(YVLoginManager::sharedLoginManager()->loginType, 2);
    }
}

TEST_F(MyHistoryLists, AFirstAnswerThatFailsLeavesNoRows) {
    reply = Reply::text(historyXML(HistoryKind::Answers, {}, 7, "稍后再试"));
    auto screen = make(HistoryKind::Answers);
    open(screen);
    EXPECT_EQ(toast(), "稍后再试");
    // The placeholder means the server said there are no records. A failed first load has not
    // learned that, so it shows neither rows nor placeholder.
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    EXPECT_EQ(dump().find("暂无回答记录"), std::string::npos);
}

TEST_F(MyHistoryLists, AReloadDuringALoadMoreDiscardsThatPage) {
    for (auto kind : {HistoryKind::Questions, HistoryKind::Answers}) {
        SCOPED_TRACE(historyPath(kind));
        auto screen = make(kind);
        open(screen);
        // Deliberately not settled: the load-more has to be still in flight when the reload
        // starts.
        screen->beginToReloadData(PTRRefreshFooter);
        total = 30;  // five newer records arrived meanwhile
        // The notification makes the list reload from its first page, and the pending older page
        // must then be dropped.
        NSNotificationCenter::defaultCenter().postNotificationName("refreshAfterReAskOrReanswer");
        ASSERT_TRUE(settle());
        // First page, load-more and reload. All three are sent, but only the first page of the
        // reload may fill the table: appending the late page would give 20 rows instead of 10.
        EXPECT_EQ(cursorsSent(kind).size(), 3u);
        EXPECT_EQ(rowsOf(screen), 10u);
        // Record 30 exists only since the total was raised, so finding it proves the rows come
        // from the reload.
        EXPECT_NE(dump().find("问题30"), std::string::npos);
        EXPECT_TRUE(pullUpOffered());
        // Back to 25, so that record 30 is new for the next kind as well.
        total = 25;
    }
}

TEST_F(MyHistoryLists, ALastRowWithoutACursorEndsThePagingInsteadOfRepeatingTheFirstPage) {
    for (auto kind : {HistoryKind::Questions, HistoryKind::Answers}) {
        SCOPED_TRACE(historyPath(kind));
        // Ten records make a full page, so the pull-up is offered, but the last one has no cursor
        // to continue from.
        reply = Reply::text(historyXML(kind, {20, 19, 18, 17, 16, 15, 14, 13, 12, 0}));
        auto screen = make(kind);
        open(screen);
        ASSERT_TRUE(pullUpOffered());
        screen->beginToReloadData(PTRRefreshFooter);
        ASSERT_TRUE(settle());
        // The pull-up must not reach the server: without a cursor it would fetch the first page
        // again and add the same ten rows twice.
        EXPECT_EQ(cursorsSent(kind).size(), 1u);
        // No request is made, so no answer will end the loading state; the screen has to leave it
        // by itself.
        EXPECT_FALSE(screen->isReloading());
        EXPECT_EQ(rowsOf(screen), 10u);
        EXPECT_EQ(footerText(), "已加载全部");
    }
}

TEST_F(MyHistoryLists, OfflineTheFirstPageComesFromTheStoreAndPullUpsStillAsk) {
    auto online = make(HistoryKind::Questions);
    // Must run while online, since this answer is what the store later hands out.
    open(online);
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    // From here a first-page request to the server would come back empty, so ten rows can only
    // have come from the store.
    total = 0;
    auto offline = make(HistoryKind::Questions);
    open(offline);
    EXPECT_EQ(rowsOf(offline), 10u);  // the stored answer of the same first-page request
    EXPECT_EQ(server.requestsTo(historyPath(HistoryKind::Questions)).size(), 1u);
    offline->beginToReloadData(PTRRefreshFooter);
    settle();
    // The second entry is the pull-up: it was sent although the network counts as unreachable,
    // with its cursor taken from the last stored row.
    EXPECT_EQ(cursorsSent(HistoryKind::Questions), (std::vector<std::string>{"", "16"}));
}

TEST_F(MyHistoryLists, ATapOpensTheQuestionOrTheAskingScreenByTheAudit) {
    // An empty history, so the first tap lands on the placeholder row, which has no record behind
    // it.
    total = 0;
    auto questions = std::make_shared<YVUserQuestionsViewController>();
    open(questions);
    // The placeholder row opens nothing.
    questions->tableViewDidSelectRowAtIndexPath(questions->tableView.get(),
                                                NSIndexPath::indexPathForRowInSection(0, 0));
    EXPECT_EQ(nav->topViewController(), questions);

    struct QuestionCase {
        std::optional<std::string> auditId;
        bool solved;
        bool reAsk;
    } questionCases[] = {{std::nullopt, false, false}, {"", false, false}, {"9001", false, true}, {"9002", true, true}};
    for (const auto& c : questionCases) {
        SCOPED_TRACE(c.auditId.value_or("(none)"));
        auto record = std::make_shared<YVUserQuestionObject>();
        record->dataID = "q7";
        record->auditId = c.auditId;
        record->solved = c.solved;
        // Records are put in directly, without the server. The table has to be reloaded before the
        // tap so that its rows match them.
        questions->questionsData = {record};
        questions->tableView->reloadData();
        questions->tableViewDidSelectRowAtIndexPath(questions->tableView.get(),
                                                    NSIndexPath::indexPathForRowInSection(0, 0));
        auto top = nav->topViewController();
        if (c.reAsk) {
            auto publish = std::dynamic_pointer_cast<YVNewPublishQuestionViewController>(top);
            ASSERT_TRUE(publish);
            EXPECT_TRUE(publish->judgeReAsk);
            // The asking screen must receive this very record, not just its id.
            EXPECT_EQ(publish->reAskObject, record);
        } else {
            auto detail = std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(top);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->questionID().value_or(""), "q7");
        }
        // Returns to the list without animation, so the next case starts with it on top and cannot
        // mistake this screen for its own result.
        nav->popToViewController(questions, false);
    }

    auto answers = std::make_shared<YVUserAnswersViewController>();
    open(answers);
    // The route depends first on whether the record has an own answer, then on that answer's audit
    // id: no own answer, a non-empty id, or neither.
    enum class Opens { SingleAnswer, ReAnswer, AllAnswers };
    struct AnswerCase {
        const char* what;
        bool hasOwn;
        std::optional<std::string> auditId;
        bool adopted;
        Opens opens;
    } answerCases[] = {
        {"passed", true, std::nullopt, false, Opens::SingleAnswer},
        {"empty audit id", true, "", false, Opens::SingleAnswer},
        {"failed", true, "9003", false, Opens::ReAnswer},
        {"no own answer", false, std::nullopt, false, Opens::AllAnswers},
    };
    for (const auto& c : answerCases) {
        SCOPED_TRACE(c.what);
        auto record = std::make_shared<YVUserAnswerObject>();
        record->dataID = "q8";
        // Without an own answer the audit id of the case has nowhere to go and is not used.
        if (c.hasOwn) {
            record->myanswer = std::make_shared<YVMyAnswerObject>();
            record->myanswer->dataID = "a8";
            record->myanswer->auditId = c.auditId;
            record->myanswer->selected = c.adopted;
        }
        answers->questionsData = {record};
        answers->tableView->reloadData();
        answers->tableViewDidSelectRowAtIndexPath(answers->tableView.get(),
                                                  NSIndexPath::indexPathForRowInSection(0, 0));
        auto top = nav->topViewController();
        switch (c.opens) {
            // An answer that passed needs both ids: the question's and that of the user's own
            // answer.
            case Opens::SingleAnswer: {
                auto detail = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(top);
                ASSERT_TRUE(detail);
                EXPECT_EQ(detail->questionID.value_or(""), "q8");
                EXPECT_EQ(detail->answerID.value_or(""), "a8");
                EXPECT_FALSE(detail->middle);
                break;
            }
            case Opens::ReAnswer: {
                auto publish = std::dynamic_pointer_cast<YVNewPublishQuestionViewController>(top);
                ASSERT_TRUE(publish);
                EXPECT_TRUE(publish->judgeReAnswer);
                // Here the own answer is handed over, not the whole record as with a question.
                EXPECT_EQ(publish->reAnswerObject, record->myanswer);
                break;
            }
            // With no own answer there is no answer id to open, so the tap leads to the question
            // itself.
            case Opens::AllAnswers: {
                auto detail = std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(top);
                ASSERT_TRUE(detail);
                EXPECT_EQ(detail->questionID().value_or(""), "q8");
                break;
            }
        }
        nav->popToViewController(answers, false);
    }
}

TEST_F(MyHistoryLists, TheBackArrowPopsTheList) {
    auto screen = std::make_shared<YVUserQuestionsViewController>();
    open(screen);
    // Called as the navigation bar would on a back tap; the list must cope with a null bar and
    // item.
    EXPECT_TRUE(screen->navigationBarShouldPopItem(nullptr, nullptr));
    // Runs the main loop one second ahead, so a pop that is still under way can finish before the
    // top screen is read.
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_NE(nav->topViewController(), screen);
}
