/*
 * Shows one child controller's view at a time in a container and keeps the tab bar's items and
 * selection in step with it. Code selects through show(), while taps come in through
 * userSelectedIndex, which asks the delegate before and tells it after. Before the view is loaded
 * just the index and the bar change, and loadView then shows whatever is selected. A view swap
 * lies between begin() and end() of an appearance transition, with selectedIndex_ already holding
 * the new value.
 */
#include "platform/uikit/UITabBarController.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

UITabBarController::UITabBarController() {
    tabBar_ = std::make_shared<UITabBar>();
    tabBar_->setController({}, this);
}

UITabBarController::~UITabBarController() {
    // The bar is shared and may outlive the controller, so its plain pointer back is cleared,
    // provided it still points here.
    if (tabBar_ && tabBar_->controller({}) == this) tabBar_->setController({}, nullptr);
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    // NSNotFoundIndex is the largest int64_t, so the range test also covers the case of no
    // selection.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int64_t>(controllers_.size())) return nullptr;
    return controllers_[static_cast<size_t>(selectedIndex_)];
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool) {
    std::erase(controllers, nullptr);
    auto keep = self<UITabBarController>();
    auto oldSelected = selectedViewController();
    std::vector<std::shared_ptr<UIViewController>> removed;
    for (auto& c : controllers_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    // Removed children hear of the move before the views change and are detached after it; added
    // ones are attached first and told last. Appearance callbacks therefore run while both sides
    // still have a parent.
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    std::vector<std::shared_ptr<UIViewController>> added;
    for (auto& c : controllers)
        if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) {
            addChildViewController(c);
            added.push_back(c);
        }
    controllers_ = std::move(controllers);
    // selectedIndex_ still counts in the old list here, so this may mark the wrong item for a
    // moment; setSelectedItem below puts it right.
    refreshTabBarItems();

    int64_t n = static_cast<int64_t>(controllers_.size());
    int64_t index = NSNotFoundIndex;
    if (n > 0) {
        // The selection follows the controller, not the number. With B selected in A, B, C, a new
        // list B, C gives index 0. If B is gone, as in A, C, the old index 1 still fits and
        // selects C; an index past the end falls back to 0.
        auto it = std::find(controllers_.begin(), controllers_.end(), oldSelected);
        if (oldSelected && it != controllers_.end())
            index = it - controllers_.begin();
        else
            index = (selectedIndex_ != NSNotFoundIndex && selectedIndex_ < n) ? selectedIndex_ : 0;
    }
    auto newSelected = index == NSNotFoundIndex ? nullptr : controllers_[static_cast<size_t>(index)];
    selectedIndex_ = index;
    tabBar_->setSelectedItem(newSelected ? newSelected->tabBarItem() : nullptr);
    if (isViewLoaded() && newSelected != oldSelected) {
        // Loads the view before the transition begins, so loading does not happen in the middle of
        // the appearance callbacks.
        if (newSelected) newSelected->view();
        auto t = std::make_shared<uikit_internal::AppearanceTransition>();
        t->from = oldSelected;
        t->to = newSelected;
        t->visible = view()->windowPointer() != nullptr;
        t->begin();
        // Taken out if it is still in the container; code elsewhere may have moved the view.
        if (oldSelected && oldSelected->isViewLoaded() && oldSelected->view()->superviewPointer() == container_.get())
            oldSelected->view()->removeFromSuperview();
        if (newSelected) {
            auto v = newSelected->view();
            v->setFrame(container_->bounds());
            v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            container_->addSubview(v);
        }
        t->end();
    }
    for (auto& r : removed) r->removeFromParentViewController();
    for (auto& a : added) a->didMoveToParentViewController(this);
    refreshTabBarVisibility();
}

void UITabBarController::refreshTabBarItems() {
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& c : controllers_) items.push_back(c->tabBarItem());
    tabBar_->setItems(items);
    // setItems drops the selection when a child's item object was replaced, so it is set again
    // from the selected child.
    if (auto s = selectedViewController()) tabBar_->setSelectedItem(s->tabBarItem());
}

void UITabBarController::setSelectedIndex(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(controllers_.size())) return;
    show(index);
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it == controllers_.end()) return;
    show(it - controllers_.begin());
}

void UITabBarController::show(int64_t index) {
    // Selecting the current tab again changes nothing and runs no appearance callbacks. Callers
    // have already checked that the index is in range.
    if (index == selectedIndex_) return;
    auto keep = self<UITabBarController>();
    auto from = selectedViewController();
    auto to = controllers_[static_cast<size_t>(index)];
    selectedIndex_ = index;
    tabBar_->setSelectedItem(to->tabBarItem());
    // The new index is enough for now: loadView puts the selected child's view into the container.
    if (!isViewLoaded()) return;
    auto v = to->view();
    auto t = std::make_shared<uikit_internal::AppearanceTransition>();
    t->from = from;
    t->to = to;
    t->visible = view()->windowPointer() != nullptr;
    t->begin();
    if (from && from->isViewLoaded() && from->view()->superviewPointer() == container_.get())
        from->view()->removeFromSuperview();
    v->setFrame(container_->bounds());
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container_->addSubview(v);
    t->end();
    refreshTabBarVisibility();
}

void UITabBarController::userSelectedIndex(yv::Badge<UITabBar>, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(controllers_.size())) return;
    auto keep = self<UITabBarController>();
    // Holds the child through the delegate calls, which may replace the list of controllers.
    auto vc = controllers_[static_cast<size_t>(index)];
    auto d = delegate();
    if (d && !d->tabBarControllerShouldSelectViewController(this, vc.get())) return;
    if (index == selectedIndex_) {
        // The cast gives null for a child that is not a navigation controller, so a second tap on
        // such a tab changes nothing, though the delegate is still told.
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(vc))
            nav->popToRootViewControllerAnimated(true);
    } else {
        show(index);
    }
    if (d) d->tabBarControllerDidSelectViewController(this, vc.get());
}

void UITabBarController::loadView() {
    UIViewController::loadView();
    auto v = view();
    container_ = std::make_shared<UIView>(v->bounds());
    container_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The container goes in before the bar, so the bar is drawn on top where the two overlap.
    v->addSubview(container_);
    v->addSubview(tabBar_);
    // Runs before the child's view is added, as that view takes its frame from the container.
    layoutContent();
    if (auto s = selectedViewController()) {
        auto sv = s->view();
        sv->setFrame(container_->bounds());
        sv->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container_->addSubview(sv);
    }
    refreshTabBarVisibility();
}

void UITabBarController::layoutContent() {
    if (!container_) return;
    CGRect b = view()->bounds();
    tabBar_->setFrame({{0, b.size.height - UITabBar::kHeight}, {b.size.width, UITabBar::kHeight}});
    tabBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    // In a view 320 by 480 the bar starts at 431. From system version 7 the container keeps the
    // full 480 and content runs on under the bar; earlier versions give it 431.
    bool modern = yv::DeviceProfile::current().systemVersionNumber() >= 7;
    if (!modern) container_->setFrame({{0, 0}, {b.size.width, b.size.height - UITabBar::kHeight}});
}

void UITabBarController::viewWillLayoutSubviews() {}

void UITabBarController::refreshTabBarVisibility() {
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController())) {
        // One such controller anywhere in the stack hides the bar, not just the top one, so it
        // stays hidden when more are pushed above.
        for (auto& vc : nav->viewControllers())
            if (vc->hidesBottomBarWhenPushed()) hide = true;
    }
    tabBar_->setHidden(hide);
}
