// The question composer: its checks, the fields and parts of each of its three posts, the
// service's verdicts, the login in the middle and the hand-over to the success page; against the
// demo service, a held-back post sent again from the message box, "my questions" and "my answers"
// keeps its pictures, reward and anonymous flag.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVUserAnswerProvider.h"
#include "Yovenaiphone/data/providers/YVUserQuestionsProvider.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Yovenaiphone/publish/ComposerTestSupport.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/Toast.h"

using QuestionComposer = YVNewPublishQuestionViewController;

namespace {

// Drives the question composer in its three modes, first against a server with scripted replies
// and then against the in-process demo service. A case opens a composer on the fixture's
// navigation stack, sets the text and the bar's state directly, submits, and lets the run loop
// turn until the request and its reply are through. The outcome is read from the recorded
// requests, the toast, the alert and the top screen. The signed-in user, the request log, the
// notification centre and the stack outlive a case, so the table loops clear what the next case
// would trip over.
enum class AskMode { Ask, ReAsk, ReAnswer };

// The replies are scripted, so a test here decides what the service says and looks at the raw form
// fields of each post. Opening, counting and submitting go through the three helpers below.
class QuestionComposerTest : public publishtest::ServedComposerTest {
protected:
    // The base SetUp comes first because it prepares the server that the two replies are
    // registered on. Both paths answer with status 0 unless a test replaces the reply, and the
    // local score of 100 is the limit the reward cases are measured against.
    void SetUp() override {
        ServedComposerTest::SetUp();
        server.on("/front/ask", testenv::TestServer::Reply::text(statusAnswer(0)));
        server.on("/front/answer", testenv::TestServer::Reply::text(statusAnswer(0)));
        signInLocally(1, 100);
    }
    // For the two repair modes the flag and the old post are handed over before the push, so the
    // composer already has them when its screen comes up. Its text box then starts with the old
    // text, while a plain question starts without such an object. The returned composer is on top
    // of the stack.
    std::shared_ptr<QuestionComposer> open(AskMode mode = AskMode::Ask) {
        auto c = std::make_shared<QuestionComposer>(QuestionComposer::kInterfaceFile);
        if (mode == AskMode::ReAsk) {
            auto q = std::make_shared<YVUserQuestionObject>();
            q->title = "旧标题";
            q->content = "旧内容";
            q->auditId = "9001";
            c->setJudgeReAsk(true);
            c->setReAskObject(q);
        } else if (mode == AskMode::ReAnswer) {
            auto a = std::make_shared<YVMyAnswerObject>();
            a->content = "旧回答";
            a->auditId = "9002";
            c->setJudgeReAnswer(true);
            c->setReAnswerObject(a);
        }
        navigation->pushViewController(c, false);
        settle();
        return c;
    }
    // The posts sent (the bar's and the usage reports' requests left out).
    std::vector<testenv::TestServer::Request> posts() const {
        // Questions are listed before answers whatever order they arrived in, so the result is
        // good for counting and for picking out a single post, not for checking the sequence
        // between the two paths.
        auto asks = server.requestsTo("/front/ask");
        auto answers = server.requestsTo("/front/answer");
        asks.insert(asks.end(), answers.begin(), answers.end());
        return asks;
    }
    // Replaces whatever the box was prefilled with and calls the submit handler directly instead
    // of tapping. It also runs the loop, so a test that needs the state between the tap and the
    // reply has to call onSubmit itself.
    void submit(const std::shared_ptr<QuestionComposer>& c, const std::string& text) {
        c->textView->textView->setText(text);
        c->onSubmit();
        settle();
    }
};

// The count is in repeats of the unit, not in bytes: 500 times \"问\" is 500 characters but 1500
// bytes in UTF-8, which shows that the composer's limits are not byte limits.
std::string repeatQuestionText(const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

}  // namespace

// The cases sit on both sides of each limit. Blanks at the ends are not counted: \"   好   \" is
// one character and refused, and 500 characters plus six blanks still pass. A line break does
// count, so \"好\\n\" reaches the minimum of two. With a score of 100, a reward of 101 is refused
// while 100 and 0 go out, and a re-answer is sent with 101 because the reward plays no part there.
TEST_F(QuestionComposerTest, ChecksTextLengthAndReward) {
    struct Case {
        const char* name;
        AskMode mode;
        std::string text;
        std::optional<std::string> reward;
        std::string toast;  // "" = sent
    } cases[] = {
        {"blanks and one character", AskMode::Ask, "   好   ", std::nullopt, "描述过短，多说点吧。"},
        {"one character and a line break", AskMode::Ask, "好\n", std::nullopt, ""},
        {"500 characters and blanks", AskMode::Ask, repeatQuestionText("问", 500) + "      ", std::nullopt, ""},
        {"501 characters", AskMode::Ask, repeatQuestionText("问", 501), std::nullopt, "提问不能超过500个字。"},
        {"re-ask of 501", AskMode::ReAsk, repeatQuestionText("问", 501), std::nullopt, "提问不能超过500个字。"},
        {"re-answer of 10000", AskMode::ReAnswer, repeatQuestionText("答", 10000), std::nullopt, ""},
        {"re-answer of 10001", AskMode::ReAnswer, repeatQuestionText("答", 10001), std::nullopt,
         "回答不可以超过10000个字。"},
        {"reward above the score", AskMode::Ask, "有悬赏的问题", "101", "悬赏分数不足！"},
        {"reward equal to the score", AskMode::Ask, "有悬赏的问题", "100", ""},
        {"reward of 0", AskMode::Ask, "有悬赏的问题", "0", ""},
        {"re-answer ignores the reward", AskMode::ReAnswer, "一个回答", "101", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's log grows over the whole test, so without this the expected count of
        // exactly one post would fail from the second sent case on.
        server.clearRequests();
        // This local hides the fixture's member of the same name, which is why the bare screen is
        // written as this->composer further down.
        auto composer = open(c.mode);
        composer->bottomView->offerScore = c.reward;
        composer->textView->textView->setText(c.text);
        composer->onSubmit();
        // A refusal shows its toast within onSubmit, so it is read before the loop runs. The
        // longer settle afterwards gives a post that should not exist the time to reach the
        // server, otherwise the check for no posts would prove little.
        const std::string shown = toast();
        settle(3);
        if (c.toast.empty()) {
            EXPECT_EQ(posts().size(), 1u);
        } else {
            EXPECT_EQ(shown, c.toast);
            EXPECT_TRUE(posts().empty());
            EXPECT_EQ(composer->textView->textView->text(), c.text) << "a refused text stays";
        }
        // Puts the stack back to the bare screen alone, so the used composer is gone and the next
        // case pushes onto the same starting point.
        navigation->setViewControllers({this->composer}, false);
        settle();
    }
}

// The title takes at most 140 UTF-16 units, and a longer text travels whole as the content as
// well: 141 characters give a title of 140 and a content of 141, not a content of the one left
// over. In the emoji case the pair fills units 140 and 141, so the title stops at 139. A re-ask
// sends its text as the title, line break included, and a re-answer sends only content and drops
// the reward of 20.
TEST_F(QuestionComposerTest, PostsTheFieldsOfEachMode) {
    const std::string t140 = repeatQuestionText("问", 140);
    const std::string t141 = repeatQuestionText("问", 141);
    const std::string emoji = repeatQuestionText("问", 139) + "😀好";  // the pair would straddle the cut
    struct Case {
        const char* name;
        AskMode mode;
        std::string text;
        bool anonymous;
        std::optional<std::string> reward;
        std::string path;
        // An empty optional means the field must be missing from the form altogether. That differs
        // from a field sent with an empty value, which would fail the comparison.
        std::optional<std::string> title, content, anonymousField, score, auditId;
        bool placeOn;  // the place the bar fixed goes along (a re-answer's bar has none)
    } cases[] = {
        {"140 goes as the title alone", AskMode::Ask, t140, false, std::nullopt, "/front/ask", t140, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, true},
        {"141 adds the content", AskMode::Ask, t141, true, "20", "/front/ask", t140, t141, "true", "20", std::nullopt,
         false},
        {"the cut keeps a character whole", AskMode::Ask, emoji, false, std::nullopt, "/front/ask",
         repeatQuestionText("问", 139), emoji, std::nullopt, std::nullopt, std::nullopt, true},
        {"re-ask", AskMode::ReAsk, "新标题\n新内容", false, std::nullopt, "/front/ask", "新标题\n新内容", std::nullopt,
         std::nullopt, std::nullopt, "9001", true},
        {"re-answer", AskMode::ReAnswer, "新回答", true, "20", "/front/answer", std::nullopt, "新回答", "true",
         std::nullopt, "9002", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto composer = open(c.mode);
        composer->bottomView->anonymousButton->setSelected(c.anonymous);
        composer->bottomView->offerScore = c.reward;
        if (c.mode != AskMode::ReAnswer) {
            // Without a fix the bar would have no place to send, and the case with the place
            // switched off would pass for the wrong reason. The check makes the missing latitude
            // there the result of the switch.
            ASSERT_TRUE(composer->bottomView->lastLocation) << "the bar took its fix";
            composer->bottomView->locationInfoShow = c.placeOn;
        }
        submit(composer, c.text);
        // Has to stop the test when nothing was sent, since front() on an empty list is undefined.
        // Exactly one also rules out a long text being split over two requests.
        ASSERT_EQ(posts().size(), 1u);
        const auto sent = posts().front();
        EXPECT_EQ(sent.path, c.path);
        EXPECT_EQ(formValue(sent, "title"), c.title);
        EXPECT_EQ(formValue(sent, "content"), c.content);
        EXPECT_EQ(formValue(sent, "anonymous"), c.anonymousField);
        EXPECT_EQ(formValue(sent, "score"), c.score);
        EXPECT_EQ(formValue(sent, "auditId"), c.auditId);
        EXPECT_EQ(formValue(sent, "latitude").has_value(), c.placeOn);
        EXPECT_EQ(formValue(sent, "longitude").has_value(), c.placeOn);
        // A place the user keeps off is not sent at all, so there is never a "hide" to send.
        for (const char* absent : {"hide", "pic1"}) EXPECT_EQ(formValue(sent, absent), std::nullopt) << absent;
        navigation->setViewControllers({this->composer}, false);
        settle();
    }
}

TEST_F(QuestionComposerTest, PicturesGoInOrderAndReachTheSuccessPage) {
    auto composer = open();
    // The three sizes differ, so the encoded files differ too, and the comparison with the success
    // page can tell if two pictures changed places.
    auto pictures = {picture(40, 30), picture(30, 40), picture(20, 20)};
    composer->bottomView->selectedImages->assign(pictures.begin(), pictures.end());
    submit(composer, "三张图片的问题");
    ASSERT_EQ(posts().size(), 1u);
    const auto sent = posts().front();
    std::vector<std::string> sentPictures;
    for (const char* key : {"pic1", "pic2", "pic3"}) {
        // Each picture is its own multipart part whose file name equals its field name. The bytes
        // are kept in field order for the comparison with the page.
        auto parts = sent.partsNamed(key);
        ASSERT_EQ(parts.size(), 1u) << key;
        EXPECT_EQ(parts.front().fileName, key);
        sentPictures.push_back(parts.front().data);
    }
    EXPECT_TRUE(sent.partsNamed("pic4").empty());

    // The cast gives null when another screen is on top, for instance a composer still waiting, so
    // the assertion guards the accesses that follow.
    auto page = std::dynamic_pointer_cast<YVPublishSuccessViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->questionImages.size(), 3u);
    // The page has to hold the very bytes that were uploaded, in the same order. Encoding the
    // pictures a second time with other settings would fail here.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(page->questionImages[i].begin(), page->questionImages[i].end()), sentPictures[i]);
    EXPECT_EQ(page->questionDic.at("paramType"), QuestionComposer::kParamTypeQuestion);
    EXPECT_EQ(page->questionDic.at("title"), "三张图片的问题");
    // The whole stack is searched, not just the top, because a composer left underneath would let
    // the user go back to a question that is already sent.
    for (const auto& vc : navigation->viewControllers())
        EXPECT_FALSE(std::dynamic_pointer_cast<QuestionComposer>(vc)) << "the composer left the stack";
}

// A refusal shows the service's own message if it has one. A status without a message and an
// answer without a result record each get a different fixed text. Status 601 is handled apart: the
// alert always has its own wording, so the \"封禁\" in the answer appears nowhere and no toast is
// shown.
TEST_F(QuestionComposerTest, VerdictsOfTheService) {
    struct Case {
        const char* name;
        AskMode mode;
        std::string answer;
        std::string toast;  // shown when the loading toast closes
        bool banned;
    } cases[] = {
        {"refusal with a message", AskMode::Ask, statusAnswer(120, "内容含有敏感词"), "内容含有敏感词", false},
        {"refusal without a message", AskMode::ReAsk, statusAnswer(150), "服务器数据错误", false},
        {"no result record", AskMode::Ask, "<yovena></yovena>", "服务器数据不可用", false},
        {"banned on a question", AskMode::Ask, statusAnswer(601, "封禁"), "", true},
        {"banned on a re-answer", AskMode::ReAnswer, statusAnswer(601), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the success reply from SetUp, and on a later round the reply of the case
        // before, for the one path this mode posts to.
        server.on(c.mode == AskMode::ReAnswer ? "/front/answer" : "/front/ask",
                  testenv::TestServer::Reply::text(c.answer));
        auto composer = open(c.mode);
        composer->textView->textView->setText("被拒绝的问题");
        composer->onSubmit();
        // Kept short on purpose: long enough for the reply to arrive and the loading toast to give
        // way, short enough that the verdict's toast is still up to be read.
        settle(0.1);
        EXPECT_EQ(toast(), c.toast);
        auto alert = UIAlertView::visibleAlertView();
        EXPECT_EQ(alert != nullptr, c.banned);
        if (alert) {
            EXPECT_EQ(alert->message(), "您的账号已封禁");
            // The alert's other button leads to the page with the rules on penalties. That page
            // then lies on top of the composer, so the check that the composer stays applies only
            // to the cases without a ban.
            alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
            settle();
            auto rules = std::dynamic_pointer_cast<YVStaticViewController>(navigation->topViewController());
            ASSERT_TRUE(rules);
            EXPECT_EQ(rules->titleStr, "作弊与处罚");
        } else {
            EXPECT_EQ(navigation->topViewController(), composer) << "the composer stays";
            EXPECT_EQ(composer->textView->textView->text(), "被拒绝的问题");
        }
        // Lets the verdict's toast run out before the next round, because the banned cases expect
        // no toast and would otherwise read the one left by the case before.
        settle(3);
        navigation->setViewControllers({this->composer}, false);
        settle();
    }
}

// The old post is sent back unchanged, which also shows that the prefilled text is enough to
// submit. For a re-ask the box joins the old title and content with a line break. The stack needs
// no reset between the rounds because closing the composer already returns to the bare screen.
TEST_F(QuestionComposerTest, ReAskAndReAnswerTellTheUserCentreAndClose) {
    for (AskMode mode : {AskMode::ReAsk, AskMode::ReAnswer}) {
        auto composer = open(mode);
        EXPECT_EQ(composer->textView->textView->text(), mode == AskMode::ReAsk ? "旧标题\n旧内容" : "旧回答");
        int told = 0;
        // Serves only as the identity under which the block is registered, so that exactly this
        // registration can be removed again.
        auto watcher = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(watcher,
                                                          QuestionComposer::kRefreshAfterReAskOrReanswerNotification,
                                                          [&told](const NSNotification&) { ++told; });
        composer->onSubmit();
        settle();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(navigation->topViewController(), this->composer) << "closed, not replaced";
        // The block holds a reference to the counter, which ends with this round of the loop. Left
        // registered, it would write to a dead variable when the second mode posts the same
        // notification.
        NSNotificationCenter::defaultCenter().removeObserver(watcher.get());
        settle(3);
    }
}

// With no user, the tap keeps the question back and presents the login screen. The login
// notification then releases it. The waiting post is used up by that, so the second notification
// leaves the count at one.
TEST_F(QuestionComposerTest, LoginInTheMiddleSendsOnceForThatLogin) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = open();
    submit(composer, "登录后再问");
    EXPECT_TRUE(composer->presentedViewController()) << "the login screen";
    EXPECT_TRUE(posts().empty());

    // The user has to be in place before the notification goes out, since the composer reacts to
    // the notification and needs a signed-in user by then.
    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_EQ(posts().size(), 1u) << "sent without a second tap";
    EXPECT_FALSE(composer->unDirectlySumbit) << "the login-started question succeeded";

    // A later login (another screen's) sends nothing more.
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_EQ(posts().size(), 1u);
}

// The first half sends logout ahead of login, so the login finds nothing waiting. The second half
// uses the same composer, which shows that dropping the post does not block later ones.
TEST_F(QuestionComposerTest, ALogoutDropsTheWaitingPostAndASecondTapWaitsForTheFirst) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = open();
    submit(composer, "等待登录的问题");
    NSNotificationCenter::defaultCenter().postNotificationName("logout");
    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_TRUE(posts().empty()) << "the waiting post was dropped with the logout";

    // The login screen from the first half is still presented, so it is taken away before the
    // composer is used again.
    composer->dismissViewControllerAnimated(false, nullptr);
    settle();
    composer->textView->textView->setText("只发一次");
    composer->onSubmit();
    // No loop runs between the two calls, so the first post is certainly still under way when the
    // second comes. The count of one would also fail if the dropped question from the first half
    // had gone out late.
    composer->onSubmit();
    EXPECT_TRUE(composer->isSubmitting());
    settle();
    EXPECT_EQ(posts().size(), 1u) << "the second tap was refused while the first was under way";
}

// Here no logout is announced: closing the login screen while there is still no user is itself
// what gives up the waiting post. A login that happens later for another reason must not send it.
TEST_F(QuestionComposerTest, ALoginClosedWithoutAUserDropsTheWaitingPost) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = open();
    submit(composer, "等待登录的问题");
    ASSERT_TRUE(composer->presentedViewController()) << "the login screen";
    // The dismissal is animated, so the loop has to run before the screen counts as gone. The user
    // is set only after that, as signing in earlier would turn this into a successful login.
    composer->dismissViewControllerAnimated(true, nullptr);
    settle();
    ASSERT_FALSE(composer->presentedViewController());

    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_TRUE(posts().empty()) << "the abandoned question stays unsent";

