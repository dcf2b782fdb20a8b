// The all-answers question detail screen against a test server: the footer its state chooses,
// the events it hears only while on top, votes (signed in, and signed out through the login
// screen), adoption, the local records after a post, sharing, the "关闭" chain and the load race.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "Yovenaiphone/answertab/YVMapViewController.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/detail/YVAnswerPeopleShowViewController.h"
#include "Yovenaiphone/detail/YVCommentsViewController.h"
#include "Yovenaiphone/detail/YVCoupleQuestionAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"
#include "Yovenaiphone/detail/YVMutipleHeadTitleView.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMyQuestionNoAnswerView.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/detail/YVSimilarQuestionFooterView.h"
#include "Yovenaiphone/detail/YVSimilarQuestionViewController.h"
#include "Yovenaiphone/detail/YVSingleSinilarQuestionView.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/data/UsageLogClicks.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

using Detail = YVMutipleQuestionDetailViewController;

namespace {

// Tests fill this by position, so the order of the fields matters: {"2", true} is the user's own
// answer, and {"7", false, "3", true} is an adopted one with three agreements. A new field belongs
// at the end.
struct AnswerShape {
    std::string id;
    bool mine = false;
    // Kept as text because it goes into the XML as it stands; a test can serve "x" to see how a
    // count that is no number is handled.
    std::string yes = "3";
    bool selected = false;
    std::string content = "先去断桥，再坐船去三潭印月。";
};

// One served question. An empty score leaves the score element out, which differs from a score of
// "0", and related is the number of related questions to generate.
struct QuestionShape {
    bool mine = false, solved = false, anonymous = false;
    std::optional<std::string> score;
    std::vector<AnswerShape> answers;
    int related = 0;
    std::string title = "西湖哪几个景点最值得看？";
    bool link = true;  // the record names the question's page
};

// Builds a QuestionShape: Q().mine().answers({{"1"}}).
struct Q {
    QuestionShape s;
    // The comma expression sets the field and then yields *this, so calls can be chained on a
    // temporary. The default argument lets mine() stand for true while a loop can pass its own
    // flag.
    Q& mine(bool v = true) { return s.mine = v, *this; }
    Q& solved(bool v = true) { return s.solved = v, *this; }
    Q& score(std::optional<std::string> v) { return s.score = std::move(v), *this; }
    Q& answers(std::vector<AnswerShape> v) { return s.answers = std::move(v), *this; }
    Q& related(int n) { return s.related = n, *this; }
    Q& noLink() { return s.link = false, *this; }
    // The implicit conversion copies the finished shape, so a chain can be handed directly to
    // serve() or stored in a case table without a closing build call.
    operator QuestionShape() const { return s; }
};

// Writes the server's answer for one question. Texts are inserted without escaping, so titles and
// contents in a shape must not contain "<" or "&". The user ids and nicknames of answers are
// derived from the answer's id: answer "7" comes from user "27", named 答主7.
std::string xmlOf(const std::string& id, const QuestionShape& q) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::string x = "<yovena><result><status>0</status></result><question id=\"" + id + "\">";
    x += std::string("<solved>") + flag(q.solved) + "</solved><mine>" + flag(q.mine) + "</mine><anonymous>" +
         flag(q.anonymous) + "</anonymous>";
    // Left out entirely when there is no score, because the adoption text depends on whether a
    // score is present and not on its value.
    if (q.score) x += "<score>" + *q.score + "</score>";
    x += std::string("<user id=\"10086\"><myself>") + flag(q.mine) +
         "</myself><nickname>西湖边的猫</nickname><level>6</level></user>";
    x += "<title>" + q.title + "</title><content>带着老人，不想走太多路。</content>";
    for (auto& a : q.answers) {
        x += "<answer id=\"" + a.id + "\"><mine>" + flag(a.mine) + "</mine><selected>" + flag(a.selected) +
             "</selected><time>2025-03-18 22:15:09</time>";
        x += "<user id=\"2" + a.id + "\"><nickname>答主" + a.id + "</nickname><level>4</level></user>";
        x += "<content>" + a.content + "</content>";
        // The disagreements are fixed at 1 and the comments at 2, so a test that votes against an
        // answer expects "2" afterwards.
        x += "<numOfAgreements><yes>" + a.yes + "</yes><no>1</no><comment>2</comment></numOfAgreements></answer>";
    }
    x += "</question>";
    // Related questions get the ids "90", "91" and so on, and the block is missing when there are
    // none. A test that follows a related question has to serve these ids itself.
    if (q.related) {
        x += "<related>";
        for (int i = 0; i < q.related; ++i)
            x += "<question id=\"9" + std::to_string(i) + "\"><title>相关问题" + std::to_string(i) +
                 "</title><numOfAnswers>2</numOfAnswers><numOfAgreements>0</numOfAgreements></question>";
        x += "</related>";
    }
    if (q.link) x += "<wapinfo><url>http://127.0.0.1/view/question?id=" + id + "</url></wapinfo>";
    x += "</yovena>";
    return x;
}

// The smallest answer that counts as success; it serves the requests whose result is just a
// status, such as votes, adoption and an empty comment list.
const char* kStatusOK = "<yovena><result><status>0</status></result></yovena>";

// Tests describe questions with serve(), show one with open(), send the events a cell or header
// would send with post(), and then look at the screen's fields and at the requests the server
// received.
class DetailScreen : public ::testing::Test, protected detailtest::ServedStack {
protected:
    DetailScreen() {
        server.on("/front/agree", testenv::TestServer::Reply::text(kStatusOK));
        server.on("/front/select", testenv::TestServer::Reply::text(kStatusOK));
    }

    // Stores or replaces the shape for an id. The handler looks it up when a request arrives, so a
    // screen that is already loaded shows the change only after it loads again.
    void serve(const std::string& id, const QuestionShape& q) {
        questions.withLocked([&](auto& served) { served[id] = q; });
    }
    void unserve(const std::string& id) {
        questions.withLocked([&](auto& served) { served.erase(id); });
    }
    // One handler answers for all ids by looking up the served shapes. It copies the shape out
    // under the lock and builds the XML afterwards, so the main thread isn't held up while the
    // text is written.
    void installQuestions() {
        server.on("/front/q", [this](const testenv::TestServer::Request& r) {
            auto id = r.queryValue("id").value_or("");
            // The return type is spelled out because the two returns differ in type: nullopt for
            // an unknown id, and a copy of the shape for a known one.
            auto shape = questions.withLocked([&](const auto& served) -> std::optional<QuestionShape> {
                auto it = served.find(id);
                if (it == served.end()) return std::nullopt;
                return it->second;
            });
            // An id that isn't served gets status 103 with a message, not a transport error. The
            // tests use this with unserve() to play a question that was deleted.
            if (!shape)
                return testenv::TestServer::Reply::text(
                    "<yovena><result><status>103</status><message>问题不存在或已被删除</message></result></yovena>");
            return testenv::TestServer::Reply::text(xmlOf(id, *shape));
        });
    }

    // Installs the question handler, pushes the screen without animation and lets two seconds pass
    // so the first load is finished on return. The id has to be set before the push. Tests with
    // their own reply for /front/q build the screen themselves, since this call would put the
    // question handler in place of that reply.
    std::shared_ptr<Detail> open(const std::string& id) {
        installQuestions();
        auto detail = std::make_shared<Detail>();
        detail->setQuestionID(id);
        nav->pushViewController(detail, false);
        testenv::settle(2);
        return detail;
    }

    // Compares the path without its query and counts since the last clearRequests(). The first
    // load of a screen is included, so "no reload" reads as 1 for /front/q.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (auto& r : server.requests())
            if (r.path == path) ++n;
        return n;
    }
    // Wraps the text in a TextObject, the form in which ids travel with these notifications. The
    // overload without text posts the name with no object.
    static void post(const char* name, const std::string& text) {
        NSNotificationCenter::defaultCenter().postNotificationName(name, std::make_shared<yv::TextObject>(text));
    }
    static void post(const char* name) { NSNotificationCenter::defaultCenter().postNotificationName(name); }

    // Set by the case on the main thread, read by the server's thread.
    yv::Locked<std::map<std::string, QuestionShape>> questions;
};

// Gives an empty string when the record has no counts, so a comparison fails plainly and no null
// is followed. A row outside the list makes at() throw.
std::string agreements(const Detail& d, size_t row) {
    auto& n = d.questionAnswerArray.at(row)->numOfAgreements;
    return n && n->yes ? *n->yes : "";
}

}  // namespace

