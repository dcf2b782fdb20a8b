// The developer test screen: its two buttons, opening the question detail screen for the fixed
// question, the detail request's answer, empty answer or failure as alerts, and the older ask
// success footer under them, whose "查看更多相似问题" opens the similar questions of the question
// "NET" brought.
#include <gtest/gtest.h>

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVPublishQuestionSuccessFooterView.h"
#include "Yovenaiphone/robot/YVRecommendViewController.h"
#include "Yovenaiphone/shell/SWTestViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
// The initialiser of this constant runs before main, so the reset is registered before the first
// test starts. The value itself carries nothing.
const bool developerScreenResets = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

// Puts a fresh test screen in the key window, either bare or as the root of a navigation
// controller. The members hold shared ownership, so window and controllers live at least as long
// as the Screen; nav stays null in the bare form.
struct Screen {
    std::shared_ptr<UIWindow> window = testenv::keyWindow();
    std::shared_ptr<SWTestViewController> screen = std::make_shared<SWTestViewController>();
    std::shared_ptr<UINavigationController> nav;
    explicit Screen(bool inNavigation) {
        if (inNavigation) {
            nav = std::make_shared<UINavigationController>(screen);
            window->setRootViewController(nav);
        } else {
            window->setRootViewController(screen);
        }
        // Frames and centres are read straight after construction, so the layout is forced here.
        window->layoutIfNeeded();
    }
    std::shared_ptr<UIButton> button(const std::string& title) {
        // Looks only at direct subviews of the screen's view, and the first button with an equal
        // title wins. Buttons nested deeper are not found.
        for (auto& v : screen->view()->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->titleForState(UIControlStateNormal) == title)
                return b;
        return nullptr;
    }
};
}  // namespace

TEST(DeveloperScreen, ShowsTwoButtonsOnRed) {
    Screen s(false);
    EXPECT_TRUE(sameColor(s.screen->view()->backgroundColor(), UIColor::redColor()));
    auto click = s.button("Click");
    auto net = s.button("NET");
    ASSERT_TRUE(click && net);
    // The two frames touch without overlapping: Click covers y 100 to 200 and NET starts at 200.
    EXPECT_EQ(click->frame(), CGRectMake(60, 100, 200, 100));
    EXPECT_EQ(net->frame(), CGRectMake(60, 200, 200, 100));
    EXPECT_TRUE(sameColor(click->titleColorForState(UIControlStateNormal), UIColor::blueColor()));
    EXPECT_TRUE(sameColor(net->titleColorForState(UIControlStateNormal), UIColor::whiteColor()));
}

TEST(DeveloperScreen, ClickOpensTheFixedQuestionWhenThereIsANavigationController) {
    {
        // Without a navigation controller the tap still prints its line but must not fall back to
        // presenting the detail screen modally. The block ends this Screen's life before the reset
        // below it.
        Screen s(false);
        // The capture starts just before the tap and is compared whole, so any extra output
        // printed by the button's handler fails the test.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*s.button("Click")));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "pressed\n");
        EXPECT_FALSE(s.screen->presentedViewController());
    }
    UIApplication::resetForTesting();
    Screen s(true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*s.button("Click")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pressed\n");
    // The stack is read directly after the tap with no run loop turn between, so the push has to
    // change it at once. The cast gives null if the test screen is still on top.
    auto detail = std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(s.nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->questionID(), "607151147");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
}

TEST(DeveloperScreen, NetShowsTheAskersNicknameOrTheError) {
    testenv::TestServer server;
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVRegisterAllModels();
    YVSetupRequestLayer();
    YVServerURL::resetToProduction();
    // The expected nickname here and the expected question title in the similar questions test
    // both come from this fixture, so changing its text means changing those expectations too.
    const auto full =
        yv::Files::read(testenv::sourcePath("tests/fixtures/answers/YVQuestionDetailContainerObject.xml"));
    ASSERT_TRUE(full);
    // The title has three states: no value means no alert may appear, an empty string means an
    // alert with an empty title, and other text must match exactly. "server error" is the empty
    // string case, so it does not take the early continue below.
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        std::optional<std::string> title;  // none: no alert
        std::string button;
    } cases[] = {
        {"nickname", testenv::TestServer::Reply::text(*full), "西湖边的猫", "finish"},
        {"no user",
         testenv::TestServer::Reply::text(
             "<yovena><result><status>0</status></result><question id=\"1\"><title>t</title>"
             "</question></yovena>"),
         std::nullopt, ""},
        {"no question", testenv::TestServer::Reply::text("<yovena><result><status>0</status></result></yovena>"),
         std::nullopt, ""},
        {"server error", testenv::TestServer::Reply::text("busy", 503), "", "error"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "nickname" leaves its alert up and "no user" expects none, so each case has to start
        // from a reset application.
        UIApplication::resetForTesting();
        server.clearRequests();
        server.on("/front/q", c.reply);
        Screen s(false);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*s.button("NET")));
        // This proves only that the request reached the server; the answer may still be on its
        // way, hence the settling before alerts are looked for.
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.lastRequest().queryValue("id"), "607151147");
        // The answer arrives, is read on a thread of its own and handed to the screen.
        testenv::settle();
        auto alert = UIAlertView::visibleAlertView();
        if (!c.title) {
            EXPECT_FALSE(alert);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), *c.title);
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), c.button);
        // Only the presence of an error message is checked, not its wording.
        if (c.button == "error") {
            EXPECT_FALSE(alert->message().empty());
        }
    }
}

