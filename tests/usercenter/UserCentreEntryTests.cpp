// The user centre's least form: its entries open their screens with the tab bar hidden; the
// message box asks for a sign-in first and opens once the user has signed in.
#include <gtest/gtest.h>

#include "Yovenaiphone/login/YVLoginManager.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/usercenter/UsercenterTestSupport.h"

using namespace usertest;

namespace {
class UserCentreEntries : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        useServer(server);
        server.on("/front/msgbox", testenv::TestServer::Reply::text(messageBoxXML(0, 2)));
        nav = std::make_shared<UINavigationController>(centre);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }
    testenv::TestServer server;
    std::shared_ptr<YVMyInfoViewController> centre = std::make_shared<YVMyInfoViewController>();
    std::shared_ptr<UINavigationController> nav;
};
}  // namespace

TEST_F(UserCentreEntries, TheMessageBoxWaitsForASignIn) {
    centre->openEntry(0);
    EXPECT_EQ(nav->topViewController(), centre);
    auto presented = std::dynamic_pointer_cast<UINavigationController>(centre->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(presented->viewControllers().front()));

    // Another screen's sign-in without a user changes nothing; the user's sign-in opens the box.
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
    EXPECT_EQ(nav->topViewController(), centre);
    signIn();
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
    auto box = std::dynamic_pointer_cast<YVMsgViewController>(nav->topViewController());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->hidesBottomBarWhenPushed());
    // Only once: a later sign-in does not open another.
    nav->popViewControllerAnimated(false);
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
    EXPECT_EQ(nav->topViewController(), centre);
}

TEST_F(UserCentreEntries, FeedbackNeedsNoAccount) {
    centre->openEntry(1);
    EXPECT_FALSE(centre->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<YVFeedBackViewController>(nav->topViewController()));
    centre->openEntry(7);  // no such entry
    EXPECT_TRUE(std::dynamic_pointer_cast<YVFeedBackViewController>(nav->topViewController()));
}
