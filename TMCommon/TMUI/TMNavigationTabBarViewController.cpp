/*
 * Switches between several screens, each in its own navigation controller, with one tab bar that
 * is moved into the view of the selected screen. The screens, images and titles have to be set
 * before the bar is made, because initTabBar builds the items from them once. A tap arrives in
 * tabBarDidSelectItem, which finds the item's index, lets setSelectedIndex swap the navigation
 * controllers and then tells the delegate.
 */
#include "TMCommon/TMUI/TMNavigationTabBarViewController.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

void TMNavigationTabBarViewController::setTabControllersAndImagesAndTitles(
    std::vector<std::shared_ptr<UIViewController>> controllers, std::vector<std::shared_ptr<UIImage>> images,
    std::vector<std::string> titles) {
    setViewControllers(std::move(controllers));
    setTabImages(std::move(images));
    setTabTitles(std::move(titles));
}

void TMNavigationTabBarViewController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    viewControllers_ = std::move(controllers);
    // Both lists share their indexes: navControllers_[i] holds viewControllers_[i] as its root, so
    // an index checked against one is valid for the other.
    navControllers_.clear();
    for (const auto& c : viewControllers_) navControllers_.push_back(std::make_shared<UINavigationController>(c));
}

void TMNavigationTabBarViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    initTabBar();
}

void TMNavigationTabBarViewController::initTabBar() {
    // The width of 320 is provisional; setSelectedIndex gives the bar the root view's width and
    // its final position.
    tabBar = std::make_shared<UITabBar>(CGRectMake(0, 0, 320, kTabBarHeight));
    tabBar->setTag(TMNavigationTabBarTag);
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (size_t i = 0; i < viewControllers_.size(); ++i) {
        // The design asks for as many titles and images as screens; a missing one stays empty.
        const std::string title = i < tabTitles.size() ? tabTitles[i] : std::string();
        auto image = i < tabImages.size() ? tabImages[i] : nullptr;
        items.push_back(std::make_shared<UITabBarItem>(title, image, static_cast<int64_t>(i)));
    }
    tabBar->setItems(std::move(items));
    tabBar->setDelegate(self<TMNavigationTabBarViewController>());
}

void TMNavigationTabBarViewController::setSelectedIndex(uint64_t index) {
    if (index == selectedIndex()) {
        TMLogDebug("SameTabSelected!");
        return;
    }
    // An index past the end changes nothing, and the current screen stays.
    if (index >= viewControllers_.size()) return;
    auto root = view();
    // Asking for the view can load it, in which case viewDidLoad has already made the bar; this
    // makes one if there is still none.
    if (!tabBar) initTabBar();
    if (selectedIndex() < viewControllers_.size()) {
        auto current = navControllers_[selectedIndex()];
        // UIKit wants a child told that it is leaving before it is removed.
        current->willMoveToParentViewController(nullptr);
        current->removeFromParentViewController();
        current->view()->removeFromSuperview();
    }
    tabBar->removeFromSuperview();
    auto screen = viewControllers_[index];
    auto nav = navControllers_[index];
    // addChildViewController itself tells the child that it is about to move, so only
    // didMoveToParentViewController has to be called here, once the view is in place.
    addChildViewController(nav);
    root->addSubview(nav->view());
    nav->didMoveToParentViewController(this);
    // The bar goes into the root screen's view, not the navigation controller's, so it belongs to
    // that screen and not to those pushed on top of it.
    screen->view()->addSubview(tabBar);
    nav->view()->setFrame(root->bounds());
    double y;
    // Before system 7 the screen's view starts below the navigation bar, so that height is taken
    // off too: a root height of 460 with a navigation bar of 44 gives 416 less kTabBarHeight.
    if (yv::DeviceProfile::current().systemVersionNumber() >= 7.0)
        y = UIScreen::mainScreen()->applicationFrame().size.height - kTabBarHeight;
    else
        y = root->bounds().size.height - kTabBarHeight - nav->navigationBar()->frame().size.height;
    tabBar->setFrame(CGRectMake(0, y, root->bounds().size.width, kTabBarHeight));
    // Stored last, because the removal of the old screen above still needs the old selection.
    controllerSelectedIndex_ = static_cast<int64_t>(index);
}

void TMNavigationTabBarViewController::tabBarDidSelectItem(UITabBar* bar, UITabBarItem* item) {
    if (!bar || !item) return;
    const auto& items = bar->items();
    for (size_t i = 0; i < items.size(); ++i) {
        // Items are matched by identity, since titles may be equal or empty.
        if (items[i].get() != item) continue;
        setSelectedIndex(i);
        break;
    }
    auto keep = delegate;
    // The delegate is also told when the selected tab is tapped again, although setSelectedIndex
    // then returns without a change.
    if (keep && selectedIndex() < viewControllers_.size())
        keep->TMNavigationTabBarViewControllerDidSelectViewController(this, viewControllers_[selectedIndex()].get());
}

bool TMNavigationTabBarViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}