TEST_F(DetailScreen, FooterFollowsTheQuestionsState) {
    enum class Footer { None, CallBar, NoAnswerNote, Related };
    struct Case {
        const char* name;
        QuestionShape q;
        Footer footer;
    } cases[] = {
        {"own question without answers", Q().mine(), Footer::NoAnswerNote},
        {"own question with answers", Q().mine().answers({{"1"}}), Footer::None},
        {"someone else's unsolved question", Q().answers({{"1"}, {"2"}}), Footer::CallBar},
        {"already answered by the user", Q().answers({{"1"}, {"2", true}}), Footer::None},
        {"solved with related questions", Q().solved().answers({{"1"}}).related(5), Footer::Related},
        {"solved without related questions", Q().solved().answers({{"1"}}), Footer::None},
        {"own solved question with related ones", Q().mine().solved().related(2), Footer::Related},
    };
    const double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    // Each case has its own question id, so the shapes don't replace one another on the server and
    // no case can be answered with the record of an earlier one.
    int id = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string qid = std::to_string(++id);
        serve(qid, c.q);
        auto d = open(qid);
        ASSERT_TRUE(d->question);
        auto footer = d->questionTableView->tableFooterView();
        // The table's frame is the same in all cases because the footers scroll inside it. On the
        // single-answer screen the call strip lies outside the table and takes height from it.
        EXPECT_EQ(d->questionTableView->frame(), CGRectMake(0, 65, 320, screenHeight - 64));
        switch (c.footer) {
            case Footer::None:
                EXPECT_FALSE(footer);
                break;
            case Footer::CallBar:
                ASSERT_TRUE(footer);
                // The bar itself is the footer here, without a wrapper, and its inner view is
                // shifted up by 5 points.
                EXPECT_EQ(footer, d->answerBackView);
                EXPECT_EQ(footer->frame().size, CGSizeMake(320, 48));
                EXPECT_EQ(d->callAnswerView->frame().origin.y, -5);
                break;
            case Footer::NoAnswerNote: {
                auto note = std::dynamic_pointer_cast<YVMyQuestionNoAnswerView>(footer);
                ASSERT_TRUE(note);
                // The note fills what the header leaves free, but is at least 300 points high. On
                // a 568-point screen a header of 120 leaves 568 - 64 - 120 = 384, which is used; a
                // header of 250 leaves 254, so 300 applies.
                const double rest = screenHeight - 64 - d->questionDetailHeadView->frame().size.height;
                EXPECT_EQ(note->frame().size.height, std::max(rest, 300.0));
                break;
            }
            case Footer::Related: {
                ASSERT_TRUE(footer);
                // The card sits in a wrapper view that is 10 points taller and insets it by 5. The
                // footer is therefore not the card, and tests reach the card through the wrapper's
                // first subview.
                ASSERT_EQ(footer->subviews().size(), 1u);
                auto related = std::dynamic_pointer_cast<YVSimilarQuestionFooterView>(footer->subviews()[0]);
                ASSERT_TRUE(related);
                EXPECT_EQ(footer->frame().size.height, related->frame().size.height + 10);
                EXPECT_EQ(related->frame().origin.x, 5);
                // The 2 stands for the title bar and the more bar. With five related questions
                // served, the rows must still stop at kMaxRows.
                EXPECT_LE(related->subviews().size(), 2 + YVSimilarQuestionFooterView::kMaxRows);
                break;
            }
        }
        // The last answer row is 10 points taller than its cell.
        const size_t rows = d->questionAnswerArray.size();
        // Checks the height method against the cell the same screen builds. With two answers, row
        // 0 must match its cell exactly and row 1 must be 10 points higher; without answers the
        // loop does nothing.
        for (size_t r = 0; r < rows; ++r) {
            auto path = NSIndexPath::indexPathForRowInSection(static_cast<int64_t>(r), 0);
            auto cell = d->tableViewCellForRowAtIndexPath(d->questionTableView.get(), path);
            EXPECT_EQ(d->tableViewHeightForRowAtIndexPath(d->questionTableView.get(), path),
                      cell->frame().size.height + (r + 1 == rows ? 10 : 0));
        }
        // Going back to the root lets the next case start from an empty stack, with no earlier
        // detail screen listening below it.
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(2);
    }
}

TEST_F(DetailScreen, TheRelatedCardOffersMoreOnlyFromThreeQuestions) {
    // The limit lies between two and three: with 2 related questions both rows show and there is
    // no more bar, with 3 there is one, and with 5 the rows stay at 3.
    struct Case {
        int related;
        size_t rows;
        bool more;
    } cases[] = {{1, 1, false}, {2, 2, false}, {3, 3, true}, {5, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.related);
        const std::string qid = "r" + std::to_string(c.related);
        serve(qid, Q().solved().answers({{"1"}}).related(c.related));
        auto d = open(qid);
        auto footer = d->questionTableView->tableFooterView();
        ASSERT_TRUE(footer && !footer->subviews().empty());
        auto card = std::dynamic_pointer_cast<YVSimilarQuestionFooterView>(footer->subviews()[0]);
        ASSERT_TRUE(card);
        size_t rows = 0;
        double rowsHeight = 0;
        // Rows are told from the title bar and the more bar by their class, and their heights are
        // summed because the card's height follows from them.
        for (auto& v : card->subviews())
            if (auto row = std::dynamic_pointer_cast<YVSingleSinilarQuestionView>(v)) {
                ++rows;
                rowsHeight += row->frame().size.height;
            }
        EXPECT_EQ(rows, c.rows);
        // This has to stop the test when it fails, since the steps below follow moreBar without
        // another check. The bar isn't built at all for fewer than three questions, so null is the
        // expected value there.
        ASSERT_EQ(static_cast<bool>(card->moreBar), c.more);
        // The title bar, the rows and the more bar make the card.
        EXPECT_DOUBLE_EQ(card->frame().size.height, 37 + rowsHeight + (c.more ? 35 : 0));
        // "更多" anywhere on the card (the title bar offered it with any number of questions).
        std::function<int(const UIView&)> moreButtons = [&](const UIView& v) {
            // A hidden view ends the walk for its whole subtree: a visible button inside it can't
            // be seen, so it must not be counted.
            if (v.isHidden()) return 0;
            auto b = dynamic_cast<const UIButton*>(&v);
            int n = b && b->currentTitle() == "更多" ? 1 : 0;
            for (auto& sub : v.subviews()) n += moreButtons(*sub);
            return n;
        };
        EXPECT_EQ(moreButtons(*card), c.more ? 1 : 0);
        if (c.more) {
            EXPECT_EQ(card->moreBar->frame(), CGRectMake(5, 37 + rowsHeight, 310, 35));
            auto& table = *d->questionTableView;  // scrolled to its end, where the card is
            // Brings the end of the list into view. The largest offset is content height minus
            // visible height; with content 700 and bounds 504 that is 196, and the lower limit of
            // 0 covers content shorter than the table.
            table.setContentOffset(
                CGPointMake(0, std::max(0.0, table.contentSize().height - table.bounds().size.height)));
            // The new offset has to be laid out before the tap, because the touch is aimed at
            // where the button is in the window.
            window->layoutIfNeeded();
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*card->moreBtn));
            testenv::settle(1);
            EXPECT_TRUE(std::dynamic_pointer_cast<YVSimilarQuestionViewController>(nav->topViewController()));
        }
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(1);
    }
}

TEST_F(DetailScreen, FailuresShowTheirTextAndKeepTheScreen) {
    // The server's own message is shown when it sends one; a missing message and a missing result
    // record share one fallback text, and a failed transport has another.
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        std::string text;
    } cases[] = {
        {"status with message",
         testenv::TestServer::Reply::text(
             "<yovena><result><status>150</status><message>请稍后再试</message></result></yovena>"),
         "请稍后再试"},
        {"status without message",
         testenv::TestServer::Reply::text("<yovena><result><status>2</status></result></yovena>"), "服务器数据不可用"},
        {"no result record", testenv::TestServer::Reply::text("<yovena></yovena>"), "服务器数据不可用"},
        {"transport failure", testenv::TestServer::Reply::text("busy", 503), "加载失败."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is built by hand instead of with open(), which would install the question
        // handler over this reply.
        server.on("/front/q", c.reply);
        auto d = std::make_shared<Detail>();
        d->setQuestionID("1");
        nav->pushViewController(d, false);
        testenv::settle(1);  // the text stays 1.5 seconds
        auto cover = YVLoadingCoverManager::defaultManager();
        ASSERT_TRUE(cover->textLabel);
        EXPECT_EQ(cover->textLabel->text(), c.text);
        EXPECT_FALSE(d->question);
        EXPECT_EQ(d->tableViewNumberOfRowsInSection(d->questionTableView.get(), 0), 0);
        EXPECT_TRUE(YVLoginManager::sharedLoginManager()->userObject == nullptr) << "nobody is signed out or in";
        nav->popToRootViewControllerAnimated(false);
        // Waits longer than the 1.5 seconds the text stays, so the next case can't read the text
        // of this one.
        testenv::settle(4);
    }
}

