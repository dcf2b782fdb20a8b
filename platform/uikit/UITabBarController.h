#pragma once
// Tabs: child controllers shown one at a time above a tab bar (49 points at the bottom). The
// content container is the first subview of the view, the tab bar the second. Selecting in
// code (selectedIndex, selectedViewController) does not call the delegate; a tap on a tab asks
// tabBarControllerShouldSelectViewController, selects and calls
// tabBarControllerDidSelectViewController (a tap on the selected tab of a navigation
// controller pops it to its root). The tab bar hides while the selected navigation controller
// holds a controller that hidesBottomBarWhenPushed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIViewController.h"

class UITabBarController;

inline constexpr int64_t NSNotFoundIndex = INT64_MAX;

// Every operation is optional.
class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(UITabBarController* tabBarController,
                                                            UIViewController* viewController) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(UITabBarController* tabBarController,
                                                         UIViewController* viewController) {}
};

class UITabBarController : public UIViewController {
public:
    UITabBarController();
    ~UITabBarController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);
    // NSNotFoundIndex when there are no tabs.
    int64_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int64_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);
    std::shared_ptr<UITabBar> tabBar() const { return tabBar_; }
    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& d) { delegate_ = d; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

    // A user's tap on a tab (the tab bar reports it).
    void userSelectedIndex(yv::Badge<UITabBar>, int64_t index);
    // A child's tab bar item changed.
    void tabBarItemsChanged(yv::Badge<UIViewController>) { refreshTabBarItems(); }
    // A child navigation stack changed: re-check hidesBottomBarWhenPushed.
    void updateTabBarVisibility(yv::Badge<UINavigationController>) { refreshTabBarVisibility(); }

private:
    void refreshTabBarItems();
    void refreshTabBarVisibility();
    void show(int64_t index);
    void layoutContent();
    std::vector<std::shared_ptr<UIViewController>> controllers_;
    int64_t selectedIndex_ = NSNotFoundIndex;
    std::shared_ptr<UITabBar> tabBar_;
    std::shared_ptr<UIView> container_;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};
