// The answer composer as a question screen hosts it: the checks per publish type, the fields
// and parts of each post, what the screens are told after a success, and the login in the
// middle; against the demo service, the longest answer, follow-up and comment it lets through.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"
#include "tests/Yovenaiphone/publish/ComposerTestSupport.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/Toast.h"

using AnswerComposer = YVNewPublishAnswerViewController;

namespace {

// What the question screens hear: the name and, for a post record, its type and text.
struct HeardByScreens : NSObject {
    // In order of arrival. A post record gives "tellDetailViewDoFakeThing:publishAnswer", while a
    // notification without one gives the bare name, such as "tellCommentRefresh". Comparing the
    // whole vector therefore also catches a notification sent twice.
    std::vector<std::string> entries;
    // Overwritten by each notification, and null again when the latest one carried no post record.
    std::shared_ptr<AnswerComposer::PostDescription> last;
    // Starts listening at once, so it has to be called before the submit under test. The handler
    // captures a raw pointer and so does not keep the log alive itself: the caller must hold the
    // returned pointer for as long as it wants to listen.
    static std::shared_ptr<HeardByScreens> observe() {
        auto log = std::make_shared<HeardByScreens>();
        for (const char* name :
             {AnswerComposer::kTellDetailViewDoFakeThingNotification, AnswerComposer::kTellCommentRefreshNotification})
            NSNotificationCenter::defaultCenter().addObserver(log, name, [raw = log.get()](const NSNotification& n) {
                raw->last = std::dynamic_pointer_cast<AnswerComposer::PostDescription>(n.object);
                raw->entries.push_back(n.name + (raw->last ? ":" + raw->last->paramType : ""));
            });
        return log;
    }
};

// Runs the composer against a local test server which, by default, accepts posts on all three
// paths, with a user signed in. Tests that need a refusal or a signed-out user override that after
// SetUp.
class AnswerComposerTest : public publishtest::ServedComposerTest {
protected:
    void SetUp() override {
        ServedComposerTest::SetUp();
        for (const char* path : {"/front/answer", "/front/followup", "/front/comment"})
            server.on(path, testenv::TestServer::Reply::text(statusAnswer(0)));
        signInLocally(1, 100);
    }
    // Embeds a new composer in the fixture's outer controller the way a question screen does. Type
    // and ids are set before the view is first asked for, and the view starts hidden, so a test
    // has to call publishShow() itself. viewWillAppear is called by hand. A test hosting several
    // composers in turn has to detach each one afterwards.
    std::shared_ptr<AnswerComposer> host(const std::string& type) {
        auto c = std::make_shared<AnswerComposer>(AnswerComposer::kInterfaceFile);
        c->setPublishType(type);
        c->setQuestionID("12");
        c->setAnswerID("3");
        composer->addChildViewController(c);
        composer->view()->addSubview(c->view());
        c->view()->setHidden(true);
        c->didMoveToParentViewController(composer.get());
        c->viewWillAppear(false);
        return c;
    }
    // Collects the requests path by path, so the result is not in the order of sending. That does
    // not matter to the tests, which look at the count or at a single post.
    std::vector<testenv::TestServer::Request> posts() const {
        std::vector<testenv::TestServer::Request> all;
        for (const char* path : {"/front/answer", "/front/followup", "/front/comment"}) {
            auto some = server.requestsTo(path);
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
};

// Repeats whole UTF-8 strings, so n counts characters, not bytes: 10000 times "答" is 30000 bytes
// but 10000 characters.
std::string repeatAnswerText(const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

}  // namespace

// The cases sit on both sides of each limit and show what counts. In an answer blanks do not count
// but a line break does: "  好  " counts 1 and is refused, "好\n" counts 2 and is sent. In a comment
// line breaks do not count either, so "好\n\n" is still 1. Likewise 10000 characters plus three
// blanks pass as an answer, and 10001 characters do not.
TEST_F(AnswerComposerTest, ChecksTheLengthOfEachType) {
    struct Case {
        const char* type;
        std::string text;
        std::string toast;  // "" = sent
    } cases[] = {
        {AnswerComposer::kPublishAnswer, "  好  ", "描述过短，多说点吧。"},
        {AnswerComposer::kPublishAnswer, "好\n", ""},
        {AnswerComposer::kPublishComment, "好\n\n", "描述过短，多说点吧。"},
        {AnswerComposer::kPublishAnswer, repeatAnswerText("答", 10000) + "   ", ""},
        {AnswerComposer::kPublishAnswer, repeatAnswerText("答", 10001), "回答不可以超过10000个字。"},
        {AnswerComposer::kPublishFollowedQuestion, repeatAnswerText("追", 1000), ""},
        {AnswerComposer::kPublishFollowedAnswer, repeatAnswerText("追", 1001), "追问不可以超过1000个字。"},
        {AnswerComposer::kPublishComment, repeatAnswerText("评", 1000) + "\n\n", ""},
        {AnswerComposer::kPublishComment, repeatAnswerText("评", 1001), "追问不可以超过1000个字。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.text.size()));
        // Makes the count below cover this case alone.
        server.clearRequests();
        // This local hides the fixture's member of the same name; host() still attaches to the
        // outer controller.
        auto composer = host(c.type);
        composer->publishShow();
        composer->textView->setText(c.text);
        composer->onSubmit();
        // Read before the clock is run on, so that it is the message raised by the submit itself.
        const std::string shown = toast();
        settle(3);
        if (c.toast.empty()) {
            EXPECT_EQ(posts().size(), 1u);
        } else {
            EXPECT_EQ(shown, c.toast);
            EXPECT_TRUE(posts().empty());
            EXPECT_EQ(composer->textView->text(), c.text) << "a refused text stays";
        }
        // The outer controller is shared by all cases, so each composer is taken out before the
        // next one is hosted.
        composer->view()->removeFromSuperview();
        composer->removeFromParentViewController();
    }
}

// Each row gives the request a type should produce, where nullopt means the field must be absent
// rather than empty. An answer carries no aid, and sends anonymous only when the button is
// selected. Follow-ups send aid and an explicit "false" or "true". A comment uses judgeAnonymous
// instead.
TEST_F(AnswerComposerTest, PostsTheFieldsOfEachTypeAndTellsTheScreens) {
    struct Case {
        const char* type;
        bool anonymous;
        std::string path;
        std::optional<std::string> aid, anonymousField, judgeAnonymous;
        // Whether pictures are picked in the bar, not whether they are sent: the comment row picks
        // two and expects none in the request.
        bool pictures;
        std::string heard;
    } cases[] = {
        {AnswerComposer::kPublishAnswer, false, "/front/answer", std::nullopt, std::nullopt, std::nullopt, true,
         "tellDetailViewDoFakeThing:publishAnswer"},
        {AnswerComposer::kPublishAnswer, true, "/front/answer", std::nullopt, "true", std::nullopt, false,
         "tellDetailViewDoFakeThing:publishAnswer"},
        {AnswerComposer::kPublishFollowedQuestion, false, "/front/followup", "3", "false", std::nullopt, true,
         "tellDetailViewDoFakeThing:publishFollowedQuestion"},
        {AnswerComposer::kPublishFollowedAnswer, true, "/front/followup", "3", "true", std::nullopt, false,
         "tellDetailViewDoFakeThing:publishFollowedAnswer"},
        {AnswerComposer::kPublishComment, true, "/front/comment", "3", std::nullopt, "true", true,
         "tellCommentRefresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.anonymous ? " anonymous" : ""));
        server.clearRequests();
        auto composer = host(c.type);
        composer->publishShow();
        settle();
        EXPECT_FALSE(composer->view()->isHidden());
        composer->textView->setText("好 回答\n第二行");
        composer->bottomView->anonymousButton->setSelected(c.anonymous);
        // The two sizes differ, so a swapped order would show when the bytes are compared below.
        if (c.pictures) composer->bottomView->selectedImages->assign({picture(30, 20), picture(20, 30)});
        auto heard = HeardByScreens::observe();
        // Kept to see whether the submit replaces this view; a changed pointer is taken as the
        // coin having started.
        auto* coinBefore = YVPublishAnswerSuccessAnimationManager::defaultManager()->backView.get();
        composer->onSubmit();
        settle(3);
        // Has to be an ASSERT, since front() on an empty vector is undefined.
        ASSERT_EQ(posts().size(), 1u);
        const auto sent = posts().front();
        EXPECT_EQ(sent.path, c.path);
        EXPECT_EQ(formValue(sent, "qid"), "12");
        EXPECT_EQ(formValue(sent, "aid"), c.aid);
        EXPECT_EQ(formValue(sent, "content"), "好 回答\n第二行") << "blanks and line breaks kept";
        EXPECT_EQ(formValue(sent, "anonymous"), c.anonymousField);
        EXPECT_EQ(formValue(sent, "judgeAnonymous"), c.judgeAnonymous);
        EXPECT_EQ(formValue(sent, "latitude"), std::nullopt) << "this composer's bar has no place";
        // Wrapping one side in std::string compares the text; two plain character pointers would
        // be compared by address.
        const bool withPictures = c.pictures && std::string(c.type) != AnswerComposer::kPublishComment;
        EXPECT_EQ(sent.partsNamed("pic1").size(), withPictures ? 1u : 0u);
        EXPECT_EQ(sent.partsNamed("pic2").size(), withPictures ? 1u : 0u);

        EXPECT_EQ(heard->entries, std::vector<std::string>{c.heard});
        // Null for comments, whose notification brings no post record, so these checks apply to
        // answers and follow-ups.
        if (heard->last) {
            EXPECT_EQ(heard->last->qid, "12");
            EXPECT_EQ(heard->last->content, "好 回答\n第二行");
            // The record has no notion of a missing value here: a field left out of the request
            // appears as an empty string.
            EXPECT_EQ(heard->last->anonymous, c.anonymousField.value_or(""));
            ASSERT_EQ(heard->last->images.size(), withPictures ? 2u : 0u);
            if (withPictures) {
                // Form parts are numbered from 1 and the record's images from 0, so images[1] has
                // to hold the same bytes as pic2.
                EXPECT_EQ(std::string(heard->last->images[1].begin(), heard->last->images[1].end()),
                          sent.partsNamed("pic2").front().data);
            }
        }
        const bool answer = std::string(c.type) == AnswerComposer::kPublishAnswer;
        // Checked in both directions: an answer must replace the view, and the other types must
        // leave it alone.
        EXPECT_EQ(YVPublishAnswerSuccessAnimationManager::defaultManager()->backView.get() != coinBefore, answer)
            << "the coin plays for answers only";
        EXPECT_TRUE(composer->view()->isHidden()) << "the composer hides after a post";
        EXPECT_EQ(composer->textView->text(), "好 回答\n第二行") << "the screen clears it when it handles the post";
        composer->view()->removeFromSuperview();
        composer->removeFromParentViewController();
        // Runs the clock on before the next case records its own starting view.
        settle(3);
    }
}

// Three kinds of bad reply: a status with a message shows that message, a status without one shows
// a general error, and a reply with no status at all shows that the data is unusable. One composer
// serves all three, so the test also proves that it can submit again after a refusal.
TEST_F(AnswerComposerTest, RefusalsKeepTheComposerOpen) {
    struct Case {
        std::string answer, toast;
    } cases[] = {
        {statusAnswer(120, "内容含有敏感词"), "内容含有敏感词"},
        {statusAnswer(130), "服务器数据错误"},
        {"<yovena></yovena>", "服务器数据不可用"},
    };
    auto composer = host(AnswerComposer::kPublishAnswer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Replaces the accepting reply registered in SetUp.
        server.on("/front/answer", testenv::TestServer::Reply::text(c.answer));
        composer->publishShow();
        composer->textView->setText("被拒绝的回答");
        auto heard = HeardByScreens::observe();
        composer->onSubmit();
        // Kept short so that the reply arrives while the toast can still be read; the longer wait
        // at the end of the loop separates this case from the next.
        settle(0.1);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_FALSE(composer->view()->isHidden());
        EXPECT_EQ(composer->textView->text(), "被拒绝的回答");
        EXPECT_TRUE(heard->entries.empty());
        settle(3);
    }
}

TEST_F(AnswerComposerTest, LoginInTheMiddle) {
    // Undoes the sign-in from SetUp, so that the submit has to ask for a login and hold the post
    // back.
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = host(AnswerComposer::kPublishAnswer);
    composer->publishShow();
    composer->textView->setText("登录后再答");
    composer->onSubmit();
    settle();
    EXPECT_TRUE(composer->presentedViewController()) << "the login screen";
    EXPECT_TRUE(posts().empty());

    // The sign-in another screen asked for (a vote) is let pass once.
    composer->setJudgeCloseLoginCallBack(true);
    // Sets the user without the composer hearing of it, so the test decides when the "login"
    // notification arrives. The first one finds the flag set: it clears the flag and sends
    // nothing, although a user is now present.
    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_TRUE(posts().empty());
    EXPECT_FALSE(composer->judgeCloseLoginCallBack);

    // With the flag cleared, the same notification releases the waiting post. The third one,
    // further down, finds nothing waiting, so the count stays at 1.
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_EQ(posts().size(), 1u) << "sent without a second tap";
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_EQ(posts().size(), 1u) << "only once";
}

TEST_F(AnswerComposerTest, HideBeforeAnyKeyboardNewsIsImmediate) {
    auto composer = host(AnswerComposer::kPublishAnswer);
    // Shown directly instead of through publishShow(), so that no keyboard has reported an
    // animation duration yet.
    composer->view()->setHidden(false);
    composer->publishHide();
    // Handles just the work that is already due, so a hide that waited for a timed animation would
    // fail the check below.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(composer->view()->isHidden()) << "stored duration 0: no animation to wait for";
}

TEST_F(AnswerComposerTest, ALoginClosedWithoutAUserDropsTheWaitingPost) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = host(AnswerComposer::kPublishAnswer);
    composer->publishShow();
    composer->textView->setText("登录后再答");
    composer->onSubmit();
    settle();
    ASSERT_TRUE(composer->presentedViewController()) << "the login screen";
    // Closes the login while there is still no user, which has to cancel the held post.
    composer->dismissViewControllerAnimated(true);
    settle();
    // If the login were still up, the later notification would test a different situation, hence
    // the ASSERT.
    ASSERT_FALSE(composer->presentedViewController());

    // Signing in later (for something else) does not send the abandoned answer.
    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_TRUE(posts().empty());

    // A tap now sends it at once.
    composer->onSubmit();
    settle();
    EXPECT_EQ(posts().size(), 1u);
}

// Checks the geometry at rest and raised. At rest the text box starts at screen - 64 and the bar
// 95 - 35 = 60 points below its top. Raised, both move by the same transform, so the overlap
// between them stays as it was.
TEST_F(AnswerComposerTest, PanelsRestBelowAndSlideUpToTheKeyboardOrWithTheBarOpen) {
    auto composer = host(AnswerComposer::kPublishAnswer);
    const double screen = UIScreen::mainScreen()->bounds().size.height;
    const double overlap = 35;
    EXPECT_EQ(composer->backGroundView->frame(), CGRectMake(0, 0, 320, composer->view()->bounds().size.height));
    EXPECT_EQ(composer->publishTextView->frame(), CGRectMake(0, screen - 64, 320, 95));
    EXPECT_EQ(composer->bottomView->frame().origin.y, screen - 64 + 95 - overlap);
    // The comparison returns an empty string when the view tree matches the stored dump, and
    // otherwise a text that shows up in the failure.
    EXPECT_EQ(testenv::compareWithDump(composer->view()->recursiveDescription(), "Yovenaiphone/publish",
                                       "answer-composer-rest"),
              "");

    composer->publishShow();
    settle();
    composer->onBarClicked();
    settle();
    // The stack is 95 plus the bar's height less the 35 shared points. With a bar of 100, for
    // example, that is 160, and moving up by 160 brings the bar's lower edge exactly to screen -
    // 64, where the text box had started.
    const double up = -(95 + composer->bottomView->frame().size.height) + overlap;
    EXPECT_DOUBLE_EQ(composer->publishTextView->UIView::transform().ty, up);
    EXPECT_DOUBLE_EQ(composer->bottomView->transform().ty, up);
    EXPECT_EQ(testenv::compareWithDump(composer->view()->recursiveDescription(), "Yovenaiphone/publish",
                                       "answer-composer-bar-open"),
              "");
}

// The bar lies over the text box's lower part: the framed box's outline, as its picture draws it,
// ends above the bar, in the answer style and in the comment style.
TEST_F(AnswerComposerTest, TheFramedTextBoxEndsAboveTheBar) {
    for (const char* type : {AnswerComposer::kPublishAnswer, AnswerComposer::kPublishComment}) {
        SCOPED_TRACE(type);
        auto c = host(type);
        std::shared_ptr<UIImageView> frame;
        // The frame has no accessor of its own in use here, so it is found among the subviews by
        // its image's name.
        for (const auto& v : c->publishTextView->subviews())
            if (auto image = std::dynamic_pointer_cast<UIImageView>(v); image && image->image())
                if (image->image()->name() == "answerTextFrame") frame = image;
        ASSERT_TRUE(frame);
        const auto& picture = *frame->image();
        const auto& pixels = picture.pixels();
        // The top byte of a pixel is its alpha, so any value left after the shift by 24 means
        // something is drawn there. Rows are scanned downwards, which leaves the index of the last
        // row with a visible pixel, or -1 for a wholly transparent picture.
        int lowest = -1;
        for (int y = 0; y < picture.pixelHeight(); ++y)
            for (int x = 0; x < picture.pixelWidth(); ++x)
                if (pixels[static_cast<size_t>(y) * picture.pixelWidth() + x] >> 24) lowest = y;
        ASSERT_GE(lowest, 0);
        const CGRect f = frame->frame();
        // Adding 1 turns a row's index into its lower edge, which is then scaled from pixels to
        // the frame's height. If row 117 of 120 were the last one drawn in a frame 60 high at y 0,
        // the edge would be 118 * 60 / 120 = 59.
        const double drawnBottom = f.origin.y + (lowest + 1) * f.size.height / picture.pixelHeight();
        // Both frames are in the same parent's coordinates, so the difference gives the bar's top
        // as seen from inside the text box.
        const double barTop = c->bottomView->frame().origin.y - c->publishTextView->frame().origin.y;
        EXPECT_LE(drawnBottom, barTop);
        c->view()->removeFromSuperview();
        c->removeFromParentViewController();
    }
}

// ---- against the demo service: the longest posts the composer lets through are taken --------

namespace {

// Sends real posts and reads them back, which shows that the composer's limits and the service's
// agree. The question is asked under a different account from the one that answers it.
class LongPostsAgainstService : public publishtest::PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        // Another user's question, answered by the demo user.
        signIn("kz_demo_10002");
        ASSERT_EQ(submit(e2e::formPost("ask", {{"title", "演示：长回答能发出去吗？"}})).status(), 0);
        // Offset 0 and limit 1 fetch just the first question of the list, which is expected to be
        // the one asked a moment ago; its id is needed for all later calls.
        auto newest = load(YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid("", 0, 1, ""));
        auto list = std::dynamic_pointer_cast<YVNearlyQuestionContainerObject>(newest.answer);
        ASSERT_TRUE(list && !list->question.empty());
        questionID = list->question.front()->dataID.value_or("");
        // Switches back to the demo user for the service, then gives the application a local user
        // too, without which onSubmit() would open the login.
        signIn();
        signInLocally(YVLoginManager::kLoginTypeAccount, 100);
    }
    // Posts the text as the type through a composer hosted as the question screens host it;
    // what the screens were told.
    std::vector<std::string> post(const char* type, const std::string& text,
                                  const std::optional<std::string>& answerID = std::nullopt) {
        // Listening starts before the submit so that no notification is missed.
        auto heard = HeardByScreens::observe();
        auto c = std::make_shared<AnswerComposer>(AnswerComposer::kInterfaceFile);
        c->setPublishType(type);
        c->setQuestionID(questionID);
        c->setAnswerID(answerID);
        composer->addChildViewController(c);
        composer->view()->addSubview(c->view());
        c->didMoveToParentViewController(composer.get());
        c->viewWillAppear(false);
        c->publishShow();
        c->textView->setText(text);
        c->onSubmit();
        auto& loop = yv::RunLoop::main();
        // A text refused by the composer's own length check never starts a submission, so it fails
        // here with the toast as the explanation.
        EXPECT_TRUE(c->isSubmitting()) << testenv::toast();
        EXPECT_TRUE(loop.runUntil([&] { return !c->isSubmitting(); }, 20));
        // Taken before the clock is moved on, as it is needed below if the service refused the
        // post.
        const std::string shown = testenv::toast();
        loop.fastForwardBy(1);  // the composer slides away, then tells the screens
        // The log is released when this method returns while its handler holds a raw pointer, so
        // it must not hear the next post.
        NSNotificationCenter::defaultCenter().removeObserver(heard.get());
        c->view()->removeFromSuperview();
        c->removeFromParentViewController();
        // Turns silence into an entry, so that the caller's comparison fails with the reason
        // instead of an empty list.
        if (heard->entries.empty()) heard->entries.push_back("refused: " + shown);
        return heard->entries;
    }
    // The demo user's answer to the question, as the service now shows it.
    std::shared_ptr<YVQuestionDetailAnswer> myAnswer() {
        // Loads the question afresh each time and returns the first answer marked as the user's
        // own, or null when the reply is not a question detail or holds no such answer.
        auto out = load(YVQuestionDetailProvider::createWithQusetionDetailID(questionID));
        auto detail = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(out.answer);
        if (!detail || !detail->question) return nullptr;
        for (auto& a : detail->question->answer)
            if (a->mine) return a;
        return nullptr;
    }
    // Filled in SetUp; post() and myAnswer() both depend on it.
    std::string questionID;
};

}  // namespace

// The steps build on each other: the follow-up and the comment need the id of the answer posted
// first.
TEST_F(LongPostsAgainstService, TheLongestAnswerFollowUpAndCommentAreTaken) {
    // Blanks are not counted, line breaks are (comments: not counted either).
    const std::string answer = repeatAnswerText("答", 10000) + "   ";
    EXPECT_EQ(post(AnswerComposer::kPublishAnswer, answer),
              std::vector<std::string>{"tellDetailViewDoFakeThing:publishAnswer"});
    auto mine = myAnswer();
    ASSERT_TRUE(mine);
    // The three trailing blanks are not counted towards the limit but still have to be stored.
    EXPECT_EQ(mine->content, answer);

    // 999 characters and one line break count as exactly 1000, the limit for follow-ups.
    const std::string followUp = repeatAnswerText("补", 999) + "\n";
    EXPECT_EQ(post(AnswerComposer::kPublishFollowedAnswer, followUp, mine->dataID),
              std::vector<std::string>{"tellDetailViewDoFakeThing:publishFollowedAnswer"});
    // Here the two line breaks come on top of 1000 characters and still pass, because comments do
    // not count them.
    const std::string comment = repeatAnswerText("评", 1000) + "\n\n";
    EXPECT_EQ(post(AnswerComposer::kPublishComment, comment, mine->dataID),
              std::vector<std::string>{"tellCommentRefresh"});

    // The earlier object is a snapshot from before these two posts, so the answer has to be loaded
    // again.
    mine = myAnswer();
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->followUp.size(), 1u);
    EXPECT_EQ(mine->followUp.front()->content, followUp);
    ASSERT_TRUE(mine->numOfAgreements);
    // The count is kept as text, so it is compared with "1", and a missing value would show as an
    // empty string.
    EXPECT_EQ(mine->numOfAgreements->comment.value_or(""), "1");
}
