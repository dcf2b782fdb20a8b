// The question composer: its checks, the fields and parts of each of its three posts, the
// service's verdicts, the login in the middle and the hand-over to the success page.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/login/YVLoginManager.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"
#include "tests/Yovenaiphone/publish/ComposerTestSupport.h"
#include "tests/support/DumpGolden.h"

using QuestionComposer = YVNewPublishQuestionViewController;

namespace {

enum class AskMode { Ask, ReAsk, ReAnswer };

class QuestionComposerTest : public publishtest::ServedComposerTest {
protected:
    void SetUp() override {
        ServedComposerTest::SetUp();
        server.on("/front/ask", testenv::TestServer::Reply::text(statusAnswer(0)));
        server.on("/front/answer", testenv::TestServer::Reply::text(statusAnswer(0)));
        signInLocally(1, 100);
    }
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
        auto asks = server.requestsTo("/front/ask");
        auto answers = server.requestsTo("/front/answer");
        asks.insert(asks.end(), answers.begin(), answers.end());
        return asks;
    }
    void submit(const std::shared_ptr<QuestionComposer>& c, const std::string& text) {
        c->textView->textView->setText(text);
        c->onSubmit();
        settle();
    }
};

std::string repeatQuestionText(const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

}  // namespace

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
        server.clearRequests();
        auto composer = open(c.mode);
        composer->bottomView->offerScore = c.reward;
        composer->textView->textView->setText(c.text);
        composer->onSubmit();
        const std::string shown = toast();
        settle(3);
        if (c.toast.empty()) {
            EXPECT_EQ(posts().size(), 1u);
        } else {
            EXPECT_EQ(shown, c.toast);
            EXPECT_TRUE(posts().empty());
            EXPECT_EQ(composer->textView->textView->text(), c.text) << "a refused text stays";
        }
        navigation->setViewControllers({this->composer}, false);
        settle();
    }
}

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
            ASSERT_TRUE(composer->bottomView->lastLocation) << "the bar took its fix";
            composer->bottomView->locationInfoShow = c.placeOn;
        }
        submit(composer, c.text);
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
    auto pictures = {picture(40, 30), picture(30, 40), picture(20, 20)};
    composer->bottomView->selectedImages->assign(pictures.begin(), pictures.end());
    submit(composer, "三张图片的问题");
    ASSERT_EQ(posts().size(), 1u);
    const auto sent = posts().front();
    std::vector<std::string> sentPictures;
    for (const char* key : {"pic1", "pic2", "pic3"}) {
        auto parts = sent.partsNamed(key);
        ASSERT_EQ(parts.size(), 1u) << key;
        EXPECT_EQ(parts.front().fileName, key);
        sentPictures.push_back(parts.front().data);
    }
    EXPECT_TRUE(sent.partsNamed("pic4").empty());

    auto page = std::dynamic_pointer_cast<YVPublishSuccessViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->questionImages.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(page->questionImages[i].begin(), page->questionImages[i].end()), sentPictures[i]);
    EXPECT_EQ(page->questionDic.at("paramType"), QuestionComposer::kParamTypeQuestion);
    EXPECT_EQ(page->questionDic.at("title"), "三张图片的问题");
    for (const auto& vc : navigation->viewControllers())
        EXPECT_FALSE(std::dynamic_pointer_cast<QuestionComposer>(vc)) << "the composer left the stack";
}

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
        server.on(c.mode == AskMode::ReAnswer ? "/front/answer" : "/front/ask",
                  testenv::TestServer::Reply::text(c.answer));
        auto composer = open(c.mode);
        composer->textView->textView->setText("被拒绝的问题");
        composer->onSubmit();
        settle(0.1);
        EXPECT_EQ(toast(), c.toast);
        auto alert = UIAlertView::visibleAlertView();
        EXPECT_EQ(alert != nullptr, c.banned);
        if (alert) {
            EXPECT_EQ(alert->message(), "您的账号已封禁");
            alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
            settle();
            auto rules = std::dynamic_pointer_cast<YVStaticViewController>(navigation->topViewController());
            ASSERT_TRUE(rules);
            EXPECT_EQ(rules->titleStr, "作弊与处罚");
        } else {
            EXPECT_EQ(navigation->topViewController(), composer) << "the composer stays";
            EXPECT_EQ(composer->textView->textView->text(), "被拒绝的问题");
        }
        settle(3);
        navigation->setViewControllers({this->composer}, false);
        settle();
    }
}

TEST_F(QuestionComposerTest, ReAskAndReAnswerTellTheUserCentreAndClose) {
    for (AskMode mode : {AskMode::ReAsk, AskMode::ReAnswer}) {
        auto composer = open(mode);
        EXPECT_EQ(composer->textView->textView->text(), mode == AskMode::ReAsk ? "旧标题\n旧内容" : "旧回答");
        int told = 0;
        auto watcher = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(watcher,
                                                          QuestionComposer::kRefreshAfterReAskOrReanswerNotification,
                                                          [&told](const NSNotification&) { ++told; });
        composer->onSubmit();
        settle();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(navigation->topViewController(), this->composer) << "closed, not replaced";
        NSNotificationCenter::defaultCenter().removeObserver(watcher.get());
        settle(3);
    }
}

TEST_F(QuestionComposerTest, LoginInTheMiddleSendsOnceForThatLogin) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = open();
    submit(composer, "登录后再问");
    EXPECT_TRUE(composer->presentedViewController()) << "the login screen";
    EXPECT_TRUE(posts().empty());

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

TEST_F(QuestionComposerTest, ALogoutDropsTheWaitingPostAndASecondTapWaitsForTheFirst) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = open();
    submit(composer, "等待登录的问题");
    NSNotificationCenter::defaultCenter().postNotificationName("logout");
    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_TRUE(posts().empty()) << "the waiting post was dropped with the logout";

    composer->dismissViewControllerAnimated(false, nullptr);
    settle();
    composer->textView->textView->setText("只发一次");
    composer->onSubmit();
    composer->onSubmit();
    EXPECT_TRUE(composer->isSubmitting());
    settle();
    EXPECT_EQ(posts().size(), 1u) << "the second tap was refused while the first was under way";
}

TEST_F(QuestionComposerTest, ALoginClosedWithoutAUserDropsTheWaitingPost) {
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    auto composer = open();
    submit(composer, "等待登录的问题");
    ASSERT_TRUE(composer->presentedViewController()) << "the login screen";
    composer->dismissViewControllerAnimated(true, nullptr);
    settle();
    ASSERT_FALSE(composer->presentedViewController());

    signInLocally(1, 100);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    settle();
    EXPECT_TRUE(posts().empty()) << "the abandoned question stays unsent";

    composer->onSubmit();
    settle();
    EXPECT_EQ(posts().size(), 1u) << "a new tap sends it";
}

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
    EXPECT_DOUBLE_EQ(composer->bottomView->frame().origin.y - composer->bottomView->transform().ty, screen - strip);
    followsBar();
    EXPECT_EQ(
        testenv::compareWithDump(composer->view()->recursiveDescription(), "Yovenaiphone/publish", "question-composer"),
        "");

    composer->onBarClicked();
    settle();
    EXPECT_DOUBLE_EQ(composer->bottomView->transform().ty,
                     -composer->bottomView->keyBoardBottomView->frame().size.height);
    followsBar();
    EXPECT_EQ(testenv::compareWithDump(composer->view()->recursiveDescription(), "Yovenaiphone/publish",
                                       "question-composer-bar-open"),
              "");
}
