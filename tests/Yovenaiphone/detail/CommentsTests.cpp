// The comments screen against a test server and its comment cell: reply rows, taps on own and
// other users' names, reused rows, names and times that read whole or end with an ellipsis, the
// empty list, reloads after a posted comment that keep the rows on failure, leaving during the
// first load, and two comments screens on one stack.
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "Yovenaiphone/detail/YVCommentTableViewCell.h"
#include "Yovenaiphone/detail/YVCommentsViewController.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

using CommentRowCell = YVCommentTableViewCell;

namespace {

// The myself flag marks the user's own name, which the cell tests expect in grey and without a
// post when tapped.
std::shared_ptr<YVCommentUser> author(const std::string& id, const std::string& name, bool myself) {
    auto u = std::make_shared<YVCommentUser>();
    u->dataID = id;
    u->nickname = name;
    u->myself = myself;
    return u;
}

// A reply is a comment with a thread entry that holds the replied-to user. Passing null leaves the
// thread empty, which the cell must take as a plain comment.
std::shared_ptr<YVCommentObject> comment(std::shared_ptr<YVCommentUser> by, std::shared_ptr<YVCommentUser> repliedTo) {
    auto c = std::make_shared<YVCommentObject>();
    c->dataID = "1";
    c->user = std::move(by);
    c->content = "三潭印月的船票是五十五元吗？";
    if (repliedTo) {
        auto t = std::make_shared<YVCommentThread>();
        t->user = std::move(repliedTo);
        c->thread.push_back(t);
    }
    return c;
}

// The user ids of "gotoGuestStatue" posts while it lives.
struct GuestPosts : NSObject {
    std::vector<std::string> ids;
    static std::shared_ptr<GuestPosts> observe() {
        auto log = std::make_shared<GuestPosts>();
        // The block holds a plain pointer to the log. A shared pointer here would let the
        // registration keep its own observer alive, and the log would outlast the test case that
        // made it.
        NSNotificationCenter::defaultCenter().addObserver(log, "gotoGuestStatue", [raw = log.get()](const auto& n) {
            auto text = yv::TextObject::textOf(n.object.get());
            // A post whose object carries no text is logged as "?", so it still shows up as an
            // unexpected entry in the comparison.
            raw->ids.push_back(text ? *text : "?");
        });
        return log;
    }
};

// What a label shows of its text in its bounds.
std::string shownText(const UILabel& label) {
    // Lays the text out with the label's own runs and style in its current bounds and joins the
    // lines without a separator. The result equals the label's text when everything fits, even
    // over several lines; a shortened text comes out with its ellipsis.
    std::string shown;
    for (const auto& line : yv::TextLayout::lines(label.runs(), label.textStyle(), label.bounds().size)) shown += line;
    return shown;
}

class CommentCell : public ::testing::Test, protected detailtest::DetailTest {};

// ServedStack brings the test server, the navigation stack and its root screen. The tests set the
// server's answer before they push a comments screen, since the push is what starts the first
// load.
class CommentsScreen : public ::testing::Test, protected detailtest::ServedStack {
protected:
    CommentsScreen() {
        // Read for every test, as gtest builds a new fixture object for each. The file has to
        // exist, because the result is dereferenced unchecked. The tests count on two comments in
        // it.
        fixture = *yv::Files::read(testenv::sourcePath("tests/fixtures/answers/YVCommentContainerObject.xml"));
    }
    // The ids go in before the push because the load that follows sends them as qid and aid. The
    // push is not animated, so the screen is on the stack when this returns.
    std::shared_ptr<YVCommentsViewController> push() {
        auto screen = std::make_shared<YVCommentsViewController>(YVCommentsViewController::kInterfaceFile);
        screen->setDetailViewController(root);
        screen->setQuestionID("7203155");
        screen->setAnswerID("5501234");
        nav->pushViewController(screen, false);
        return screen;
    }
    // Returns an empty string both without a cover and for a cover without a label. Tests that
    // must know whether a cover is up ask for loadingView instead.
    static std::string coverText() {
        auto cover = YVLoadingCoverManager::defaultManager();
        return cover->loadingView && cover->textLabel ? cover->textLabel->text() : "";
    }
    std::string fixture;
};

}  // namespace

