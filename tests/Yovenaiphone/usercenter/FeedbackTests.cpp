// The feedback form: the length rules (spaces do not count, line feeds do), the order of the
// checks, what is sent for a signed-in and a signed-out user, every answer, and a second send of
// the same text reaching the service again (against the demo service too).
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/providers/YVFeedBackProvider.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextView.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

using namespace usertest;
using Reply = testenv::TestServer::Reply;

namespace {

// The unit may be longer than one character: repeat("字 ", 500) gives 500 characters each followed
// by a space, which the length rules count as 500.
std::string repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// Signs a user in, points the app at the test server and accepts feedback until a test registers
// another reply. The form exists from the start but is shown only by open(), so a test can put a
// new one in `form` and open again. submit() then drives the form and reports whether a request
// really went out.
class Feedback : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        signIn();
        useServer(server);
        server.on("/front/feedback", Reply::text(statusXML(0)));
    }
    void open() {
        // Each call builds a fresh stack with the current `form` above a plain root, so a closed
        // form's old stack plays no part in the next round.
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(form, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    // Types the text and taps "提交"; true when a request went out and was answered.
    bool submit(const std::string& text) {
        form->feedBackTextView->setText(text);
        // Requests pile up over a test, so the count before the tap is what proves that this text
        // caused a new one.
        const size_t before = server.requestsTo("/front/feedback").size();
        form->onSubmitButtonClicked();
        // A refused text leaves no provider, or one that is not loading. Returning here avoids
        // waiting for an answer that would not come.
        if (!form->provider || !form->provider->isLoading()) return false;
        testenv::settle(0, [&] { return !form->provider->isLoading(); });
        return server.requestsTo("/front/feedback").size() > before;
    }

    testenv::TestServer server;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVFeedBackViewController> form = std::make_shared<YVFeedBackViewController>();
};

}  // namespace

TEST_F(Feedback, LengthRulesCountWhatIsNotASpace) {
    // Spaces are left out and the rest is counted in UTF-16 units, with 2 to 500 accepted. "好", 40
    // spaces and "的" count 2. 500 times "字 " is 1000 characters long but counts 500. 250 pictures
    // count 500 and pass, while 251 count 502 and are refused.
    struct Case {
        const char* what;
        std::string text;
        const char* refusal;  // "" when sent
    } cases[] = {
        {"one character among spaces", "   好   ", YVFeedBackViewController::kTooShort},
        {"only spaces", "      ", YVFeedBackViewController::kTooShort},
        {"empty", "", YVFeedBackViewController::kTooShort},
        {"two characters far apart", "好" + std::string(40, ' ') + "的", ""},
        {"two line feeds", "\n\n", ""},
        {"500 characters and spaces", repeat("字 ", 500), ""},
        {"501 characters", repeat("字", 501), YVFeedBackViewController::kTooLong},
        {"a picture character counts two", repeat("😀", 250), ""},
        {"and 251 of them too many", repeat("😀", 251), YVFeedBackViewController::kTooLong},
    };
    for (const auto& c : cases) EXPECT_EQ(YVFeedBackViewController::lengthRefusal(c.text), c.refusal) << c.what;
}

TEST_F(Feedback, RefusalsComeBeforeTheNetworkAndKeepTheText) {
    open();
    EXPECT_EQ(form->navigationBar->customItem->title(), "意见反馈");
    EXPECT_EQ(form->submitButton->currentTitle(), "提交");
    // The network is down for both submissions. The one-character text still gets the length
    // refusal, which shows that the length is checked first; only a text of valid length gets as
    // far as the network check.
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    EXPECT_FALSE(submit(" 好 "));
    EXPECT_EQ(toast(), YVFeedBackViewController::kTooShort);
    EXPECT_FALSE(submit("很好用的应用"));
    EXPECT_EQ(toast(), YVFeedBackViewController::kNoNetwork);
    EXPECT_EQ(form->feedBackTextView->text(), "很好用的应用");
    EXPECT_TRUE(server.requestsTo("/front/feedback").empty());
}

TEST_F(Feedback, SendsTheTextAsTypedAndClosesWithThanks) {
    open();
    // The two inner spaces do not count towards the length, which is 2 here, yet they must arrive
    // at the service unchanged.
    ASSERT_TRUE(submit("好  用"));
    auto sent = server.requestsTo("/front/feedback").back();
    EXPECT_EQ(sent.queryValue("uid").value_or(""), "10001");
    EXPECT_EQ(sent.queryValue("content").value_or(""), "好  用");
    // The front of the stack is the plain root, so the form has been popped.
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());
    EXPECT_EQ(toast(), YVFeedBackViewController::kThanks);

    // Signed out: the content alone. The same text again reaches the service again.
    signIn(std::nullopt);
    for (int i = 0; i < 2; ++i) {
        // An accepted form closes, so each round needs a new form and a new stack.
        form = std::make_shared<YVFeedBackViewController>();
        open();
        ASSERT_TRUE(submit("好  用"));
        auto again = server.requestsTo("/front/feedback").back();
        // The parameter must be absent altogether, not present with an empty value.
        EXPECT_FALSE(again.queryValue("uid").has_value());
        EXPECT_EQ(again.queryValue("content").value_or(""), "好  用");
    }
    // One signed-in send and two signed-out ones, all with the same text: repeated content is not
    // held back.
    EXPECT_EQ(server.requestsTo("/front/feedback").size(), 3u);
}

TEST_F(Feedback, AnswersThatKeepTheForm) {
    // A refusal without a message falls back to the form's own text. For the transport failure the
    // test requires only that some text is shown, without fixing the wording.
    struct Case {
        const char* what;
        Reply reply;
        const char* toast;  // null: any text
    } cases[] = {
        {"refused", Reply::text(statusXML(5, "反馈内容不能超过500字")), "反馈内容不能超过500字"},
        {"refused without message", Reply::text(statusXML(5)), YVFeedBackViewController::kNoMessage},
        {"transport failure", Reply::closing(), nullptr},
    };
    // Opened once for all cases, so the same form has to survive each failure and be able to send
    // again.
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, a toast left by the previous case could satisfy this case's check.
        TMMessageCenter::resetForTesting();
        server.on("/front/feedback", c.reply);
        ASSERT_TRUE(submit("这里有个问题"));
        yv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(nav->topViewController(), form);
        EXPECT_EQ(form->feedBackTextView->text(), "这里有个问题");
        if (c.toast)
            EXPECT_EQ(toast(), c.toast);
        else
            EXPECT_NE(toast(), "");
        // The window takes touches again.
        EXPECT_FALSE(TMMessageCenter::defaultCenter()->isShowLoading());
    }
}

TEST_F(Feedback, TheDemoServiceTakesWhatTheFormAccepts) {
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo";
    DemoService service(options);
    const int port = service.start();
    ASSERT_GT(port, 0);
    // SetUp has pointed the app at the test server, so the address is replaced and the URL object
    // reset before the form is opened.
    yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(port);
    YVServerURL::resetToProduction();
    signIn(std::nullopt);
    open();
    // The longest accepted text, 500 counted characters in 1000. The service has to leave out
    // spaces as the form does, or it would refuse what the form lets through.
    form->feedBackTextView->setText(repeat("好 ", 500));
    // submit() is not used here because it counts requests at the test server, which gets none
    // when the demo service answers.
    form->onSubmitButtonClicked();
    ASSERT_TRUE(form->provider);
    ASSERT_TRUE(testenv::settle(0, [&] { return !form->provider->isLoading(); }));
    EXPECT_EQ(toast(), YVFeedBackViewController::kThanks);
}