    // The text is not set again: giving up the post leaves the question in the box, and one new
    // tap is enough to send it.
    composer->onSubmit();
    settle();
    EXPECT_EQ(posts().size(), 1u) << "a new tap sends it";
}

// The frames are checked by rule rather than by fixed heights where they depend on the bar, and
// the two stored view dumps cover the remaining views.
TEST_F(QuestionComposerTest, LayoutWithTheKeyboardAndWithTheBarOpen) {
    auto composer = open();
    const double screen = UIScreen::mainScreen()->bounds().size.height;
    EXPECT_EQ(composer->navigationBar->frame(), CGRectMake(0, 0, 320, 64));
    EXPECT_EQ(composer->submitButton->frame(), CGRectMake(272, 27, 46, 30));
    EXPECT_EQ(composer->submitButton->superviewPointer(), composer->navigationBar.get());
    // The text box always ends where the bar begins.
    auto followsBar = [&] {
        const CGRect text = composer->textView->frame();
        EXPECT_EQ(text.origin, CGPointMake(0, 64));
        EXPECT_EQ(text.size.width, 320);
        EXPECT_DOUBLE_EQ(text.origin.y + text.size.height, composer->bottomView->frame().origin.y);
    };
    const double strip = composer->bottomView->keyBoardTopView->frame().size.height;
    // The frame includes the translation that lifts the bar, so taking ty off gives the resting
    // place. There only the top strip shows at the bottom of the screen.
    EXPECT_DOUBLE_EQ(composer->bottomView->frame().origin.y - composer->bottomView->transform().ty, screen - strip);
    followsBar();
    EXPECT_EQ(
        testenv::compareWithDump(composer->view()->recursiveDescription(), "Yovenaiphone/publish", "question-composer"),
        "");

    composer->onBarClicked();
    settle();
    // Opening the bar lifts it by the height of its lower panel. The shift is negative because y
    // grows downwards, and the text box must shrink by as much to keep its edge on the bar.
    EXPECT_DOUBLE_EQ(composer->bottomView->transform().ty,
                     -composer->bottomView->keyBoardBottomView->frame().size.height);
    followsBar();
    EXPECT_EQ(testenv::compareWithDump(composer->view()->recursiveDescription(), "Yovenaiphone/publish",
                                       "question-composer-bar-open"),
              "");
}