// The replied-to name keeps to its 70 × 20 points in the 15-point font: a name too long for them
// ends with "…" instead of being cut off. The time under the avatar shows whole in every form it
// takes, from "刚刚" to a month of another year, and reads on the screen's ground.
TEST_F(CommentCell, NamesAndTimesReadWholeOrEndWithAnEllipsis) {
    // One cell takes all the names and then all the times, so a value left over from the previous
    // content would show up as a mismatch.
    auto cell = CommentRowCell::loadFromInterfaceFile();
    for (const std::string name : {"阿哲", "文艺青年阿哲", "一个名字很长很长很长很长的老杭州", "Hangzhou_Old_Timer"}) {
        SCOPED_TRACE(name);
        cell->initData(comment(author("30555", "爱吃龙井虾仁", false), author("20417", name, false)));
        // Rules out a name that fits only because its font was made smaller.
        EXPECT_DOUBLE_EQ(cell->beRepliedName->font()->pointSize(), 15);
        const std::string shown = shownText(*cell->beRepliedName);
        const std::string ellipsis = "…";
        // A name that shows whole needs no further check. Otherwise the shown text must end with
        // the ellipsis, and what stands before it must be the beginning of the real name: "一个…"
        // would pass for a name starting with "一个".
        if (shown != name) {
            // Sizes are in bytes and the ellipsis takes three in UTF-8. A shorter text would make
            // the subtraction below wrap around, so the test stops here first.
            ASSERT_GE(shown.size(), ellipsis.size()) << "nothing of the name shows";
            EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << "cut without an ellipsis: " << shown;
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the name begins with the shown part.
            EXPECT_EQ(name.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u) << shown;
        }
    }
    const double now = NSDateSeconds(NSDateNow());
    // Ages from ten seconds to 800 days, to draw out the different wordings. The last two fall in
    // an earlier calendar year on whatever day the test runs, as no year is longer than 366 days.
    for (double ago : {10.0, 50 * 60.0, 23 * 3600.0, 5 * 86400.0, 40 * 86400.0, 400 * 86400.0, 800 * 86400.0}) {
        auto c = comment(author("30555", "爱吃龙井虾仁", false), nullptr);
        c->time = NSDateFromSeconds(now - ago);
        cell->initData(c);
        const std::string time = cell->timeLabel->text();
        EXPECT_EQ(shownText(*cell->timeLabel), time) << ago << " seconds ago";
        // The joined lines above would look whole even if the time wrapped. Asking for the natural
        // width, without a limit, shows that it fits on a single line.
        EXPECT_LE(cell->timeLabel->sizeThatFits(CGSizeZero).width, cell->timeLabel->bounds().size.width) << time;
    }
    const double ground = yv::relativeLuminance(*colorFromHexString("#f1f1f1"));
    // Measures the time's colour against the grey behind it by luminance, so the colour may change
    // as long as the text stays readable.
    EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(*cell->timeLabel->textColor()), ground), yv::kReadableContrast);
}

TEST_F(CommentCell, RepliesOwnNamesAndReusedRows) {
    // Covers who wrote the comment and whom it answers, as far as either decides a colour or a
    // post. The author's name gets 180 points alone and 130 in a reply, which leaves room for the
    // middle label and the second name on the same line.
    struct Case {
        const char* name;
        bool authorIsMe;
        std::optional<bool> repliedIsMe;  // none: no reply
        double nameWidth;
        std::vector<std::string> tapsPost;  // author, then replied-to name
    } cases[] = {
        {"someone else's comment", false, std::nullopt, 180, {"30555"}},
        {"own comment", true, std::nullopt, 180, {}},
        {"a reply to someone else", false, false, 130, {"30555", "20417"}},
        {"a reply to the user", false, true, 130, {"30555"}},
        {"the user's reply to someone", true, false, 130, {"20417"}},
    };
    // One cell serves every row in turn, as a reused row does.
    auto cell = CommentRowCell::loadFromInterfaceFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto replied = c.repliedIsMe ? author("20417", "一个名字很长很长很长很长的老杭州", *c.repliedIsMe) : nullptr;
        cell->initData(comment(author("30555", "爱吃龙井虾仁", c.authorIsMe), replied));
        EXPECT_EQ(cell->userName->frame().size.width, c.nameWidth);
        // The user's own name is grey and somebody else's is blue. The replied-to name follows the
        // same rule further down, but with a different blue.
        EXPECT_TRUE(sameColor(cell->userName->textColor(), colorFromHexString(c.authorIsMe ? "#666666" : "#0c82da")));
        const bool reply = c.repliedIsMe.has_value();
        // The three views of the reply part go together. The first two cases hide them, so the
        // third also shows that a reused cell brings them back.
        EXPECT_EQ(cell->middleLabel->isHidden(), !reply);
        EXPECT_EQ(cell->beRepliedName->isHidden(), !reply);
        EXPECT_EQ(cell->nameBtn2->isHidden(), !reply);
        if (reply) {
            // The parts of the line follow one another without a gap: author, middle label,
            // replied-to name. A change in the author's width therefore moves both of the others.
            EXPECT_EQ(cell->middleLabel->frame().origin.x, CGRectGetMaxX(cell->userName->frame()));
            EXPECT_EQ(cell->beRepliedName->frame().origin.x, CGRectGetMaxX(cell->middleLabel->frame()));
            // The name used here is far too long for 70 points, so the limit is put to the test
            // and not met by a short text.
            EXPECT_LE(cell->beRepliedName->frame().size.width, 70);
            EXPECT_LE(cell->beRepliedName->frame().size.height, 20);
            EXPECT_TRUE(sameColor(cell->beRepliedName->textColor(),
                                  colorFromHexString(*c.repliedIsMe ? "#666666" : "#30a0d7")));
        }
        // The row: name bottom + text height + 10.
        const CGRect name = cell->userName->frame();
        // Compared with a small tolerance, since the height is a sum of floating-point values.
        EXPECT_NEAR(cell->frame().size.height, CGRectGetMaxY(name) + cell->commentTitle->frame().size.height + 10,
                    0.001);
        // A new log per case, created just before the taps, so that it holds this case's posts and
        // none from earlier ones.
        auto posts = GuestPosts::observe();
        cell->avatarClick();
        // Called for replies only, as the second name's button is hidden otherwise. The order of
        // the two calls is the order of the expected ids, and a tap on the user's own name adds
        // nothing.
        if (reply) cell->repliedAvatarClick();
        EXPECT_EQ(posts->ids, c.tapsPost);
    }
}

