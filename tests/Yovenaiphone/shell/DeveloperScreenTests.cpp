// The developer test screen: its two buttons, opening the question detail screen for the fixed
// question, and the detail request's answer, empty answer or failure as alerts.
#include <gtest/gtest.h>

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/shell/SWTestViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
const bool developerScreenResets = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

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
        window->layoutIfNeeded();
    }
    std::shared_ptr<UIButton> button(const std::string& title) {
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
    EXPECT_EQ(click->frame(), CGRectMake(60, 100, 200, 100));
    EXPECT_EQ(net->frame(), CGRectMake(60, 200, 200, 100));
    EXPECT_TRUE(sameColor(click->titleColorForState(UIControlStateNormal), UIColor::blueColor()));
    EXPECT_TRUE(sameColor(net->titleColorForState(UIControlStateNormal), UIColor::whiteColor()));
}

TEST(DeveloperScreen, ClickOpensTheFixedQuestionWhenThereIsANavigationController) {
    {
        Screen s(false);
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
    const auto full =
        yv::Files::read(testenv::sourcePath("tests/fixtures/answers/YVQuestionDetailContainerObject.xml"));
    ASSERT_TRUE(full);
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
        UIApplication::resetForTesting();
        server.clearRequests();
        server.on("/front/q", c.reply);
        Screen s(false);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*s.button("NET")));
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
        if (c.button == "error") {
            EXPECT_FALSE(alert->message().empty());
        }
    }
}

TEST(DeveloperScreen, GenericSearchFindsTheFirstEqualElement) {
    EXPECT_EQ(yv::firstIndexOf(std::vector<int>{3, 5, 5, 7}, 5), 1u);
    EXPECT_EQ(yv::firstIndexOf(std::vector<int>{3, 5}, 4), std::nullopt);
    EXPECT_EQ(yv::firstIndexOf(std::vector<int>{}, 4), std::nullopt);
    EXPECT_EQ(yv::firstIndexOf(std::vector<std::string>{"a", "b"}, std::string("b")), 1u);
}
