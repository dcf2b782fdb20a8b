// The tab bar controller kit: the bar's items, the first selection, the bar inside the selected
// tab's root screen, switching tabs with their navigation stacks kept, taps and the delegate.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMNavigationTabBarViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/TMCommon/LogCapture.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The constant exists only for its initializer: the lambda runs during static initialization, so
// the application reset is registered before the tests start.
const bool tabBarModelsRegistered = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

class RecordingDelegate : public TMNavigationTabBarViewControllerDelegate {
public:
    // Holds raw pointers compared by address only. Repeats are kept in call order, so a second tap
    // on the same tab shows up as a second entry.
    std::vector<UIViewController*> told;
    void TMNavigationTabBarViewControllerDidSelectViewController(TMNavigationTabBarViewController*,
                                                                 UIViewController* viewController) override {
        told.push_back(viewController);
    }
};

// Builds the kit and makes it the window's root, but selects nothing; a test that needs a visible
// tab must call setSelectedIndex itself. The members are initialized in declaration order, before
// the constructor body fills the lists.
struct Tabs {
    std::shared_ptr<UIWindow> window = testenv::keyWindow();
    std::shared_ptr<TMNavigationTabBarViewController> tabs = std::make_shared<TMNavigationTabBarViewController>();
    std::vector<std::shared_ptr<UIViewController>> roots;
    std::vector<std::shared_ptr<UIImage>> images;
    // The roots and images grow together, so index i means the same tab in both. The title list is
    // fixed at four entries and does not follow the count.
    explicit Tabs(int count = 4) {
        for (int i = 0; i < count; ++i) {
            auto root = std::make_shared<UIViewController>();
            root->setTitle("tab" + std::to_string(i));
            roots.push_back(root);
            images.push_back(UIImage::imageNamed("blueArrow.png"));
        }
        // The tabs are handed over before the controller becomes the window's root, so the layout
        // pass below already runs with all of them in place.
        tabs->setTabControllersAndImagesAndTitles(roots, images, {"首页", "问答", "精华", "我的"});
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
    }
    // Which tab's navigation view is in the container, and which root view holds the bar.
    std::string shown() {
        // Compares superview pointers rather than visibility. With tab 1 selected the result is
        // "nav1 bar1"; with nothing attached it is empty. The bar counts as tab i's as long as it
        // hangs in that root's view, even while a pushed screen covers that root.
        std::string s;
        for (size_t i = 0; i < roots.size(); ++i) {
            if (tabs->navControllers()[i]->view()->superviewPointer() == tabs->view().get())
                s += "nav" + std::to_string(i);
            if (tabs->tabBar->superviewPointer() == roots[i]->view().get()) s += " bar" + std::to_string(i);
        }
        return s;
    }
};
}  // namespace

TEST(NavigationTabBar, FourScreensGiveFourItemsTaggedInOrder) {
    Tabs t;
    ASSERT_TRUE(t.tabs->tabBar);
    EXPECT_EQ(t.tabs->tabBar->tag(), 41145);
    EXPECT_EQ(t.tabs->tabBar->frame(), CGRectMake(0, 0, 320, 49));
    const auto& items = t.tabs->tabBar->items();
    ASSERT_EQ(items.size(), 4u);
    const char* titles[] = {"首页", "问答", "精华", "我的"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->tag(), static_cast<int64_t>(i));
        EXPECT_EQ(items[i]->title(), titles[i]);
        EXPECT_EQ(items[i]->image(), t.images[i]);
    }
    ASSERT_EQ(t.tabs->navControllers().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(t.tabs->navControllers()[i]->viewControllers()[0], t.roots[i]);
    // No tab is shown before the first selection.
    EXPECT_EQ(t.tabs->selectedIndex(), UINT64_MAX);
    // An empty string proves both halves: no navigation view is in the container and the bar is in
    // no root screen.
    EXPECT_EQ(t.shown(), "");
    EXPECT_TRUE(t.tabs->childViewControllers().empty());
}