TEST_F(CommentsScreen, ListsTheCommentsOrTheEmptyView) {
    // The second body is a successful answer without comments: status 0 has to lead to the empty
    // view and not to an error.
    struct Case {
        const char* name;
        std::string body;
        int64_t rows;
        bool emptyShown;
    } cases[] = {
        {"two comments", fixture, 2, false},
        {"none", "<yovena><result><status>0</status></result></yovena>", 0, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/comments", testenv::TestServer::Reply::text(c.body));
        auto screen = push();
        // Gives the request time to finish, so the checks below see the filled screen with the
        // loading cover gone.
        testenv::settle(2);
        EXPECT_EQ(server.lastRequest().queryValue("qid"), "7203155");
        EXPECT_EQ(server.lastRequest().queryValue("aid"), "5501234");
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(screen->commentsTableview.get(), 0), c.rows);
        EXPECT_EQ(screen->noCommentView->isHidden(), !c.emptyShown);
        EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
        const double h = UIScreen::mainScreen()->bounds().size.height;
        // The table starts below the navigation bar and leaves 53 points for the comment bar at
        // the bottom. On a screen 480 points high the table is 363 high and the bar starts at 427.
        EXPECT_EQ(screen->commentsTableview->frame(), CGRectMake(0, 65, 320, h - 64 - 53));
        EXPECT_EQ(screen->answerBackView->frame(), CGRectMake(0, h - 53, 320, 53));
        EXPECT_EQ(screen->callAnswerView->titleLabel->text(), "添加评论");
        // Leaves only the root on the stack, so the next case pushes a new screen that loads from
        // the start and cannot show these rows.
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(2);
    }
}

TEST_F(CommentsScreen, AReloadAfterAPostKeepsTheRowsWhenItFails) {
    server.on("/front/comments", testenv::TestServer::Reply::text(fixture));
    auto screen = push();
    testenv::settle(4);
    // The two rows that the failing reloads must keep. Without them the checks in the loop would
    // prove nothing, so the test stops here.
    ASSERT_EQ(screen->commentArray.size(), 2u);
    // Three ways to fail, each with its own text: an HTTP error and a reply without a result have
    // fixed texts, while a refusal shows the message that the server sent.
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        std::string text;
    } cases[] = {
        {"transport failure", testenv::TestServer::Reply::text("busy", 503), "加载失败."},
        {"refused",
         testenv::TestServer::Reply::text("<yovena><result><status>120</status><message>稍后再试</message>"
                                          "</result></yovena>"),
         "稍后再试"},
        {"no result record", testenv::TestServer::Reply::text("<yovena></yovena>"), "服务器数据不可用"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/comments", c.reply);
        // The notification stands in for a posted comment and makes the screen load its list
        // again, this time with the failing reply.
        NSNotificationCenter::defaultCenter().postNotificationName("tellCommentRefresh");
        // A short wait, because the cover has to be read while it is still up. The longer one at
        // the end of the loop lets it go before the next case.
        testenv::settle(1);
        EXPECT_EQ(coverText(), c.text);
        EXPECT_EQ(screen->commentArray.size(), 2u);
        testenv::settle(4);
    }
    // A good reload replaces the rows, without a cover.
    server.on("/front/comments",
              testenv::TestServer::Reply::text("<yovena><result><status>0</status></result>"
                                               "<comment id=\"9\"><content>新评论</content></comment>"
                                               "</yovena>"));
    // Puts text into the composer first, so that there is something to clear. The check comes
    // before any settling, which means that the notification itself clears it, not the reply.
    screen->publishAnswer->textView->setText("新评论");
    NSNotificationCenter::defaultCenter().postNotificationName("tellCommentRefresh");
    EXPECT_EQ(screen->publishAnswer->textView->text(), "") << "the composer is cleared";
    testenv::settle(1);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    // Down from two rows to one: the new list takes the place of the old one and is not added to
    // it.
    EXPECT_EQ(screen->commentArray.size(), 1u);
}

