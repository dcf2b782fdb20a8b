// The public-account page: which of close and back it offers, and where each leads, on the
// login road laid over the tabs, from a presented login, and from the message box.
#include <gtest/gtest.h>

#include "Yovenaiphone/detail/YVPublicInfoViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"

namespace {

// The block holds a raw pointer to the counter, so it does not own it. Keep the returned pointer
// for as long as posts are to be counted.
struct LoginPosts : NSObject {
    int count = 0;
    static std::shared_ptr<LoginPosts> observe() {
        auto log = std::make_shared<LoginPosts>();
        NSNotificationCenter::defaultCenter().addObserver(log, "login",
                                                          [raw = log.get()](const auto&) { ++raw->count; });
        return log;
    }
};

// Looks through the direct subviews alone and takes the first button whose normal title matches.
// Null is a regular result: it is how the test sees that the bar offers no close button.
std::shared_ptr<UIButton> closeButton(const UIView& bar) {
    for (auto& v : bar.subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->titleForState(UIControlStateNormal) == "关闭")
            return b;
    return nullptr;
}

class PublicInfoPage : public ::testing::Test, protected detailtest::DetailTest {};

}  // namespace

TEST_F(PublicInfoPage, CloseAndBackFollowTheRoadThatOpenedIt) {
    enum class Road { OverTheTabs, Presented, MessageBox };
    struct Case {
        const char* name;
        Road road;
        // fromMsgCenter by itself decides whether close is expected. The last two rows differ in
        // firstTime alone and must end the same way.
        bool firstTime, fromMsgCenter;
    } cases[] = {
        {"login road over the tabs", Road::OverTheTabs, true, false},
        {"presented login", Road::Presented, false, false},
        {"message box (first-time flag plays no part)", Road::MessageBox, true, true},
        {"message box without the first-time flag", Road::MessageBox, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<UIViewController>();
        auto rootNav = std::make_shared<UINavigationController>(root);
        window->setRootViewController(rootNav);
        // The stack the page is pushed on: [first, binding, page] (or the login road's own).
        auto first = std::make_shared<UIViewController>();
        auto binding = std::make_shared<UIViewController>();
        auto nav = std::make_shared<UINavigationController>(first);
        nav->pushViewController(binding, false);
        // Here nothing is presented: the login stack is a child controller with its view laid over
        // the root's. Closing therefore has two things to undo, the view and the child link, and
        // both are checked below.
        if (c.road == Road::OverTheTabs) {
            root->addChildViewController(nav);
            root->view()->addSubview(nav->view());
        } else if (c.road == Road::Presented) {
            root->presentViewController(nav, false);
        } else {
            // The root controller is already at the bottom of rootNav, so this stack is one deeper
            // than the others: [root, first, binding, page]. Going back must leave [root, first],
            // skipping binding, which is why index 1 and size 2 are expected later. nav is pointed
            // at rootNav so that the push shared by all the roads lands there.
            rootNav->pushViewController(first, false);
            nav = rootNav;
            nav->pushViewController(binding, false);
        }
        auto page = std::make_shared<YVPublicInfoViewController>();
        page->setBfirstTime(c.firstTime);
        page->setBFromMsgCenter(c.fromMsgCenter);
        nav->pushViewController(page, false);
        testenv::settle(0.5);

        // The bar is taken by position, so it has to stay the first subview of the page.
        auto bar = page->view()->subviews().at(0);
        auto close = closeButton(*bar);
        EXPECT_EQ(static_cast<bool>(close), !c.fromMsgCenter);
        // Observing starts after the page is up and anew for each case, so the count covers
        // nothing but what close or back posts.
        auto logins = LoginPosts::observe();
        if (c.fromMsgCenter) {
            // Back is asked for by calling the bar's delegate method directly. Both arguments are
            // null, so the page has to find its way without them.
            page->navigationBarShouldPopItem(nullptr, nullptr);
            testenv::settle(1);
            EXPECT_EQ(nav->topViewController(), nav->viewControllers().at(1));
            EXPECT_EQ(nav->viewControllers().size(), 2u) << "back to the second screen of the stack";
            EXPECT_EQ(logins->count, 0);
        } else if (c.road == Road::OverTheTabs) {
            // No settling follows the tap: the view, the child link and the notification are all
            // checked in the same turn.
            close->sendActionsForControlEvents(UIControlEventTouchUpInside);
            EXPECT_FALSE(nav->view()->superview()) << "the login road goes at once";
            EXPECT_TRUE(root->childViewControllers().empty());
            EXPECT_EQ(logins->count, 1);
        } else {
            // The count is read on both sides of the wait. A post made straight from the tap would
            // already fail the first reading.
            close->sendActionsForControlEvents(UIControlEventTouchUpInside);
            EXPECT_EQ(logins->count, 0) << "only once the dismissal is over";
            testenv::settle(1);
            EXPECT_FALSE(root->presentedViewController());
            EXPECT_EQ(logins->count, 1);
        }
    }
}
