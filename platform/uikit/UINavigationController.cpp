/*
 * Drives a container controller whose stack is the truth and whose bar and views follow it. Push,
 * pop and replace first finish a running slide, then edit the stack, hand the bar the new items
 * and, once the view is loaded, go through one shared transition routine. That routine swaps the
 * views inside a container view and keeps its closing work as a stored closure while the slide
 * runs. The closure is run either by the end of the animation or by the next stack change. Before
 * the view is loaded, only the stack, the bar and the parent links change.
 */
#include "platform/uikit/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

UINavigationController::UINavigationController() { bar_ = std::make_shared<UINavigationBar>(); }

UINavigationController::UINavigationController(const std::shared_ptr<UIViewController>& root)
    : UINavigationController() {
    // A null root leaves an empty stack, with the bar already made.
    if (!root) return;
    addChildViewController(root);
    stack_.push_back(root);
    bar_->setItems({root->navigationItem()});
    root->didMoveToParentViewController(this);
}

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    auto v = top;
    while (v->presentedViewController()) v = v->presentedViewController();
    return v;
}

// Hands over the items of the whole stack, not just the top one, since the bar takes its back
// button from the item below the top. Callers run it right after changing stack_, so the bar shows
// the new top while the views are still sliding.
void UINavigationController::syncBar() {
    std::vector<std::shared_ptr<UINavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItems(items);
}

void UINavigationController::loadView() {
    UIViewController::loadView();
    auto v = view();
    // Setting the delegate takes a shared pointer to this controller. The bar keeps it weakly, so
    // the two don't own each other.
    bar_->setDelegate(self<UINavigationController>());
    container_ = std::make_shared<UIView>(v->bounds());
    container_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    v->addSubview(container_);
    v->addSubview(bar_);
    bar_->setHidden(barHidden_);
    // Controllers may have been pushed before the view was loaded; only the top one gets its view
    // placed here.
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(container_->bounds());
        tv->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container_->addSubview(tv);
    }
    layoutContent();
}

// Places the bar and the content area. From system version 7 the content fills the view and runs
// under the bar, which moves down 20 points for a visible status bar. Before that the content
// starts below the bar: in a 320 x 480 view the bar covers 0 to 44 and the container gets y 44 and
// height 436.
void UINavigationController::layoutContent() {
    if (!isViewLoaded() || !container_) return;
    CGRect b = view()->bounds();
    bool modern = yv::DeviceProfile::current().systemVersionNumber() >= 7;
    bool statusBar =
        modern && !UIApplication::sharedApplication()->isStatusBarHidden() && view()->frame().origin.y < 20;
    double barY = statusBar ? 20 : 0;
    bar_->setFrame({{0, barY}, {b.size.width, UINavigationBar::kContentHeight}});
    bar_->setHidden(barHidden_);
    if (barHidden_ || modern)
        container_->setFrame(b);
    else
        container_->setFrame({{0, barY + UINavigationBar::kContentHeight},
                              {b.size.width, b.size.height - barY - UINavigationBar::kContentHeight}});
}

void UINavigationController::viewWillLayoutSubviews() { layoutContent(); }

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    // When the view isn't loaded the flag is only stored, and loadView applies it.
    if (isViewLoaded()) {
        layoutContent();
        view()->setNeedsLayout();
    }
}

// Completes a running slide at once. The closure is moved out and the animation's callback
// cancelled before the call, because the closure runs controller and delegate callbacks that may
// start another transition and fill pending_ again.
void UINavigationController::finishPendingTransition() {
    if (!pending_) return;
    auto f = std::move(pending_);
    pending_ = nullptr;
    pendingEnd_.cancel();
    f();
}