// A hostile server costs the screen no more than a failing one: its failure text shows within a
// moment of the manual clock, and the process's memory stays within the budget.
TEST_F(DetailScreen, HostileAnswersShowTheFailureWithinBoundedTimeAndMemory) {
    // The shift by 20 turns megabytes into bytes: 200 << 20 is 209,715,200. The limit is far below
    // the gigabyte the first two servers announce or unpack to, so a screen that kept the whole
    // body would exceed it.
    constexpr uint64_t kHostileAnswerMemoryBudget = 200ull << 20;
    struct Case {
        const char* name;
        testenv::TestServer::Handler answer;
    } cases[] = {
        {"a declared gigabyte", testenv::hugeDeclaredBody()},
        {"a gigabyte of zeros gzipped", testenv::gzipBomb()},
        {"a chunked body without end", testenv::endlessChunkedBody()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/q", c.answer);
        // The counter is reset before the screen exists, so the growth measured below covers the
        // request, the reading of the answer and the display of the failure.
        testenv::PeakMemory memory;
        memory.reset();
        auto d = std::make_shared<Detail>();
        d->setQuestionID("1");
        nav->pushViewController(d, false);
        auto cover = YVLoadingCoverManager::defaultManager();
        // The failure text itself is the condition, and it must appear within one second of the
        // clock. Without the time limit an endless body could pass as a load that is merely still
        // running.
        EXPECT_TRUE(testenv::settle(1, [&] { return cover->textLabel && cover->textLabel->text() == "加载失败."; }));
        EXPECT_FALSE(d->question);
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostileAnswerMemoryBudget))
            << memory.growth() / (1 << 20) << " MB";
        // Leaves the measured peak in the test report in whole megabytes, also when the test
        // passes, so a slow rise towards the budget can be noticed.
        RecordProperty(std::string("MB above idle at the peak: ") + c.name, std::to_string(memory.growth() >> 20));
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(4);
    }
}

TEST_F(DetailScreen, OnlyTheLatestLoadChangesTheScreen) {
    serve("1", Q().answers({{"1"}, {"2"}}));
    auto d = open("1");
    // Each load has its own provider, and the screen tells loads apart by comparing providers.
    // Holding the older one here keeps it alive, so its address can't be reused by the newer one
    // and blur the comparison.
    auto older = d->provider;
    d->initDataWithId("1");
    testenv::settle(2);
    ASSERT_NE(d->provider, older);
    ASSERT_EQ(d->questionAnswerArray.size(), 2u);
    // The older request answers last, with a question that has since changed.
    auto stale = std::make_shared<YVQuestionDetailContainerObject>();
    stale->result = std::make_shared<YVStatusObject>();
    stale->question = std::make_shared<YVQuestionDetail>();
    stale->question->title = "旧的问题";
    // Plays the late callbacks directly, first a success with another title and then a failure.
    // Both name the older provider, so both must be dropped, and the two answers of the newer load
    // must remain.
    d->modelDidFinishLoadWithResult(older.get(), stale);
    d->modelDidFinishLoadWithError(older.get(), NSError{});
    EXPECT_EQ(d->question->title, "西湖哪几个景点最值得看？");
    EXPECT_EQ(d->questionAnswerArray.size(), 2u);
}

// Both screens observe the same notification names, so every event reaches both. The rule tested
// is that a screen acts on an event only while it is the top one; otherwise one tap would vote or
// push twice.
TEST_F(DetailScreen, OnlyTheScreenOnTopHearsEvents) {
    serve("1", Q().answers({{"1"}}));
    serve("2", Q().answers({{"1"}}));
    auto below = open("1");
    auto top = open("2");
    detailtest::signIn();
    // The top screen sends the vote and raises its count from 3 to 4. The lower screen also lists
    // an answer "1", so it would change too if it listened.
    post("agreeAnswerNoti", "1");
    testenv::settle(2);
    EXPECT_EQ(agreements(*top, 0), "4");
    EXPECT_EQ(agreements(*below, 0), "3") << "a vote is counted once, by the visible screen";

    // A pushed screen makes the detail screen deaf until it shows again.
    post(YVMutipleQuestionDetailHeadView::kHeadAnswersViewClickNotification);
    testenv::settle(2);
    ASSERT_TRUE(std::dynamic_pointer_cast<YVAnswerPeopleShowViewController>(nav->topViewController()));
    // Posted without an id, so a listening screen would apply it to the answer it remembers from
    // the last vote. The count staying at 4 shows that the covered screen didn't react.
    post("agreeSuccessNoti");
    EXPECT_EQ(agreements(*top, 0), "4");
    nav->popViewControllerAnimated(false);
    // Posted right after the pop with no waiting in between: the screen must be listening again as
    // soon as it is back on top.
    post("gotoGuestStatue", "20001");
    testenv::settle(2);
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userIDStr, "20001");
    // The four are the root, the lower screen, the upper screen and the user page. If the lower
    // screen had reacted as well, there would be five.
    EXPECT_EQ(nav->viewControllers().size(), 4u) << "one page, pushed by the top screen only";
}

TEST_F(DetailScreen, TheQuestionsPlaceOpensTheMapPage) {
    serve("1", Q().answers({{"1"}}));
    auto screen = open("1");
    // Remembering the depth makes the check below independent of how many screens the fixture
    // starts with; a second push for one event would show as depth + 2.
    const auto depth = nav->viewControllers().size();
    auto place = std::make_shared<YVLocationObject>();
    place->latitude = "39.99";
    place->longitude = "116.31";
    NSNotificationCenter::defaultCenter().postNotificationName(YVMutipleHeadTitleView::kGotoMapViewNotification, place);
    testenv::settle(2);
    auto map = std::dynamic_pointer_cast<YVMapViewController>(nav->topViewController());
    ASSERT_TRUE(map);
    // The map must get the very object that was posted, compared as a pointer, and not a place
    // rebuilt from its coordinates.
    EXPECT_EQ(map->location, place);
    EXPECT_EQ(nav->viewControllers().size(), depth + 1);
    // Anything else as the place opens nothing.
    nav->popViewControllerAnimated(false);
    testenv::settle(2);
    // The object posted with a notification has no fixed type, so the screen has to check it. A
    // text that looks like coordinates must be ignored in the same way as a missing place.
    NSNotificationCenter::defaultCenter().postNotificationName(YVMutipleHeadTitleView::kGotoMapViewNotification,
                                                               std::make_shared<yv::TextObject>("39.99,116.31"));
    testenv::settle(2);
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(DetailScreen, SignedInVotesCountLocally) {
    // Two records share the id "1" on purpose. One vote must reach both: "7" becomes 8, while "x"
    // is taken as 0 and becomes 1. The record with id "2" in between must stay at 3.
    serve("1", Q().answers({{"1", false, "7"}, {"2"}, {"1", false, "x"}}));
    auto d = open("1");
    detailtest::signIn();
    post("agreeAnswerNoti", "1");
    testenv::settle(2);
    // One request for the vote and still just the first load: for a signed-in user the screen
    // counts the vote in its own records and doesn't ask for the question again.
    EXPECT_EQ(requestsTo("/front/agree"), 1u);
    EXPECT_EQ(server.lastRequest().queryValue("aid"), "1");
    EXPECT_EQ(requestsTo("/front/q"), 1u) << "no reload";
    EXPECT_EQ(agreements(*d, 0), "8");
    EXPECT_TRUE(d->questionAnswerArray[0]->agreed);
    EXPECT_EQ(agreements(*d, 1), "3");
    EXPECT_FALSE(d->questionAnswerArray[1]->agreed);
    EXPECT_EQ(agreements(*d, 2), "1") << "a count that is no number starts from none";

    post("disAgreeAnswerNoti", "2");
    testenv::settle(2);
    // The served answer starts with one disagreement, so a single vote against it gives "2". The
    // agreed and disagreed marks are separate, and only the voted record gets one.
    EXPECT_EQ(*d->questionAnswerArray[1]->numOfAgreements->no, "2");
    EXPECT_TRUE(d->questionAnswerArray[1]->disagreed);

    // A result for an answer no longer in the list changes nothing.
    d->AnswerIDForAgree = "99";
    post("agreeSuccessNoti");
    EXPECT_EQ(agreements(*d, 0), "8");
    // A result names the answer its request voted on, whatever was tapped since.
    d->AnswerIDForAgree = "2";
    post("agreeSuccessNoti", "1");
    EXPECT_EQ(agreements(*d, 0), "9");
    EXPECT_EQ(agreements(*d, 1), "3");
}

// A vote changes a count in its row: the list stays where the reader scrolled it, also when the
// vote had the reader sign in first and the question is loaded again.
TEST_F(DetailScreen, AVoteKeepsTheListWhereItWas) {
    std::vector<AnswerShape> answers;
    // Ids run from "1" to "8", so the answer with id "5" is row 4 and the long answer with id "2"
    // is row 1.
    for (int i = 1; i <= 8; ++i) answers.push_back({std::to_string(i)});
    // The second answer is long: the reader unfolds it ("显示全部") before voting further down.
    for (int i = 0; i < 40; ++i) answers[1].content += "先去断桥，再坐船去三潭印月。";
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signing in for the vote");
        serve("1", Q().answers(answers));
        detailtest::signIn(signedIn ? std::optional<std::string>("10001") : std::nullopt);
        auto d = open("1");
        auto& table = *d->questionTableView;
        // Row 1 is unfolded, above the row voted on. If the reload forgot that the reader had
        // unfolded it, row 1 would shrink and everything below would move up.
        NSNotificationCenter::defaultCenter().postNotificationName("showAllContentNoti", NSNumber::numberWithInt(1));
        testenv::settle(1);
        ASSERT_TRUE(d->questionAnswerArray[1]->judgeShowAllContent);
        // The farthest the list can scroll. It must exceed 300, or the offset set next would lie
        // past the end and the test would measure a correction instead of the vote's effect.
        const double bottom = table.contentSize().height - table.bounds().size.height;
        ASSERT_GT(bottom, 300) << "the list is longer than the screen";
        table.setContentOffset(CGPointMake(0, 300));
        testenv::settle(0.5);
        // The path is section 0, row 4, the answer with id "5". Its position depends on the
        // heights of the rows above it, so keeping it proves that the unfolded row kept its
        // height.
        const double rowAt = table.rectForRowAtIndexPath({0, 4}).origin.y;
        const double headerHeight = table.tableHeaderView()->frame().size.height;
        post("agreeAnswerNoti", "5");
        testenv::settle(2);
        if (!signedIn) {
            ASSERT_TRUE(d->presentedViewController());
            detailtest::signIn();
            // The "login" notification is posted when the dismissal has finished. Posted earlier,
            // it would come while the login screen still covers the detail screen, which listens
            // only while on top.
            d->dismissViewControllerAnimated(
                true, [] { NSNotificationCenter::defaultCenter().postNotificationName("login"); });
            testenv::settle(4);
        }
        // The offset alone isn't enough: it could be right while the rows beneath it moved. The
        // offset, the row's position and the header's height together show that the reader sees
        // the same place.
        EXPECT_DOUBLE_EQ(table.contentOffset().y, 300);
        EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 4}).origin.y, rowAt) << "the rows stay where they were";
        EXPECT_DOUBLE_EQ(table.tableHeaderView()->frame().size.height, headerHeight);
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(4);
    }
}