TEST(NavigationTabBar, TheBarSitsInTheSelectedRootScreenAtTheBottom) {
    // The expected tops work out to 499 for 8.1 and 7.0, and 475 for 6.1, where the navigation
    // bar's 44 points are taken off instead of the 20.
    struct Case {
        const char* version;
        double barY;
    } cases[] = {
        {"8.1", 568 - 20 - 49},  // the application frame's height − 49
        {"7.0", 568 - 20 - 49},
        {"6.1", 568 - 49 - 44},  // the container's height − 49 − the navigation bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        UIApplication::resetForTesting();
        // The version must be set before Tabs is constructed, so that the window, the controllers
        // and their views are all made under it. Tabs is local to the loop, which gives each
        // version its own kit.
        yv::DeviceProfile::current().systemVersion = c.version;
        Tabs t;
        t.tabs->setSelectedIndex(0);
        EXPECT_EQ(t.shown(), "nav0 bar0");
        EXPECT_EQ(t.tabs->selectedIndex(), 0u);
        EXPECT_EQ(t.tabs->childViewControllers().size(), 1u);
        EXPECT_EQ(t.tabs->navControllers()[0]->view()->frame(), t.tabs->view()->bounds());
        // The frame is relative to the bar's superview, which the "bar0" above shows to be the
        // root screen's view, not the container's.
        EXPECT_EQ(t.tabs->tabBar->frame(), CGRectMake(0, c.barY, 320, 49));
    }
}

TEST(NavigationTabBar, SwitchingTabsKeepsEachTabsStack) {
    LogCapture log;
    Tabs t;
    t.tabs->setSelectedIndex(0);
    auto pushed = std::make_shared<UIViewController>();
    t.tabs->navControllers()[0]->pushViewController(pushed, false);
    testenv::settle(1);
    // The pushed screen covers the root screen, and the bar with it.
    EXPECT_EQ(t.tabs->navControllers()[0]->topViewController(), pushed);

    // Selecting the current tab again must leave the whole view tree as it was. Comparing the dump
    // of the window also catches a stack that falls back to its root screen.
    const std::string before = t.window->recursiveDescription();
    t.tabs->setSelectedIndex(0);
    EXPECT_EQ(t.window->recursiveDescription(), before);
    EXPECT_TRUE(log.contains("DEBUG SameTabSelected!")) << ::testing::PrintToString(log.lines());

    t.tabs->setSelectedIndex(1);
    EXPECT_EQ(t.shown(), "nav1 bar1");
    // One child, and it is tab 1's controller: the previous tab's navigation controller has to
    // leave the children, while navControllers() still keeps it with its stack.
    EXPECT_EQ(t.tabs->childViewControllers().size(), 1u);
    EXPECT_EQ(t.tabs->childViewControllers()[0], t.tabs->navControllers()[1]);
    t.tabs->setSelectedIndex(0);
    EXPECT_EQ(t.shown(), "nav0 bar0");
    // Two screens, the root and the pushed one, so the stack came through the round trip to tab 1.
    // The bar is still reported in root 0, underneath the pushed screen.
    EXPECT_EQ(t.tabs->navControllers()[0]->viewControllers().size(), 2u);
    EXPECT_EQ(t.tabs->navControllers()[0]->topViewController(), pushed);
    // An index beyond the screens does nothing.
    t.tabs->setSelectedIndex(9);
    EXPECT_EQ(t.shown(), "nav0 bar0");
}

TEST(NavigationTabBar, ATapSelectsItsTabAndTellsTheDelegateEveryTime) {
    Tabs t;
    auto delegate = std::make_shared<RecordingDelegate>();
    t.tabs->delegate = delegate;
    t.tabs->setSelectedIndex(0);
    auto bar = t.tabs->tabBar;
    // Converting to a null view gives window coordinates, which the simulated taps use. The frame
    // is taken once, while tab 0 is shown, and reused after the bar has moved to other root
    // screens, so it relies on the bar keeping its place.
    const CGRect frame = bar->convertRectToView(bar->bounds(), nullptr);
    auto tapItem = [&](int i) {
        // Four items share 320 points, so each is 80 wide and its middle lies 40 in: item 2 is
        // tapped at 200 and item 3 at 280 from the bar's left edge.
        yv::UITouchSimulation::tap(CGPointMake(frame.origin.x + 40 + 80 * i, CGRectGetMidY(frame)));
    };
    tapItem(2);
    EXPECT_EQ(t.shown(), "nav2 bar2");
    tapItem(2);
    EXPECT_EQ(t.shown(), "nav2 bar2");
    tapItem(3);
    EXPECT_EQ(t.tabs->selectedIndex(), 3u);
    // The list starts with root 2, so the setSelectedIndex(0) call above was not reported: only
    // taps are. The second tap on tab 2 is reported although nothing changes, and the delegate
    // gets the root screens, not their navigation controllers.
    EXPECT_EQ(delegate->told, (std::vector<UIViewController*>{t.roots[2].get(), t.roots[2].get(), t.roots[3].get()}));
    // Portrait only.
    EXPECT_TRUE(t.tabs->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    EXPECT_FALSE(t.tabs->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight));
}