// Needs a loaded view, since it uses container_; callers check this first. `after` carries the
// parent-link work that must wait until the old view is gone. `forward` picks the slide's
// direction and which view lies on top.
void UINavigationController::transition(const std::shared_ptr<UIViewController>& from,
                                        const std::shared_ptr<UIViewController>& to, bool animated, bool forward,
                                        std::function<void()> after) {
    // Keeps this controller alive if a callback below drops its last other owner.
    auto keep = self<UINavigationController>();
    bool visible = view()->windowPointer() != nullptr;
    if (to) to->view();  // loaded (viewDidLoad) before its appearance callbacks
    if (auto d = delegate()) d->navigationControllerWillShowViewControllerAnimated(this, to.get(), animated);
    auto t = std::make_shared<uikit_internal::AppearanceTransition>();
    t->from = from == to ? nullptr : from;
    t->to = to;
    t->visible = visible;
    t->animated = animated;
    t->begin();
    if (auto tbc = tabBarController()) tbc->updateTabBarVisibility({});

    CGRect bounds = container_->bounds();
    auto toView = to ? to->view() : nullptr;
    auto fromView = (from && from != to && from->isViewLoaded()) ? from->view() : nullptr;
    if (toView) {
        toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        toView->setFrame(bounds);
        // Going back, the arriving view goes underneath, so the leaving one slides off and
        // uncovers it.
        if (fromView && fromView->superviewPointer() == container_.get() && !forward)
            container_->insertSubviewBelowSubview(toView, fromView.get());
        else
            container_->addSubview(toView);
    }
    auto container = container_;
    // Held by the navigation controller while the slide runs: no strong reference back to it.
    auto didShow = yv::weakBind(this, [to, animated](UINavigationController& nav) {
        if (auto d = nav.delegate()) d->navigationControllerDidShowViewControllerAnimated(&nav, to.get(), animated);
        if (auto tbc = nav.tabBarController()) tbc->updateTabBarVisibility({});
    });
    // The order matters: the old view leaves, the appearance callbacks end, the parent links are
    // settled, and only then does the delegate hear that the controller is shown. The old view's
    // frame is reset because the slide left it shifted sideways.
    auto finish = [t, fromView, toView, container, bounds, after, didShow] {
        if (fromView && fromView != toView && fromView->superviewPointer() == container.get()) {
            fromView->removeFromSuperview();
            fromView->setFrame(bounds);
        }
        t->end();
        if (after) after();
        didShow();
    };
    // Without animation, off screen or with no arriving view, everything completes before this
    // call returns and pending_ stays empty.
    if (!(animated && visible && toView)) {
        finish();
        return;
    }
    pendingEnd_.cancel();
    pending_ = finish;
    double w = bounds.size.width;
    // With a width of 320, a push moves the new view from 320 to 0 and the old one from 0 to -96.
    // A pop moves the returning view from -96 to 0 and the old one from 0 to 320.
    CGRect toStart = CGRectOffset(bounds, forward ? w : -w * 0.3, 0);
    CGRect fromEnd = CGRectOffset(bounds, forward ? -w * 0.3 : w, 0);
    toView->setFrame(toStart);
    UIView::animateWithDuration(
        kTransitionDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [toView, fromView, bounds, fromEnd] {
            toView->setFrame(bounds);
            if (fromView) fromView->setFrame(fromEnd);
        },
        pendingEnd_.bind(this, [](UINavigationController& nav) {
            if (!nav.pending_) return;
            auto f = std::move(nav.pending_);
            nav.pending_ = nullptr;
            f();
        }));
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    // A controller that is null, already has a parent or is being presented is ignored without any
    // callback.
    if (!controller || controller->parentViewControllerPointer() || controller->presentingViewController()) return;
    auto keep = self<UINavigationController>();
    finishPendingTransition();
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    syncBar();
    if (!isViewLoaded()) {
        controller->didMoveToParentViewController(this);
        return;
    }
    UIViewController* me = this;
    transition(from, controller, animated, true, [controller, me] { controller->didMoveToParentViewController(me); });
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    // One controller normally comes back; the list is empty when popToViewController found nothing
    // to pop.
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    auto keep = self<UINavigationController>();
    finishPendingTransition();
    // Finishing the slide ran callbacks that may have changed stack_, which would invalidate the
    // iterator, so the search and its checks are repeated.
    it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    for (auto& p : popped) p->willMoveToParentViewController(nullptr);
    syncBar();
    // The popped controllers stay children until the slide ends, and this closure keeps them alive
    // until then.
    auto after = [popped] {
        for (auto& p : popped) p->removeFromParentViewController();
    };
    if (!isViewLoaded())
        after();
    else
        transition(from, controller, animated, false, after);
    return popped;  // in stack order: the former top controller is the last
}

// Compares the old and new stacks so that controllers in both get no parent callbacks. Going from
// [A, B, C] to [A, D] removes B and C and adds D.
void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                bool animated) {
    std::erase(controllers, nullptr);
    auto keep = self<UINavigationController>();
    finishPendingTransition();
    auto from = topViewController();
    std::vector<std::shared_ptr<UIViewController>> removed, added;
    for (auto& old : stack_)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
    for (auto& c : controllers)
        if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) added.push_back(c);
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    for (auto& a : added) addChildViewController(a);
    stack_ = std::move(controllers);
    syncBar();
    auto to = topViewController();
    UIViewController* me = this;
    auto after = [removed, added, me] {
        for (auto& r : removed) r->removeFromParentViewController();
        for (auto& a : added) a->didMoveToParentViewController(me);
    };
    // With the same controller on top there are no views to swap, so the parent links are settled
    // at once.
    if (!isViewLoaded() || from == to) {
        after();
        return;
    }
    // A top controller that is new slides in like a push; one that was already in the old stack
    // comes back like a pop.
    bool forward = std::find(added.begin(), added.end(), to) != added.end();
    transition(from, to, animated, forward, after);
}

// Answers false in every case: popping the controller already gives the bar its new items through
// syncBar, and true would let the bar pop an item of its own as well. An item that isn't the top
// controller's, or the root's, pops nothing.
bool UINavigationController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem* item) {
    auto top = topViewController();
    if (top && top->navigationItem().get() == item && stack_.size() > 1) popViewControllerAnimated(true);
    return false;
}