// ---- against the demo service: a post the audit held back, sent again from each list -------

namespace {

// The message box holds questions and answers in one list, so its two roads share a screen and
// differ in how the row is recognised. The other two roads each have a list screen of their own.
enum class RepairRoad { MessageBoxQuestion, MyQuestions, MessageBoxAnswer, MyAnswers };

// The demo user's posts held back by the service's audit (the banned words), opened from the
// message box or from "my questions" / "my answers" the way the user taps them, corrected in the
// composer and sent again.
class RepairAgainstService : public publishtest::PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        // Needs the port of the running service, so it has to follow the base SetUp. The pictures
        // of a held-back post are hosted by that same local service.
        yv::AppConfig::shared().pictureHosts = {"127.0.0.1:" + std::to_string(port)};
        // Another user's questions, one for each answer the audit holds back.
        for (const char* title : {"演示：周末去哪里爬山比较好？", "演示：附近有适合新手的山吗？"}) {
            questionsToAnswer.push_back(askAs("kz_demo_10002", title));
            ASSERT_FALSE(questionsToAnswer.back().empty());
        }
        // askAs leaves the session with the other account, so the demo user is signed in again for
        // the service, and then locally for the composer. The local score of 1000 leaves room for
        // the rewards of 20.
        signIn();
        signInLocally(YVLoginManager::kLoginTypeAccount, 1000);
    }

    // A question of that account, the newest of the service; its id.
    std::string askAs(const std::string& account, const std::string& title) {
        signIn(account);
        EXPECT_EQ(submit(e2e::formPost("ask", {{"title", title}})).status(), 0);
        auto newest = load(YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid("", 0, 1, ""));
        auto list = std::dynamic_pointer_cast<YVNearlyQuestionContainerObject>(newest.answer);
        return list && !list->question.empty() ? list->question.front()->dataID.value_or("") : "";
    }

    // Posts `text` as an anonymous question with a reward of 20, or as an anonymous answer to the
    // next of questionsToAnswer, with two pictures; the audit holds it back.
    void holdBack(bool question, const std::string& text) {
        std::string qid;
        if (!question) {
            qid = questionsToAnswer.front();
            questionsToAnswer.erase(questionsToAnswer.begin());
        }
        auto post = question ? e2e::formPost("ask", {{"title", text}, {"anonymous", "true"}, {"score", "20"}})
                             : e2e::formPost("answer", {{"qid", qid}, {"content", text}, {"anonymous", "true"}});
        for (const char* key : {"pic1", "pic2"}) post->addDataForKey(picture(48, 32)->jpegData(0.5), key);
        auto out = submit(post);
        ASSERT_EQ(out.status(), 0) << out.describe();
    }

    // Opens the list of the road and taps the held-back post; the composer it opens, or null.
    std::shared_ptr<YVNewPublishQuestionViewController> openFrom(RepairRoad road, const std::string& text) {
        auto& loop = yv::RunLoop::main();
        if (road == RepairRoad::MessageBoxQuestion || road == RepairRoad::MessageBoxAnswer) {
            auto box = std::make_shared<YVMsgViewController>();
            navigation->pushViewController(box, false);
            window->layoutIfNeeded();
            // The list arrives from the real service, so the loop runs until loading has both
            // happened and ended. The limit keeps a failed load from hanging the test.
            EXPECT_TRUE(loop.runUntil([&] { return box->bLoad && !box->isReloading(); }, 20));
            for (size_t row = 0; row < box->listArray.size(); ++row) {
                const auto& m = box->listArray[row];
                // A message carries lists of questions and answers, either of which may be empty,
                // so that is checked before the last entry is compared.
                const bool mine = road == RepairRoad::MessageBoxQuestion
                                      ? !m->question.empty() && m->question.back()->title == text
                                      : !m->answer.empty() && m->answer.back()->content == text;
                if (!mine) continue;
                box->tableViewDidSelectRowAtIndexPath(box->tableView.get(),
                                                      NSIndexPath::indexPathForRowInSection(int64_t(row), 0));
                // The tap has already opened the composer, and going on could open another one for
                // a second matching message.
                break;
            }
        } else if (road == RepairRoad::MyQuestions) {
            auto list = std::make_shared<YVUserQuestionsViewController>();
            navigation->pushViewController(list, false);
            window->layoutIfNeeded();
            EXPECT_TRUE(loop.runUntil([&] { return !list->questionsData.empty() && !list->isReloading(); }, 20));
            for (size_t row = 0; row < list->questionsData.size(); ++row)
                if (list->questionsData[row]->title == text)
                    list->tableViewDidSelectRowAtIndexPath(list->tableView.get(),
                                                           NSIndexPath::indexPathForRowInSection(int64_t(row), 0));
        } else {
            auto list = std::make_shared<YVUserAnswersViewController>();
            navigation->pushViewController(list, false);
            window->layoutIfNeeded();
            EXPECT_TRUE(loop.runUntil([&] { return !list->questionsData.empty() && !list->isReloading(); }, 20));
            for (size_t row = 0; row < list->questionsData.size(); ++row) {
                // A row is a question with the user's own answer attached. That answer can be
                // missing, so it is tested before its text is read.
                const auto& own = list->questionsData[row]->myanswer;
                if (own && own->content == text)
                    list->tableViewDidSelectRowAtIndexPath(list->tableView.get(),
                                                           NSIndexPath::indexPathForRowInSection(int64_t(row), 0));
            }
        }
        return std::dynamic_pointer_cast<YVNewPublishQuestionViewController>(navigation->topViewController());
    }

    std::vector<std::string> questionsToAnswer;
};

}  // namespace