TEST_F(DetailScreen, SignedOutVoteSignsInThenVotesOnceAndReloads) {
    // The three ways a login for a vote can end. Only the first may send the vote; after the other
    // two, a login that comes later for another reason must not bring the old vote back.
    enum class End { SignedIn, ClosedWithoutUser, SignedOutMeanwhile };
    struct Case {
        const char* name;
        End end;
        const char* agreeAnswer;
        // The loads include the first one, so 2 means one reload. A server that says the user has
        // voted before still counts as one vote request and still leads to the reload, since the
        // screen needs the user's real state.
        size_t votes, loads;
    } cases[] = {
        {"signed in: one vote, then a reload", End::SignedIn, kStatusOK, 1, 2},
        {"signed in, voted before: a reload", End::SignedIn,
         "<yovena><result><status>4</status><message>您已经投过票了</message></result></yovena>", 1, 2},
        {"login closed: the vote is dropped", End::ClosedWithoutUser, kStatusOK, 0, 1},
        {"a logout drops the vote", End::SignedOutMeanwhile, kStatusOK, 0, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its own requests. The reply to a vote is set again too, because one
        // case answers with status 4.
        server.clearRequests();
        server.on("/front/agree", testenv::TestServer::Reply::text(c.agreeAnswer));
        serve("1", Q().answers({{"1"}, {"2"}}));
        detailtest::signIn(std::nullopt);
        auto d = open("1");
        post("agreeAnswerNoti", "2");
        testenv::settle(2);
        auto loginNav = std::dynamic_pointer_cast<UINavigationController>(d->presentedViewController());
        ASSERT_TRUE(loginNav);
        EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(loginNav->topViewController()));
        // The screen remembers why it opened the login, and "agree" makes the next "login" send
        // the vote. The same notification reaches the composer, so judgeCloseLoginCallBack is set
        // to keep it from posting on a login that wasn't for it.
        EXPECT_EQ(d->afterLoginFrom, "agree");
        EXPECT_TRUE(d->publishAnswer->judgeCloseLoginCallBack) << "the composer posts nothing on this login";

        if (c.end == End::SignedIn) {
            detailtest::signIn();
            d->dismissViewControllerAnimated(
                true, [] { NSNotificationCenter::defaultCenter().postNotificationName("login"); });
        } else if (c.end == End::ClosedWithoutUser) {
            d->dismissViewControllerAnimated(true);
            testenv::settle(2);
            EXPECT_FALSE(d->publishAnswer->judgeCloseLoginCallBack) << "the composer's own next login counts";
            detailtest::signIn();  // signed in somewhere else later
            post("login");
        } else {
            // The logout comes while the login screen is still up, so the pending vote must be
            // dropped even though the detail screen is covered at that moment.
            post("logout");
            d->dismissViewControllerAnimated(true);
            testenv::settle(2);
            detailtest::signIn();
            post("login");
        }
        testenv::settle(2);
        post("login");  // a second login never sends the vote again
        testenv::settle(2);
        EXPECT_EQ(requestsTo("/front/agree"), c.votes);
        EXPECT_EQ(requestsTo("/front/q"), c.loads);
        EXPECT_EQ(d->afterLoginFrom, "");
        // The server goes on serving 3 agreements. A screen that had added the vote itself would
        // show 4, so 3 proves that the number comes from the reload.
        EXPECT_EQ(agreements(*d, 1), "3") << "the reload, not a local count, shows the vote";
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(4);
    }
}

TEST_F(DetailScreen, AdoptionAsksFirstAndNamesTheRewardOnlyWithAScore) {
    // A score of "0" still brings the sentence about the reward, since what counts is that a score
    // is there. Button 1 confirms and button 0 cancels, so the last row must send no adoption.
    struct Case {
        std::optional<std::string> score;
        const char* message;
        int64_t button;
        size_t adoptions;
    } cases[] = {
        {"0", "您确定要采纳该回答吗？\n 系统将自动把悬赏分打到对方账户", 1, 1},
        {std::nullopt, "您确定要采纳该回答吗？", 1, 1},
        {"20", "您确定要采纳该回答吗？\n 系统将自动把悬赏分打到对方账户", 0, 0},
    };
    detailtest::signIn();
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        server.clearRequests();
        serve("1", Q().mine().score(c.score).answers({{"5"}}));
        auto d = open("1");
        post("adoptAnswerNoti", "5");
        testenv::settle(2);
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        alert->dismissWithClickedButtonIndex(c.button, true);
        testenv::settle(2);
        // No adoption request may go out before the alert is answered. After a confirmation there
        // are two loads, the first one and the reload; after a cancel there is still just the
        // first, so the number is 1 + adoptions.
        EXPECT_EQ(requestsTo("/front/select"), c.adoptions);
        // Its success reloads the question.
        EXPECT_EQ(requestsTo("/front/q"), 1 + c.adoptions);
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(4);
    }
}

TEST_F(DetailScreen, PostsShowAtOnceAsLocalRecords) {
    serve("1", Q().answers({{"1"}, {"2"}}));
    auto d = open("1");
    detailtest::signIn();
    auto me = YVLoginManager::sharedLoginManager()->userObject;
    // The level is set before the post because the local record takes it from the signed-in user;
    // the test compares it further down.
    me->level = "5";
    ASSERT_TRUE(d->answerBackView) << "the call-to-answer bar before";

    using Post = YVNewPublishAnswerViewController::PostDescription;
    // The composer describes what was posted in such an object, and paramType decides what the
    // screen does with it: a new answer, a follow-up under an answer, or nothing but clearing the
    // composer.
    auto answer = std::make_shared<Post>();
    answer->paramType = "publishAnswer";
    answer->content = "我的回答";
    answer->latitude = "30.2";
    answer->longitude = "120.1";
    answer->locationName = "西湖";
    answer->images = {{1, 2, 3}};
    NSNotificationCenter::defaultCenter().postNotificationName("tellDetailViewDoFakeThing", answer);
    // Checked without waiting, so the record has to be added while the notification is being
    // handled and before the server has confirmed anything.
    ASSERT_EQ(d->questionAnswerArray.size(), 3u);
    // This is a reference into the screen's list and stays valid only while the list doesn't grow.
    // The posts further down add follow-ups inside a record or nothing at all, not another answer.
    auto& mine = d->questionAnswerArray.back();
    EXPECT_EQ(mine->dataID, "fakeID");
    EXPECT_TRUE(mine->fake && mine->mine);
    EXPECT_FALSE(mine->anonymous);
    // The three counts are texts, so the sum joins them: "0" + "0" + "0" is "000". A numeric zero
    // or a missing count would not pass here.
    EXPECT_EQ(*mine->numOfAgreements->yes + *mine->numOfAgreements->no + *mine->numOfAgreements->comment, "000");
    EXPECT_EQ(mine->user->nickname, "小悠") << "the name when there is no nickname";
    EXPECT_EQ(mine->user->level, "5");
    EXPECT_EQ(mine->location->name, "西湖");
    EXPECT_EQ(mine->fakeImageDatas.size(), 1u);
    // The record goes into the displayed list and into the question itself. If one were missed,
    // the row count and what is later read from the question would disagree.
    EXPECT_EQ(d->question->answer.size(), 3u);
    EXPECT_TRUE(d->haveMyAnswer);
    EXPECT_FALSE(d->questionTableView->tableFooterView()) << "the call-to-answer bar is gone";
    EXPECT_EQ(d->tableViewNumberOfRowsInSection(d->questionTableView.get(), 0), 3);
    ASSERT_TRUE(d->questionDetailHeadView->answerPeopleView);
    // The header is updated as well: two served answers and the local one make three participants.
    EXPECT_EQ(d->questionDetailHeadView->answerPeopleView->answerCountLabel->text(), "有3人参与回答");

    // A follow-up under answer 2, anonymous.
    post("publishFollowUpQuestion", "2");
    EXPECT_TRUE(d->publishAnswer->bottomAnonymousBtnShown);
    auto followUp = std::make_shared<Post>();
    followUp->paramType = "publishFollowedQuestion";
    followUp->content = "还有别的路线吗？";
    followUp->anonymous = "true";
    NSNotificationCenter::defaultCenter().postNotificationName("tellDetailViewDoFakeThing", followUp);
    ASSERT_EQ(d->questionAnswerArray[1]->followUp.size(), 1u);
    // The ask flag marks a question from the asker, as opposed to a supplement from the answerer.
    // Its author is therefore the question's owner, and it belongs under answer 2 while answer 1
    // stays without one.
    EXPECT_TRUE(d->questionAnswerArray[1]->followUp[0]->ask);
    EXPECT_EQ(d->questionAnswerArray[1]->followUp[0]->user, d->questionMaster);
    EXPECT_TRUE(d->questionAnswerArray[0]->followUp.empty());
    // The asker posted the follow-up anonymously, so the question as a whole becomes anonymous.
    // From then on the composer no longer offers the choice, which the next follow-up on answer 1
    // checks.
    EXPECT_TRUE(d->question->anonymous);
    EXPECT_TRUE(d->rightBox->isHidden()) << "no second submit from this screen";
    post("publishFollowUpQuestion", "1");
    EXPECT_FALSE(d->publishAnswer->bottomAnonymousBtnShown) << "an anonymous question offers no switch";

    // Anything else only clears the composer.
    auto other = std::make_shared<Post>();
    other->paramType = "publishComment";
    NSNotificationCenter::defaultCenter().postNotificationName("tellDetailViewDoFakeThing", other);
    EXPECT_EQ(d->questionAnswerArray.size(), 3u);
}