TEST(DeveloperScreen, GenericSearchFindsTheFirstEqualElement) {
    // With 5 at positions 1 and 2 the answer is 1, the earlier one. A value that is absent, or an
    // empty vector, gives no value rather than an index past the end.
    EXPECT_EQ(yv::firstIndexOf(std::vector<int>{3, 5, 5, 7}, 5), 1u);
    EXPECT_EQ(yv::firstIndexOf(std::vector<int>{3, 5}, 4), std::nullopt);
    EXPECT_EQ(yv::firstIndexOf(std::vector<int>{}, 4), std::nullopt);
    EXPECT_EQ(yv::firstIndexOf(std::vector<std::string>{"a", "b"}, std::string("b")), 1u);
}

namespace {
// The detail request against a test server, its answer handed to the screen.
void fetchQuestion(testenv::TestServer& server, Screen& s) {
    // A failed ASSERT leaves only this helper, and the calling test carries on with its own
    // checks.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*s.button("NET")));
    ASSERT_TRUE(server.waitForRequests(1));
    // The order follows the answer's path: the network operation ends, the main loop runs its
    // completion, background work reads the answer, and the second main loop run delivers the
    // result to the screen. Dropping the last step would leave the footer as it was.
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    yv::RunLoop::main().runUntilIdle();
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
}
}  // namespace

TEST(DeveloperScreen, TheOlderSuccessFooterWordsItsLinesByTheNotificationSwitch) {
    // The first wording needs both a device token and permission; lacking either one gives the
    // second. That sentence is cut inside the word 消息, with 消 ending the first label and 息 opening
    // the second, so each label is compared on its own.
    struct Case {
        const char* name;
        bool token, allowed;
        std::string first, second;
    } cases[] = {
        {"registered", true, true, "悠维正将您的问题推送给广大问友", "若有回复将在第一时间通知您"},
        {"switched off", true, false, "请在【设置>通知中心>悠维】中打开消", "息提示以便接收回复通知"},
        {"no token yet", false, true, "请在【设置>通知中心>悠维】中打开消", "息提示以便接收回复通知"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIApplication::resetForTesting();
        auto app = UIApplication::sharedApplication();
        // Permission and token are set before the Screen is built, because the labels are read
        // right after it.
        app->setUserNotificationsAllowed(c.allowed);
        if (c.token) app->deliverDeviceToken({1, 2, 3});
        Screen s(true);
        auto footer = s.screen->footerView;
        ASSERT_TRUE(footer && footer->superview() == s.screen->view());
        EXPECT_EQ(footer->pLabel1->text(), c.first);
        EXPECT_EQ(footer->pLabel2->text(), c.second);
        // Nothing to look for yet: the button waits for the question.
        EXPECT_TRUE(footer->pBtn->isHidden());
        EXPECT_DOUBLE_EQ(footer->pBtn->center().x, footer->frame().size.width / 2);
        // This puts the button's top edge 110 below the footer's top whatever its height: a height
        // of 40 gives a centre of 130, and 130 - 20 = 110.
        EXPECT_DOUBLE_EQ(footer->pBtn->center().y, footer->pBtn->frame().size.height / 2 + 110);
        ASSERT_TRUE(UIImage::imageNamed(YVPublishQuestionSuccessFooterView::kButtonImage));
    }
}

TEST(DeveloperScreen, MoreSimilarQuestionsOpensTheListForTheQuestionNetBrought) {
    testenv::TestServer server;
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVRegisterAllModels();
    YVSetupRequestLayer();
    YVServerURL::resetToProduction();
    const auto full =
        yv::Files::read(testenv::sourcePath("tests/fixtures/answers/YVQuestionDetailContainerObject.xml"));
    ASSERT_TRUE(full);
    // A valid but empty result for a similar questions search; the checks at the end look at the
    // query, not at any rows.
    server.on("/front/search4say", testenv::TestServer::Reply::text(
                                       "<yovena><result><status>0</status></result><search></search></yovena>"));
    {
        SCOPED_TRACE("the question could not be had");
        server.on("/front/q", testenv::TestServer::Reply::text("busy", 503));
        Screen s(true);
        fetchQuestion(server, s);
        if (auto alert = UIAlertView::visibleAlertView()) alert->dismissWithClickedButtonIndex(0, false);
        // A failed request brings no question, so there is nothing to search for and the button
        // stays hidden.
        EXPECT_TRUE(s.screen->footerView->pBtn->isHidden());
    }
    UIApplication::resetForTesting();
    // The failed half already made a request, which could otherwise satisfy the wait for one
    // request in fetchQuestion.
    server.clearRequests();
    server.on("/front/q", testenv::TestServer::Reply::text(*full));
    Screen s(true);
    fetchQuestion(server, s);
    // A successful NET raises the nickname alert, which is taken down before the footer button is
    // tapped.
    if (auto alert = UIAlertView::visibleAlertView()) alert->dismissWithClickedButtonIndex(0, false);
    auto footer = s.screen->footerView;
    ASSERT_FALSE(footer->pBtn->isHidden());
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*footer->pBtn));
    // Moves the main loop's time on so that work the tap has scheduled can run before the stack is
    // read.
    yv::RunLoop::main().fastForwardBy(1);
    auto list = std::dynamic_pointer_cast<YVRecommendViewController>(s.nav->topViewController());
    ASSERT_TRUE(list);
    // Checked first because the last line dereferences it. The literal pins the title from the
    // fixture, and the final comparison ties the list's query to the title the screen kept.
    ASSERT_TRUE(s.screen->questionTitle);
    EXPECT_EQ(list->queryString, "春天去杭州西湖，哪几个景点最值得看？");
    EXPECT_EQ(*s.screen->questionTitle, list->queryString);
}