TEST_F(CommentsScreen, LeavingDuringTheFirstLoadShowsNothingLater) {
    // An answer with an error message, which a screen still waiting for it would put on a cover.
    // That makes a late reaction visible.
    server.on("/front/comments", testenv::TestServer::Reply::text("<yovena><result><status>3</status>"
                                                                  "<message>出错了</message></result></yovena>"));
    auto screen = push();
    // Runs only what is already due, so the first load has begun and its cover is up while the
    // answer is still to come. Settling here would let the reply in and miss the moment to be
    // tested.
    yv::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView);
    // Leaves through the navigation bar's delegate, as its back button would, and not by popping
    // the stack directly, so the screen's own handling of the way out takes part.
    screen->navigationBar->delegate()->navigationBarShouldPopItem(screen->navigationBar.get(), nullptr);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView) << "the cover goes at once";
    // Now the answer has time to arrive. With the screen gone it must not bring up a cover, and
    // the root must still be on top.
    testenv::settle(1);
    EXPECT_EQ(coverText(), "");
    EXPECT_EQ(nav->topViewController(), root);
}

// Both comments screens are alive on the stack when the tap is posted, so only being the visible
// one can decide which of them acts.
TEST_F(CommentsScreen, OnlyTheVisibleScreenOpensAUsersPage) {
    server.on("/front/comments", testenv::TestServer::Reply::text(fixture));
    auto first = push();
    testenv::settle(2);
    auto second = push();
    testenv::settle(2);
    NSNotificationCenter::defaultCenter().postNotificationName("gotoGuestStatue",
                                                               std::make_shared<yv::TextObject>("41200"));
    testenv::settle(2);
    // The root, two comments screens and one user page make 4. A fifth entry would mean that the
    // covered screen had pushed a page as well.
    ASSERT_EQ(nav->viewControllers().size(), 4u) << "one page, pushed once";
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // The id travels as the text object of the post and has to reach the page unchanged.
    EXPECT_EQ(page->userIDStr, "41200");
    // Behind the page, neither comments screen reacts.
    NSNotificationCenter::defaultCenter().postNotificationName("gotoGuestStatue",
                                                               std::make_shared<yv::TextObject>("30555"));
    testenv::settle(2);
    // A second user's id changes nothing now that the page covers both screens, so the stack stays
    // at 4.
    EXPECT_EQ(nav->viewControllers().size(), 4u);
}

TEST_F(CommentsScreen, TheComposerSwapsTheBars) {
    server.on("/front/comments", testenv::TestServer::Reply::text(fixture));
    auto screen = push();
    testenv::settle(2);
    // Opens the composer the way the comment bar does. The submit bar then takes over from the
    // navigation bar, which is taken out of its superview and not just hidden.
    screen->onCallAnswer();
    testenv::settle(2);
    EXPECT_FALSE(screen->publishAnswer->view()->isHidden());
    EXPECT_FALSE(screen->submitBar->isHidden());
    EXPECT_FALSE(screen->navigationBar->superview());
    // The composer has to know what it publishes and for which answer; the id is the one given to
    // the screen before it was pushed.
    EXPECT_EQ(screen->publishAnswer->publishType, "publishComment");
    EXPECT_EQ(screen->publishAnswer->answerID, "5501234");
    // Cancelling undoes the whole swap: the composer and submit bar are hidden, and the navigation
    // bar is back in the screen's own view.
    screen->cancelSubmit();
    testenv::settle(2);
    EXPECT_TRUE(screen->submitBar->isHidden());
    EXPECT_EQ(screen->navigationBar->superview(), screen->view());
    EXPECT_TRUE(screen->publishAnswer->view()->isHidden());
}