TEST_F(DetailScreen, ReminderBarNeverCoversTheLastRow) {
    serve("1", Q().answers({{"1"}}));
    auto d = open("1");
    detailtest::signIn();  // a QQ user without reminders
    // The table's height without the bar. On a 480-point screen that is 416, and with the 44-point
    // bar shown it is 372.
    const double full = UIScreen::mainScreen()->bounds().size.height - 64;
    post("infoChangedQQNotif");
    ASSERT_TRUE(d->qqNotifView);
    EXPECT_EQ(d->questionTableView->frame().size.height, full - 44);
    // Laying out again computes the table's frame anew. The height must still allow for the bar,
    // or the last row would end up behind it after any reload.
    d->initViewWithData();  // a later layout
    EXPECT_EQ(d->questionTableView->frame().size.height, full - 44);
    // The test user has no settings object at first, and missing settings count as reminders being
    // off. Turning qqremind on must hide the bar and give its 44 points back to the table.
    YVLoginManager::sharedLoginManager()->userObject->settings = std::make_shared<YVUserSettingsObject>();
    YVLoginManager::sharedLoginManager()->userObject->settings->qqremind = true;
    post("infoChangedQQNotif");
    EXPECT_TRUE(d->qqNotifView->isHidden());
    EXPECT_EQ(d->questionTableView->frame().size.height, full);
}

TEST_F(DetailScreen, SharingTextsFollowTheSolvedFlag) {
    // An unsolved question is shared by its title under a fixed heading. A solved one uses its
    // title as the heading and its first answer as the description, which stays empty if there is
    // no answer. The text for moments is filled only while the question is unsolved.
    struct Case {
        QuestionShape q;
        std::string title, description, moments;
    } cases[] = {
        {Q().answers({{"1"}}), "我分享了以下问题", "西湖哪几个景点最值得看？", "西湖哪几个景点最值得看？"},
        {Q().solved().answers({{"1"}}), "西湖哪几个景点最值得看？", "先去断桥，再坐船去三潭印月。", ""},
        {Q().solved(), "西湖哪几个景点最值得看？", "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.title + "/" + c.description);
        serve("1", c.q);
        auto d = open("1");
        d->shareBtnClick();
        std::shared_ptr<YVShareViewController> panel;
        // The panel is a child controller and not a pushed screen, and the screen has other
        // children such as the composer, so it is looked up by its class.
        for (auto& child : d->childViewControllers())
            if (auto p = std::dynamic_pointer_cast<YVShareViewController>(child)) panel = p;
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->shareMode, 0);
        EXPECT_EQ(panel->questionId, "1");
        EXPECT_EQ(panel->shareUrl, "http://127.0.0.1/view/question?id=1");
        EXPECT_EQ(panel->titleStr, c.title);
        EXPECT_EQ(panel->descriptionStr, c.description);
        EXPECT_EQ(panel->weixinFCTitle, c.moments);
        // The panel can lead to a login of its own. While it is open, the flag keeps the composer
        // from taking that login as its cue to post.
        EXPECT_TRUE(d->publishAnswer->judgeCloseLoginCallBack);
        panel->hideShare();
        testenv::settle(2);
        EXPECT_FALSE(d->publishAnswer->judgeCloseLoginCallBack) << "cleared once the panel is gone";
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(2);
    }
}

TEST_F(DetailScreen, RelatedAndSimilarScreensShareOneSourceIndexAndCloseReturnsThere) {
    serve("1", Q().solved().answers({{"1"}}).related(3));
    // These are the ids that xmlOf() gives to the first two related questions, so both steps along
    // the chain find a question to load.
    serve("90", Q().solved().answers({{"1"}}).related(3));
    serve("91", Q().answers({{"1"}}));
    auto first = open("1");
    EXPECT_FALSE(first->closeBtn);
    post("gotoQuestionDetailFromSimilar", "90");
    testenv::settle(2);
    auto second = std::dynamic_pointer_cast<Detail>(nav->topViewController());
    ASSERT_TRUE(second && second != first);
    // The source index is the place in the navigation stack to which "关闭" returns. The root is 0
    // and the first detail screen is 1; that screen sets the index on itself when it opens a
    // related question, and the next ones hand the same 1 on.
    EXPECT_EQ(first->sourceIndex, 1);
    EXPECT_EQ(second->sourceIndex, 1);
    ASSERT_TRUE(second->closeBtn);
    EXPECT_EQ(second->closeBtn->frame(), CGRectMake(70, 22.5, 40, 40));
    post("gotoQuestionDetailFromSimilar", "91");
    testenv::settle(2);
    auto third = std::dynamic_pointer_cast<Detail>(nav->topViewController());
    ASSERT_TRUE(third && third != second);
    EXPECT_EQ(third->sourceIndex, 1);
    post(YVSimilarQuestionFooterView::kShowAllSimilarNotification);
    testenv::settle(2);
    auto similar = std::dynamic_pointer_cast<YVSimilarQuestionViewController>(nav->topViewController());
    ASSERT_TRUE(similar);
    // The list of similar questions carries the index as well, so a chain that goes through it
    // still returns to where it began.
    EXPECT_EQ(similar->sourceIndex, 1);
    EXPECT_EQ(similar->questionID, "91");
    nav->popViewControllerAnimated(false);
    testenv::settle(2);

    // The stack is root, first, second, third at this point. Closing the third goes straight to
    // index 1 and so removes the second as well, where a plain back would stop at it.
    third->closeBtnClick();
    testenv::settle(2);
    EXPECT_EQ(nav->topViewController(), first);

    // An index that is not below the screen any more returns to the root, never out of range.
    for (int32_t index : {7, 2, -1}) {
        auto lone = std::make_shared<Detail>();
        lone->setQuestionID("91");
        lone->setShowCloseBtn(true);
        lone->setSourceIndex(index);
        nav->pushViewController(lone, false);
        testenv::settle(2);
        lone->closeBtnClick();
        testenv::settle(2);
        EXPECT_EQ(nav->topViewController(), root) << index;
        // Closing has just emptied the stack down to the root. Pushing the first screen again
        // restores two screens below the next one, so index 2 keeps the same meaning in each
        // round.
        nav->pushViewController(first, false);
        testenv::settle(2);
    }
}