// Each round holds a post back, opens it by one road, corrects it and reads it again from the
// service. Picture count, anonymous flag and, for questions, the reward of 20 are checked twice:
// in the composer's bar and in the stored post. None of them is set by the test after the first
// post, so what the service ends up with can only have come through the composer.
TEST_F(RepairAgainstService, EveryListHandsTheComposerThePicturesRewardAndAnonymousFlag) {
    struct Case {
        RepairRoad road;
        bool question;
        const char* held;
        const char* corrected;
    } cases[] = {
        {RepairRoad::MessageBoxQuestion, true, "出售旧书一批，加微信详谈", "出售旧书一批，欢迎留言"},
        {RepairRoad::MyQuestions, true, "二手自行车转让，加微信详谈", "二手自行车转让，欢迎留言"},
        {RepairRoad::MessageBoxAnswer, false, "山顶风景好，加微信带你去", "山顶风景好，早上去人少"},
        {RepairRoad::MyAnswers, false, "东边那座山不错，加微信问路线", "东边那座山不错，路线平缓"},
    };
    auto& loop = yv::RunLoop::main();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        holdBack(c.question, c.held);
        // Removes the list and whatever the previous round left on the stack, so the composer
        // found on top belongs to this road.
        navigation->popToRootViewControllerAnimated(false);
        auto composer = openFrom(c.road, c.held);
        ASSERT_TRUE(composer) << "the held-back post opens the composer";
        loop.fastForwardBy(1);  // the push
        EXPECT_EQ(c.question ? composer->judgeReAsk : composer->judgeReAnswer, true);
        auto bar = composer->bottomView;
        // The flag and the reward are there at once, but the pictures are loaded again and arrive
        // later. Submitting before both are back would send the post without them.
        ASSERT_TRUE(loop.runUntil([&] { return bar->selectedImages->size() == 2; }, 20)) << "both pictures are back";
        EXPECT_TRUE(bar->anonymousButton->isSelected());
        if (c.question) {
            EXPECT_EQ(bar->offerScore.value_or(""), "20");
        }

        composer->textView->textView->setText(c.corrected);
        // A real touch on the button, unlike the direct calls in the tests above. The submit must
        // have begun by the time the tap returns, and a refusal shows its toast in the failure
        // text.
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*composer->submitButton));
        ASSERT_TRUE(composer->isSubmitting()) << testenv::toast();
        ASSERT_TRUE(loop.runUntil([&] { return !composer->isSubmitting(); }, 20));
        loop.fastForwardBy(1);  // the closing animation
        ASSERT_NE(navigation->topViewController(), composer) << testenv::toast();

        // What the service now holds, as "my questions" / "my answers" read it.
        if (c.question) {
            auto out = load(YVUserQuestionsProvider::createWithmaxQuestionIDCount("", 10));
            auto page = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(out.answer);
            ASSERT_TRUE(page && page->qhistory) << out.describe();
            std::shared_ptr<YVUserQuestionObject> sent;
            // Looks for the corrected wording, since the old one no longer describes the post.
            // Finding it also proves that the new text was stored.
            for (auto& q : page->qhistory->question)
                if (q->title == c.corrected) sent = q;
            ASSERT_TRUE(sent) << out.describe();
            EXPECT_TRUE(sent->passedAudit());
            EXPECT_TRUE(sent->anonymous);
            EXPECT_EQ(sent->score.value_or(""), "20");
            EXPECT_EQ(sent->image.size(), 2u);
        } else {
            auto out = load(YVUserAnswerProvider::createWithmaxQuestionIDCount("", 10));
            auto page = std::dynamic_pointer_cast<YVUserAnswerContainerObject>(out.answer);
            ASSERT_TRUE(page && page->ahistory) << out.describe();
            std::shared_ptr<YVMyAnswerObject> sent;
            // The answers come nested in the questions they belong to, so both the presence of an
            // own answer and its text are checked. There is no reward to compare on this side.
            for (auto& a : page->ahistory->question)
                if (a->myanswer && a->myanswer->content == c.corrected) sent = a->myanswer;
            ASSERT_TRUE(sent) << out.describe();
            EXPECT_TRUE(sent->passedAudit());
            EXPECT_TRUE(sent->anonymous);
            EXPECT_EQ(sent->image.size(), 2u);
        }
    }
}
