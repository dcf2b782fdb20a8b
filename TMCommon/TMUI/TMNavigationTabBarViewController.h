#pragma once
// A container screen that gives every tab a navigation controller of its own and puts the tab
// bar (320 × 49, tag 41145) into the view of the selected tab's root screen, so the bar leaves
// the display with that screen when a further screen is pushed on the tab.
//
// Set the screens, images and titles (at least as many images and titles as screens) before the
// view loads; no tab shows until the first setSelectedIndex. Selecting the tab shown only logs
// "SameTabSelected!" (level "DEBUG"). A tap on a bar item selects its tab and then tells the
// delegate, also when that tab was shown already. Each tab's navigation controller keeps its
// pushed screens while other tabs show.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIViewController.h"

class UIImage;
class UINavigationController;
class TMNavigationTabBarViewController;

// Every operation is optional.
class TMNavigationTabBarViewControllerDelegate {
public:
    virtual ~TMNavigationTabBarViewControllerDelegate() = default;
    // The container and the root screen of the tab now selected.
    virtual void TMNavigationTabBarViewControllerDidSelectViewController(TMNavigationTabBarViewController* controller,
                                                                         UIViewController* viewController) {}
};

inline constexpr int64_t TMNavigationTabBarTag = 41145;

class TMNavigationTabBarViewController : public UIViewController, public UITabBarDelegate {
public:
    static constexpr double kTabBarHeight = 49;

    TMNavigationTabBarViewController() = default;

    // setViewControllers:, setTabImages:, setTabTitles:, in that order.
    void setTabControllersAndImagesAndTitles(std::vector<std::shared_ptr<UIViewController>> controllers,
                                             std::vector<std::shared_ptr<UIImage>> images,
                                             std::vector<std::string> titles);
    // Stores the screens and builds one new navigation controller per screen, with it as root.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return viewControllers_; }
    const std::vector<std::shared_ptr<UINavigationController>>& navControllers() const { return navControllers_; }
    std::vector<std::shared_ptr<UIImage>> tabImages;
    std::vector<std::string> tabTitles;
    void setTabImages(std::vector<std::shared_ptr<UIImage>> images) { tabImages = std::move(images); }
    void setTabTitles(std::vector<std::string> titles) { tabTitles = std::move(titles); }

    std::shared_ptr<UITabBar> tabBar;
    // Held strongly, as the design has it.
    std::shared_ptr<TMNavigationTabBarViewControllerDelegate> delegate;

    // The stored index read as unsigned: the largest value before the first selection.
    uint64_t selectedIndex() const { return static_cast<uint64_t>(controllerSelectedIndex_); }
    // Shows the tab (an index beyond the screens does nothing).
    void setSelectedIndex(uint64_t index);

    void viewDidLoad() override;
    void viewDidUnload() {}
    // The bar with one item per screen (title, image, tag = index); the container its delegate.
    void initTabBar();
    void tabBarDidSelectItem(UITabBar* tabBar, UITabBarItem* item) override;
    // Portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation);

private:
    std::vector<std::shared_ptr<UIViewController>> viewControllers_;
    std::vector<std::shared_ptr<UINavigationController>> navControllers_;
    int64_t controllerSelectedIndex_ = -1;
};