TEST_F(DetailScreen, RowsOpenOneAnswerScreenAndCommentsOpenForTheAnswer) {
    serve("1", Q().answers({{"7"}, {"8"}}));
    auto d = open("1");
    auto path = NSIndexPath::indexPathForRowInSection(1, 0);
    d->tableViewDidSelectRowAtIndexPath(d->questionTableView.get(), path);
    // The second tap comes before anything had time to settle. The screen remembers the pushed
    // controller and ignores taps while it has one, so the stack holds root, list and one answer
    // screen.
    d->tableViewDidSelectRowAtIndexPath(d->questionTableView.get(), path);
    testenv::settle(2);
    auto single = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(nav->topViewController());
    ASSERT_TRUE(single);
    EXPECT_EQ(single->answerID, "8");
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "two quick taps push one screen";
    nav->popViewControllerAnimated(false);
    testenv::settle(2);
    // The remembered controller is cleared on the way back; if it stayed set, no row would open an
    // answer again.
    EXPECT_FALSE(d->coupleQuestionDetailViewController);

    server.on("/front/comments", testenv::TestServer::Reply::text(kStatusOK));
    post("commentAnswerNoti", "7");
    testenv::settle(2);
    auto comments = std::dynamic_pointer_cast<YVCommentsViewController>(nav->topViewController());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->questionID, "1");
    EXPECT_EQ(comments->answerID, "7");
    // The comments screen knows which detail screen opened it, and that link must point to this
    // one and not to a copy loaded for the same question.
    EXPECT_EQ(comments->detailViewController, d);

    // Fold and show-all requests for rows outside the list are ignored.
    nav->popViewControllerAnimated(false);
    testenv::settle(2);
    // The list has two rows, 0 and 1. Row 5 lies past the end and -1 before the start, and neither
    // may reach the array; the valid calls that follow show that the handlers still work
    // afterwards.
    d->answerCellClickMoreBtnWithRow(nullptr, 5);
    NSNotificationCenter::defaultCenter().postNotificationName("showAllContentNoti", NSNumber::numberWithInt(-1));
    NSNotificationCenter::defaultCenter().postNotificationName("showAllContentNoti", NSNumber::numberWithInt(1));
    EXPECT_TRUE(d->questionAnswerArray[1]->judgeShowAllContent);
    d->answerCellClickMoreBtnWithRow(nullptr, 0);
    EXPECT_TRUE(d->questionAnswerArray[0]->transformed);
}

TEST_F(DetailScreen, OfflineTheCachedAnswerIsShown) {
    serve("1", Q().answers({{"1"}, {"2"}}));
    open("1");  // answered from the network, so the answer is cached
    nav->popToRootViewControllerAnimated(false);
    testenv::settle(4);
    server.clearRequests();
    // This replaces what Reachability reports for the whole process, while the test server goes on
    // running. It shows that the screen decides by the reported status, and it has to be cleared
    // again or later tests would run offline.
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    auto cached = open("1");
    EXPECT_EQ(cached->questionAnswerArray.size(), 2u) << "the cached answer is shown";
    EXPECT_TRUE(server.requests().empty()) << "nothing goes to the network";
    Reachability::clearForcedStatus();
}

// ---- the single-answer screen ----------------------------------------------------------------------

namespace {

using Couple = YVCoupleQuestionDetailViewController;

// One row of the matrix: the question and how the screen is opened, followed by what must be
// visible. An unset row means that the screen lists no answer at all.
struct SingleMode {
    const char* name;
    QuestionShape question;
    std::optional<std::string> answerID;
    bool middle;
    std::optional<std::string> row;  // the answer shown, if any
    bool allAnswersBar;
    std::string barTitle;  // the count form of middle mode, else ""
    bool callStrip;
    bool noAnswerNote;
    std::string noteFirstLine;  // "" when the note keeps its own texts
};

class SingleAnswerScreen : public DetailScreen {
protected:
    // The id, the answer and the mode are set before the push, because the screen loads with them
    // when it appears. An answerID of nullopt opens the question without naming an answer.
    std::shared_ptr<Couple> openSingle(const std::string& id, std::optional<std::string> answerID, bool middle) {
        installQuestions();
        auto single = std::make_shared<Couple>();
        single->questionID = id;
        single->answerID = std::move(answerID);
        single->middle = middle;
        nav->pushViewController(single, false);
        testenv::settle(2);
        return single;
    }
};

}  // namespace

TEST_F(SingleAnswerScreen, ModeMatrixChoosesRowFooterAndStrip) {
    // Outside middle mode the named answer is shown, and an unknown id gives no row but still
    // offers the full list. In middle mode the user's own answer goes first even if another id was
    // named; with no own answer there is no row, and the strip invites one unless the question is
    // the user's own.
    const SingleMode modes[] = {
        {"unknown answer id", Q().answers({{"1"}, {"2"}, {"3"}}), "9", false, std::nullopt, true, "", false, false, ""},
        {"the only answer", Q().answers({{"7"}}), "7", false, "7", false, "", false, false, ""},
        {"named answer of two", Q().answers({{"7"}, {"8"}}), "8", false, "8", true, "", false, false, ""},
        {"middle, own answer wins over the id", Q().answers({{"7"}, {"8", true}}), "7", true, "8", true, "", false,
         false, ""},
        {"middle, someone else's question with 3 answers", Q().answers({{"1"}, {"2"}, {"3"}}), std::nullopt, true,
         std::nullopt, true, "查看其他3个回答", true, false, ""},
        {"middle, own question without answers", Q().mine(), std::nullopt, true, std::nullopt, false, "", false, true,
         ""},
        {"middle, someone else's question without answers", Q(), std::nullopt, true, std::nullopt, false, "", true,
         true, "这个问题现在还没人回答,"},
    };
    const double screen = UIScreen::mainScreen()->bounds().size.height;
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        serve("1", m.question);
        auto s = openSingle("1", m.answerID, m.middle);
        ASSERT_TRUE(s->question);
        EXPECT_FALSE(s->shareBtn->isHidden()) << "the page has an address to share";
        if (m.row) {
            ASSERT_EQ(s->tableViewNumberOfRowsInSection(s->questionTableView.get(), 0), 1);
            EXPECT_EQ(s->questionAnswerArray[0]->dataID, m.row);
            EXPECT_GT(s->tableViewHeightForRowAtIndexPath(s->questionTableView.get(),
                                                          NSIndexPath::indexPathForRowInSection(0, 0)),
                      0);
        } else {
            EXPECT_EQ(s->tableViewNumberOfRowsInSection(s->questionTableView.get(), 0), 0);
        }
        // The bar needs something more to show: with answer 7 as the only one it is absent, with
        // two answers it appears, and with an unknown id it remains the way to the others.
        EXPECT_EQ(s->showAllAnswerView != nullptr, m.allAnswersBar);
        if (m.allAnswersBar) {
            const auto title = s->showAllAnswerView->showButton->titleForState(UIControlStateNormal);
            if (!m.barTitle.empty()) {
                EXPECT_EQ(title, m.barTitle);
            }
            // The line between row and bar is visible just in the count form, "查看其他3个回答", where
            // the bar stands without an answer above it.
            EXPECT_EQ(s->showAllAnswerView->seperateLine->isHidden(), m.barTitle.empty());
        }
        EXPECT_EQ(s->answerBackView != nullptr, m.callStrip);
        const double tableHeight = s->questionTableView->frame().size.height;
        // The strip takes 53 points from the table. On a 480-point screen the table is 416 high
        // without it and 363 with it.
        EXPECT_EQ(tableHeight, screen - 64 - (m.callStrip ? 53 : 0));
        EXPECT_EQ(s->questionTableView->frame().origin.y, 65);
        if (m.callStrip) {
            EXPECT_EQ(s->answerBackView->frame(), CGRectMake(0, screen - 53, 320, 53));
            // The strip must hang in the screen's own view. Inside the table it would scroll away
            // with the content, as the footer of the all-answers screen does.
            EXPECT_EQ(s->answerBackView->superviewPointer(), s->view().get());
        }
        EXPECT_EQ(s->noAnswerView != nullptr, m.noAnswerNote);
        if (m.noAnswerNote) {
            EXPECT_GE(s->noAnswerView->frame().size.height, 300);
            if (!m.noteFirstLine.empty()) {
                EXPECT_EQ(s->noAnswerView->label1->text(), m.noteFirstLine);
            }
        }
        nav->popViewControllerAnimated(false);
        testenv::settle(2);
    }
}

TEST_F(SingleAnswerScreen, FailuresKeepTheScreenAndOnlyTheLatestLoadCounts) {
    serve("1", Q().answers({{"7"}}));
    auto s = openSingle("1", "7", false);
    ASSERT_EQ(s->questionAnswerArray.size(), 1u);
    // Gone on the service: its message, and the row stays.
    unserve("1");
    // A reload that fails must not empty the screen. The server answers with its status and
    // message, the message appears on the cover, and the row from the earlier load is still there.
    s->initDataWithId("1");
    testenv::settle(1);
    auto cover = YVLoadingCoverManager::defaultManager();
    ASSERT_TRUE(cover->textLabel);
    EXPECT_EQ(cover->textLabel->text(), "问题不存在或已被删除");
    EXPECT_EQ(s->questionAnswerArray.size(), 1u);

    // Two loads in a row: the first one's answer arrives but changes nothing.
    serve("1", Q().answers({{"7"}, {"8"}}));
    s->initDataWithId("1");
    // Keeping the first provider alive rules out that the second one gets the same address, so the
    // inequality below really means that the second load has a provider of its own.
    auto first = s->provider;
    serve("1", Q().answers({{"7"}, {"8"}, {"9"}}));
    s->initDataWithId("1");
    ASSERT_NE(first, s->provider);
    testenv::settle(2);
    // The count comes from the question as it was served for the last load. The screen shows one
    // answer, but it counts all three that the question has.
    EXPECT_EQ(s->totalAnswerCount, 3);
}

// Without a connection the single-answer screen still asks the network (the all-answers screen
// shows the cached answer then).
TEST_F(SingleAnswerScreen, OfflineItStillAsksTheNetwork) {
    serve("1", Q().answers({{"7"}, {"8"}}));
    openSingle("1", "7", false);  // answered from the network, so the answer is cached
    nav->popToRootViewControllerAnimated(false);
    testenv::settle(4);
    server.clearRequests();
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    // The status is cleared by a destructor because a failing ASSERT leaves the test function at
    // once. A plain call at the end would then be skipped, and the following tests would run as if
    // offline.
    struct ClearAtEnd {
        ~ClearAtEnd() { Reachability::clearForcedStatus(); }
    } clearAtEnd;
    auto s = openSingle("1", "7", false);
    // The forced status changes what the app believes about the connection, not the local server,
    // so the request gets through and is answered. Exactly one must arrive; a screen showing its
    // cached answer would send none.
    EXPECT_EQ(requestsTo("/front/q"), 1u) << "the question is asked for again";
    ASSERT_EQ(s->questionAnswerArray.size(), 1u);
    EXPECT_EQ(s->questionAnswerArray[0]->dataID, "7");
}

// "取消" of the submit bar closes the composer; the single-answer screen records it, the
// all-answers screen does not.
TEST_F(SingleAnswerScreen, CancellingTheComposerIsRecordedOnTheSingleAnswerScreen) {
    serve("1", Q().answers({{"7"}, {"8"}}));
    detailtest::signIn();
    nav->setNavigationBarHidden(true);  // as the tabs' stacks are: the screens bring their own bars
    for (bool single : {true, false}) {
        SCOPED_TRACE(single ? "single answer" : "all answers");
        // The click log is a file that grows across rounds, so it is removed first. Otherwise the
        // second round would also read the clicks of the first.
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        // The single-answer screen derives from the all-answers one, so both rounds can run the
        // same steps through a pointer to the base.
        std::shared_ptr<Detail> screen = single ? openSingle("1", "7", false) : open("1");
        screen->onCallAnswer();
        testenv::settle(1);
        ASSERT_FALSE(screen->submitBar->isHidden());
        std::shared_ptr<UIButton> cancel;
        // The button is found by its title, and it is tapped through the window instead of calling
        // the handler, so the test also fails if the button is covered or not wired.
        for (auto& v : screen->submitBar->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->titleForState(UIControlStateNormal) == "取消")
                cancel = b;
        ASSERT_TRUE(cancel);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*cancel));
        testenv::settle(1);
        EXPECT_TRUE(screen->submitBar->isHidden());
        // Opening the composer is recorded by both screens. The cancel entry is added just for the
        // single-answer screen, and comparing the whole list also catches an extra entry on the
        // other.
        std::vector<std::string> expected = {"answerBymeBtn@DetailQuestionAnswerViewController (null)"};
        if (single) expected.push_back("cancelBtn@DetailQuestionAnswerViewController (null)");
        EXPECT_EQ(covertest::loggedClicks("extra:", " "), expected);
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(1);
    }
}

TEST_F(SingleAnswerScreen, MoreControlRestsTwoSecondsAndFlipsTheExtraBar) {
    serve("1", Q().answers({{"7"}}));
    auto s = openSingle("1", "7", false);
    YVCoupleQuestionAnswerTableViewCellDelegate& cells = *s;  // as the screen's cells call it
    cells.answerCellClickMoreBtnWithRow(nullptr, 0);
    EXPECT_TRUE(s->questionAnswerArray[0]->transformed);
    cells.answerCellClickMoreBtnWithRow(nullptr, 0);
    EXPECT_TRUE(s->questionAnswerArray[0]->transformed) << "a second tap within 2 seconds does nothing";
    // The pause is two seconds, so after three the control works again. The flag then flips back
    // to false, which shows that the same control both opens and closes the extra bar.
    testenv::settle(3);
    cells.answerCellClickMoreBtnWithRow(nullptr, 0);
    EXPECT_FALSE(s->questionAnswerArray[0]->transformed);
}

TEST_F(SingleAnswerScreen, LocalAnswerBecomesTheOnlyRowAndLeavesMiddleMode) {
    serve("1", Q().answers({{"1"}, {"2"}, {"3"}}));
    detailtest::signIn();
    auto s = openSingle("1", std::nullopt, true);
    ASSERT_TRUE(s->answerBackView);
    auto answer = std::make_shared<YVNewPublishAnswerViewController::PostDescription>();
    answer->paramType = "publishAnswer";
    answer->content = "我的回答";
    answer->images = {{1, 2, 3}};
    NSNotificationCenter::defaultCenter().postNotificationName("tellDetailViewDoFakeThing", answer);
    // The all-answers screen appends a posted answer to its list, while this one replaces its
    // content: of the three served answers none remains, in the list or in the question.
    ASSERT_EQ(s->questionAnswerArray.size(), 1u);
    auto mine = s->questionAnswerArray[0];
    EXPECT_TRUE(mine->fake && mine->mine && mine->hideBottomBar);
    EXPECT_EQ(s->question->answer.size(), 1u);
    // In middle mode the screen invites an answer. With one posted, that mode ends, the total
    // becomes 1, and both the strip and the bar to the other answers have no more reason to be
    // there.
    EXPECT_FALSE(s->middle);
    EXPECT_EQ(s->totalAnswerCount, 1);
    EXPECT_FALSE(s->answerBackView) << "the call-to-answer strip is gone";
    EXPECT_FALSE(s->showAllAnswerView);

    // The answerer follows up on the answer: a supplement under it, anonymous when posted so.
    post("publishFollowUpAnswer", *mine->dataID);
    EXPECT_EQ(s->publishAnswer->publishType, "publishFollowedAnswer");
    EXPECT_EQ(s->publishAnswer->answerID, mine->dataID);
    auto followUp = std::make_shared<YVNewPublishAnswerViewController::PostDescription>();
    followUp->paramType = "publishFollowedAnswer";
    followUp->content = "补一句：早上去人少。";
    followUp->anonymous = "true";
    NSNotificationCenter::defaultCenter().postNotificationName("tellDetailViewDoFakeThing", followUp);
    ASSERT_EQ(mine->followUp.size(), 1u);
    // The flag is false because the answerer is speaking. The anonymous post marks the answer
    // here, where the asker's follow-up on the other screen marks the question.
    EXPECT_FALSE(mine->followUp[0]->ask);
    EXPECT_TRUE(mine->anonymous);
    EXPECT_FALSE(s->publishAnswer->bottomAnonymousBtnShown);
}

TEST_F(SingleAnswerScreen, BackPopsOrRemovesTheOverlayAndAllAnswersBarOpensTheList) {
    serve("1", Q().answers({{"7"}, {"8"}}));
    auto s = openSingle("1", "7", false);
    s->onCallShowAllAnswers();
    testenv::settle(2);
    auto all = std::dynamic_pointer_cast<Detail>(nav->topViewController());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->questionID(), "1");
    nav->popViewControllerAnimated(false);
    testenv::settle(2);
    // Opened by a push, the screen leaves by a pop. The composer is a child of the screen and must
    // be detached on the way, which the check on its parent confirms.
    s->back();
    testenv::settle(2);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(s->publishAnswer->parentViewController()) << "the composer is taken out";

    // Opened by a link: the screen's own navigation controller lies over the root and goes.
    auto linked = std::make_shared<Couple>();
    linked->questionID = "1";
    linked->answerID = "8";
    // With this flag, going back can't be a pop: the screen is the bottom one of its own
    // navigation controller. The controller has to be taken off the root instead, both its view
    // and its place as a child.
    linked->forJump = true;
    auto overlay = std::make_shared<UINavigationController>(linked);
    root->addChildViewController(overlay);
    root->view()->addSubview(overlay->view());
    testenv::settle(2);
    ASSERT_EQ(linked->questionAnswerArray.size(), 1u);
    linked->back();
    // Checked right after back() with no waiting, so the overlay must be removed at once and not
    // at the end of an animation.
    EXPECT_FALSE(overlay->view()->superview());
    EXPECT_FALSE(overlay->parentViewController());
}

namespace {

// The single-answer cell on screen for row 0, or null.
std::shared_ptr<YVCoupleQuestionAnswerTableViewCell> shownCell(const Couple& s) {
    return std::dynamic_pointer_cast<YVCoupleQuestionAnswerTableViewCell>(
        s.questionTableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)));
}

enum class SingleBar { Default, Asker, Answerer, None };

// Names the bar a cell shows by checking which one isn't hidden. The asker's and the answerer's
// bars are checked before the default one, so if two were visible the special one would be
// reported. None means that all three are hidden.
SingleBar barOf(const YVCoupleQuestionAnswerTableViewCell& cell) {
    if (!cell.myQuestionNotDoneBottomBar->isHidden()) return SingleBar::Asker;
    if (!cell.myAnswerNotDoneBottomBar->isHidden()) return SingleBar::Answerer;
    if (!cell.defaultBottomBar->isHidden()) return SingleBar::Default;
    return SingleBar::None;
}

}  // namespace

TEST_F(SingleAnswerScreen, EachModeShowsTheCellItsViewerNeeds) {
    // Which bar appears depends on who looks and on whether the question is still open; once it is
    // solved, asker and answerer both get the default bar. Voting is disabled in the rows where
    // the answer is the viewer's own.
    struct Case {
        const char* name;
        QuestionShape question;
        std::optional<std::string> answerID;
        bool middle;
        SingleBar bar;
        bool votesEnabled;
    } cases[] = {
        {"somebody else's answer from the all-answers list", Q().answers({{"7"}, {"8"}}), "8", false,
         SingleBar::Default, true},
        {"the asker's open question", Q().mine().answers({{"7"}}), "7", false, SingleBar::Asker, true},
        {"the asker's solved question", Q().mine().solved().answers({{"7", false, "3", true}}), "7", false,
         SingleBar::Default, true},
        {"middle mode on the user's own answer", Q().answers({{"7"}, {"8", true}}), std::nullopt, true,
         SingleBar::Answerer, false},
        {"the user's own answer on a solved question", Q().solved().answers({{"8", true}}), "8", false,
         SingleBar::Default, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        detailtest::signIn();
        serve("1", c.question);
        auto s = openSingle("1", c.answerID, c.middle);
        auto cell = shownCell(*s);
        ASSERT_TRUE(cell);
        EXPECT_EQ(barOf(*cell), c.bar);
        EXPECT_EQ(cell->agreeBtn1->isEnabled(), c.votesEnabled);
        // The height the table reserves and the height of the cell must agree, or the bottom bar
        // would be cut off or leave a gap.
        EXPECT_EQ(cell->frame().size.height,
                  s->tableViewHeightForRowAtIndexPath(s->questionTableView.get(),
                                                      NSIndexPath::indexPathForRowInSection(0, 0)));
        // The more control of a bar that has one opens the extra bar in a new cell.
        if (c.bar == SingleBar::Asker || c.bar == SingleBar::Answerer) {
            auto& more = c.bar == SingleBar::Asker ? cell->askerMoreBtn : cell->answererMoreBtn;
            // The tap makes the table build the row anew. Since this test still holds the old
            // cell, the button stays valid and the old address can't be reused, so comparing the
            // two cells is reliable.
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*more));
            testenv::settle(1);
            auto opened = shownCell(*s);
            ASSERT_TRUE(opened);
            EXPECT_NE(opened, cell) << "the row is built afresh";
            EXPECT_FALSE(opened->answerExtraView->isHidden());
        }
        nav->popViewControllerAnimated(false);
        testenv::settle(4);
    }
}

TEST_F(SingleAnswerScreen, TheAdoptStampPlaysOnceAndAPostedAnswerHasNoBar) {
    serve("1", Q().mine().solved().answers({{"7", false, "3", true}}));
    detailtest::signIn();
    installQuestions();
    auto s = std::make_shared<Couple>();
    s->questionID = "1";
    s->answerID = "7";
    // This flag is the reason the screen is built by hand here; openSingle() has no parameter for
    // it, and it must be set before the push.
    s->forAdoptAnimation = true;
    nav->pushViewController(s, false);
    testenv::settle(2);
    auto first = shownCell(*s);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->stampPlayed);
    // Playing the stamp clears the mark on the answer's record. Without that, any rebuild of the
    // row, for instance by scrolling or by the more control, would play it again.
    EXPECT_FALSE(s->questionAnswerArray[0]->selectedAnimation);
    testenv::settle(2);
    // A reload brings new records and a new cell. The screen still has its flag from the opening,
    // so the stamp must be remembered as played for it not to start again.
    s->initDataWithId("1");
    testenv::settle(2);
    auto again = shownCell(*s);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->stampPlayed) << "a reload does not replay it";
    nav->popViewControllerAnimated(false);
    testenv::settle(4);

    serve("2", Q().answers({{"1"}, {"2"}}));
    auto m = openSingle("2", std::nullopt, true);
    auto answer = std::make_shared<YVNewPublishAnswerViewController::PostDescription>();
    answer->paramType = "publishAnswer";
    answer->content = "我的回答";
    NSNotificationCenter::defaultCenter().postNotificationName("tellDetailViewDoFakeThing", answer);
    testenv::settle(1);
    auto posted = shownCell(*m);
    ASSERT_TRUE(posted);
    // A posted answer exists just on this device until the question is loaded again, so there is
    // nothing on the server to vote or comment on: no bar is shown and the comment button is off.
    EXPECT_EQ(barOf(*posted), SingleBar::None);
    EXPECT_FALSE(posted->commentBtn1->isEnabled());
    EXPECT_EQ(posted->userName->text(), "小悠");
}

// Sharing a solved question from the single-answer screen describes it with the first of all its
// answers, whichever answer the screen shows (or none, in middle mode without an own answer).
TEST_F(SingleAnswerScreen, SharingASolvedQuestionDescribesItWithItsFirstAnswer) {
    const std::string first = "先去断桥，再坐船去三潭印月。", second = "坐船游湖最省力，老人也不累。";
    // The two answers have different texts, so the description tells which one was used. The first
    // is also the adopted one.
    serve("1", Q().solved().answers({{"7", false, "3", true, first}, {"8", false, "1", false, second}}));
    // Neither case has the first answer in its own list: one shows answer 8 and the other shows
    // nothing. A description taken from the displayed rows would be the second text or empty.
    struct Case {
        const char* what;
        std::optional<std::string> answerID;
        bool middle;
        size_t rows;
    } cases[] = {{"the second answer shown", "8", false, 1}, {"middle mode, no own answer", std::nullopt, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = openSingle("1", c.answerID, c.middle);
        ASSERT_EQ(s->questionAnswerArray.size(), c.rows);
        s->shareBtnClick();
        std::shared_ptr<YVShareViewController> panel;
        for (auto& child : s->childViewControllers())
            if (auto p = std::dynamic_pointer_cast<YVShareViewController>(child)) panel = p;
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->titleStr, "西湖哪几个景点最值得看？");
        EXPECT_EQ(panel->descriptionStr, first);
        EXPECT_EQ(panel->weixinFCTitle, "");
        panel->hideShare();
        testenv::settle(1);
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(2);
    }
}

// A question whose record names no page: both detail screens keep the share button and open the
// same panel, without a link, with the question's texts.
TEST_F(SingleAnswerScreen, BothScreensShareAQuestionWithoutALinkAlike) {
    serve("1", Q().answers({{"7"}}).noLink());
    auto all = open("1");
    auto single = openSingle("1", "7", false);
    // Both screens are in one stack with the single-answer one on top, and both are asked
    // directly. The raw pointers are good for the loop because the two shared pointers above own
    // the screens.
    for (Detail* d : {static_cast<Detail*>(all.get()), static_cast<Detail*>(single.get())}) {
        SCOPED_TRACE(d == all.get() ? "all answers" : "single answer");
        ASSERT_TRUE(d->question);
        ASSERT_TRUE(d->shareBtn);
        EXPECT_FALSE(d->shareBtn->isHidden());
        d->shareBtnClick();
        std::shared_ptr<YVShareViewController> panel;
        for (auto& child : d->childViewControllers())
            if (auto p = std::dynamic_pointer_cast<YVShareViewController>(child)) panel = p;
        ASSERT_TRUE(panel);
        // A missing address and an empty one are both accepted, since either means that the panel
        // has no link to share. The title and the description must be there all the same.
        EXPECT_FALSE(panel->shareUrl && !panel->shareUrl->empty());
        EXPECT_EQ(panel->titleStr, "我分享了以下问题");
        EXPECT_EQ(panel->descriptionStr, "西湖哪几个景点最值得看？");
        panel->hideShare();
        testenv::settle(1);
    }
}

// The answers of the all-answers screen offer no "more" control: its panel would unfold empty.
TEST_F(DetailScreen, AnswerCellsOfferNoMoreControlThatUnfoldsNothing) {
    for (bool mine : {false, true}) {
        SCOPED_TRACE(mine ? "the asker" : "a reader");
        serve("1", Q().mine(mine).answers({{"1"}, {"2"}}));
        auto d = open("1");
        auto& table = *d->questionTableView;
        ASSERT_EQ(d->tableViewNumberOfRowsInSection(&table, 0), 2);
        // The cells are requested from the screen itself and not from what the table displays, so
        // the second row is checked even if it doesn't fit on the screen.
        for (int64_t row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<YVMutipleQuestionDetailAnswerTableViewCell>(
                d->tableViewCellForRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(row, 0)));
            ASSERT_TRUE(cell);
            std::function<void(const UIView&)> check = [&](const UIView& v) {
                // Hidden parts are skipped with everything inside them, so a control that exists
                // but isn't shown does no harm to the test. The walk covers the cell and all its
                // visible descendants.
                if (v.isHidden()) return;
                if (auto b = dynamic_cast<const UIButton*>(&v)) {
                    EXPECT_NE(b->currentTitle(), "更多");
                    auto image = b->imageForState(UIControlStateNormal);
                    // A more control may carry an icon without a title, so the image is compared
                    // as well. The null check comes first because a button without an image would
                    // otherwise match if the named image couldn't be loaded.
                    EXPECT_FALSE(image && image == UIImage::imageNamed("answerMore.png")) << "a more control";
                }
                for (auto& sub : v.subviews()) check(*sub);
            };
            check(*cell);
        }
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(1);
    }
}
