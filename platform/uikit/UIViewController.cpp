/*
 * Runs a controller through loading its view, appearing, containment and modal presentation.
 * Appearance is a begin/end pair that moves appearState_, calls the view callbacks and passes them
 * to children. The pair is driven by the root view changing windows or by an AppearanceTransition.
 * While a transition runs, containerTransitions_ is above zero and window moves send nothing, so
 * callbacks come once. Children and the presented controller are owned by shared pointers, while
 * parent_ and presenting_ are raw back pointers that must be cleared when a link ends.
 */
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HeapRelease.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace uikit_internal {
// Both counters go up before any callback, so a view moved by a callback or by the caller does not
// start a second, window-driven appearance. With visible false only the counters change.
void AppearanceTransition::begin() {
    if (from) from->containerTransitionBegan({});
    if (to) to->containerTransitionBegan({});
    if (!visible) return;
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
}
void AppearanceTransition::end() {
    if (visible) {
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
    }
    // Dropped last: until here, views added to or removed from the window by the caller stay
    // silent for these two controllers.
    if (from) from->containerTransitionEnded({});
    if (to) to->containerTransitionEnded({});
}
}  // namespace uikit_internal

namespace {
struct WillDisappearObserver {
    std::weak_ptr<NSObject> observer;
    std::function<void(UIViewController&)> fn;
};
std::vector<WillDisappearObserver>& willDisappearObservers() {
    // Allocated once and not deleted, so the list stays usable while other static objects are
    // destroyed at exit.
    static auto* observers = new std::vector<WillDisappearObserver>();
    return *observers;
}
void tellWillDisappear(UIViewController& controller) {
    auto& observers = willDisappearObservers();
    std::erase_if(observers, [](const WillDisappearObserver& o) { return o.observer.expired(); });
    if (observers.empty()) return;
    const auto listening = observers;  // a call may add or drop observers
    // An observer that dies during the loop is skipped, because its weak pointer no longer locks;
    // one added during the loop first hears the next controller.
    for (const auto& o : listening)
        if (auto keep = o.observer.lock()) o.fn(controller);
}
}  // namespace

void UIViewController::observeWillDisappear(const std::shared_ptr<NSObject>& observer,
                                            std::function<void(UIViewController&)> fn) {
    // There is no call to unregister: an entry goes once its observer has expired. Registering the
    // same observer twice gives two calls.
    if (observer && fn) willDisappearObservers().push_back({observer, std::move(fn)});
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // Children and the presented controller may outlive this one through other owners, so their
    // raw pointers back are cleared. The comparisons leave alone one that points to another
    // controller by now.
    for (auto& c : children_)
        if (c->parent_ == this) c->parent_ = nullptr;
    if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
    if (view_ && view_->viewControllerPointer() == this) view_->setViewControllerPointer({}, nullptr);
}

// ---- view ----

std::shared_ptr<UIView> UIViewController::view() {
    if (!view_ && !loadingView_) {
        auto keep = self<UIViewController>();
        // While set, a view() call from inside loadView returns what is there so far, possibly
        // null, instead of recursing.
        loadingView_ = true;
        loadView();
        if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen()->bounds()));
        // Cleared before viewDidLoad, which may call view() freely since view_ is now set. After
        // setView(nullptr) the next view() loads again and calls viewDidLoad again.
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    // The old view may live on elsewhere, so it must stop reporting its window moves to this
    // controller.
    if (view_ && view_->viewControllerPointer() == this) view_->setViewControllerPointer({}, nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewControllerPointer({}, this);
}

void UIViewController::loadView() {
    auto screen = UIScreen::mainScreen();
    CGRect frame =
        yv::DeviceProfile::current().systemVersionNumber() >= 7 ? screen->bounds() : screen->applicationFrame();
    auto v = std::make_shared<UIView>(frame);
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(v);
}

UIResponder* UIViewController::nextResponder() const {
    // Reads view_ rather than view(), so walking the responder chain does not load a view.
    if (view_ && view_->superviewPointer()) return view_->superviewPointer();
    return parent_;
}

// ---- appearance ----

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keep = self<UIViewController>();
    if (isAppearing) {
        // A repeated begin in the same direction is ignored. A begin in the other direction is
        // accepted midway: Appearing goes straight to Disappearing, and viewDidAppear is not sent.
        if (appearState_ == AppearState::Appeared || appearState_ == AppearState::Appearing) return;
        appearState_ = AppearState::Appearing;
        appearingAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearState_ == AppearState::Disappeared || appearState_ == AppearState::Disappearing) return;
        appearState_ = AppearState::Disappearing;
        appearingAnimated_ = animated;
        tellWillDisappear(*this);
        viewWillDisappear(animated);
    }
    forwardAppearance(true, isAppearing, animated);
}

// Finishes whichever direction began, with the animated flag remembered from then. For example,
// begin(true, true) gives Appearing and viewWillAppear(true); the first end gives Appeared and
// viewDidAppear(true); a second end does nothing.
void UIViewController::endAppearanceTransition() {
    auto keep = self<UIViewController>();
    if (appearState_ == AppearState::Appearing) {
        appearState_ = AppearState::Appeared;
        viewDidAppear(appearingAnimated_);
        forwardAppearance(false, true, appearingAnimated_);
    } else if (appearState_ == AppearState::Disappearing) {
        appearState_ = AppearState::Disappeared;
        viewDidDisappear(appearingAnimated_);
        forwardAppearance(false, false, appearingAnimated_);
        // What the screen held goes with it (or soon after): its pages go back once calm.
        yv::HeapRelease::request();
    }
}

void UIViewController::forwardAppearance(bool begin, bool appearing, bool animated) {
    // Iterates over a copy, since a child's callbacks may add or remove children.
    auto children = children_;
    for (auto& c : children) {
        // A child in a transition of its own gets its callbacks from that transition.
        if (c->containerTransitions_ > 0) continue;
        if (begin) {
            if (!c->view_ || !view_ || !c->view_->isDescendantOfView(view_.get())) continue;
            c->beginAppearanceTransition(appearing, animated);
        } else {
            // The end goes by the child's state, not by where its view is, because the view may
            // have left this one since the begin. A child that was not begun, or has already
            // ended, is passed over.
            AppearState want = appearing ? AppearState::Appearing : AppearState::Disappearing;
            if (c->appearState_ == want) c->endAppearanceTransition();
        }
    }
}

void UIViewController::rootViewWillMoveToWindow(yv::Badge<UIView>, UIWindow* newWindow, UIWindow* oldWindow) {
    if (containerTransitions_ > 0) return;
    // Only entering or leaving a window counts; a move straight from one window to another matches
    // neither branch and sends nothing.
    if (newWindow && !oldWindow) {
        if (appearState_ != AppearState::Disappeared) return;
        appearanceFromWindow_ = true;
        beginAppearanceTransition(true, false);
    } else if (!newWindow && oldWindow) {
        // Appearing is accepted too, so a view taken out before its viewDidAppear still gets the
        // disappearing pair.
        if (appearState_ != AppearState::Appeared && appearState_ != AppearState::Appearing) return;
        appearanceFromWindow_ = true;
        beginAppearanceTransition(false, false);
    }
}

void UIViewController::rootViewDidMoveToWindow(yv::Badge<UIView>, UIWindow*, UIWindow*) {
    // Ends only what rootViewWillMoveToWindow began. Without the flag, adding a view during an
    // animated transition would send viewDidAppear before the animation is over.
    if (!appearanceFromWindow_) return;
    appearanceFromWindow_ = false;
    endAppearanceTransition();
}

// ---- items ----

void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    // Only items that exist are updated; one made later takes title_ when it is created.
    if (navigationItem_) navigationItem_->setTitle(title);
    if (tabBarItem_) tabBarItem_->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<UINavigationItem>(title_);
    }
    return navigationItem_;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<UITabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void UIViewController::setTabBarItem(std::shared_ptr<UITabBarItem> item) {
    // A null item is allowed: the next tabBarItem() call then makes a new one from the title.
    tabBarItem_ = std::move(item);
    if (auto tbc = tabBarController()) tbc->tabBarItemsChanged({});
}

// ---- containment ----

std::shared_ptr<UIViewController> UIViewController::parentViewController() const {
    return parent_ ? parent_->self<UIViewController>() : nullptr;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    // Refuses a cycle: if A is an ancestor of B, adding A to B meets A on the way up and returns.
    // A cycle would make the loops over parent_ endless.
    for (UIViewController* p = this; p; p = p->parent_)
        if (p == child.get()) return;
    auto keep = child;
    // Leaves the old parent first, so a controller is in one children list at a time.
    if (child->parent_) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void UIViewController::removeFromParentViewController() {
    if (!parent_) return;
    // The parent's list may hold the last reference, and the erase below would then destroy this
    // object before its callback.
    auto keep = self<UIViewController>();
    auto& list = parent_->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }), list.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

UIViewController* UIViewController::rootAncestor() {
    UIViewController* v = this;
    while (v->parent_) v = v->parent_;
    return v;
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not answer with itself.
    for (UIViewController* p = parent_; p; p = p->parent_)
        if (auto nav = dynamic_cast<UINavigationController*>(p)) return nav->self<UINavigationController>();
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (UIViewController* p = parent_; p; p = p->parent_)
        if (auto tbc = dynamic_cast<UITabBarController*>(p)) return tbc->self<UITabBarController>();
    // A presented controller answers for the one that presents it.
    for (const UIViewController* v = this; v; v = v->parent_)
        if (v->presenting_) return v->presenting_->tabBarController();
    return nullptr;
}

// ---- modal presentation ----

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    // A child inside a presented container finds the container's presenter, as the walk goes up
    // until some ancestor has been presented.
    for (const UIViewController* v = this; v; v = v->parent_)
        if (v->presenting_) return v->presenting_->self<UIViewController>();
    return nullptr;
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             std::function<void()> completion) {
    if (!controller || controller.get() == this || presented_ || controller->presenting_ || controller->parent_) return;
    if (modalTransitionRunning_) return;
    // The presentation covers the whole window, so the topmost ancestor's view is the one that
    // leaves and its controller the one that disappears, not just this controller's.
    UIViewController* root = rootAncestor();
    auto rootView = root->view_;
    UIWindow* win = rootView ? rootView->windowPointer() : nullptr;
    if (!win) return;  // the platform refuses to present from a view that is not on screen
    auto keep = self<UIViewController>();
    auto rootKeep = root->self<UIViewController>();
    auto winKeep = win->self<UIWindow>();
    bool coversPresenter = controller->modalPresentationStyle != UIModalPresentationStyle::OverFullScreen;

    // Linked before the view loads, so presentingViewController() and isBeingPresented() already
    // answer in viewDidLoad and viewWillAppear.
    presented_ = controller;
    controller->presenting_ = this;
    controller->beingPresented_ = true;
    modalTransitionRunning_ = true;

    auto v = controller->view();  // loaded before its appearance callbacks
    auto transition = std::make_shared<uikit_internal::AppearanceTransition>();
    transition->from = coversPresenter ? rootKeep : nullptr;
    transition->to = controller;
    transition->visible = true;
    transition->animated = animated;
    transition->begin();

    CGRect target = winKeep->bounds();
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    winKeep->addSubview(v);

    // The covered view leaves only now, since it shows behind the sliding one until then, and
    // before end(), while its window move is still silent. The running flag drops before the
    // completion, which may therefore present or dismiss at once.
    auto finish = [keep, controller, rootView, transition, coversPresenter, completion]() {
        if (coversPresenter && rootView && controller->presenting_) rootView->removeFromSuperview();
        transition->end();
        controller->beingPresented_ = false;
        keep->modalTransitionRunning_ = false;
        if (completion) completion();
    };
    if (animated) {
        // Starts one window height below its place: in a window 480 high, y runs from 480 to 0.
        CGRect start = target;
        start.origin.y += target.size.height;
        v->setFrame(start);
        UIView::animateWithDuration(
            kModalTransitionDuration, 0, UIViewAnimationOptionCurveEaseOut, [v, target] { v->setFrame(target); },
            [finish](bool) { finish(); });
    } else {
        v->setFrame(target);
        finish();
    }
}

// If A presents B and B presents C, calling this on B or on C removes C, while calling it on A
// removes C and then B. With nothing to dismiss, the completion is not called.
void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    UIViewController* presenter = nullptr;
    if (presented_) {
        presenter = this;
    } else {
        for (UIViewController* v = this; v; v = v->parent_)
            if (v->presenting_) {
                presenter = v->presenting_;
                break;
            }
    }
    if (!presenter) return;
    presenter->dismissPresented(animated, std::move(completion));
}

void UIViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto controller = presented_;
    if (!controller || modalTransitionRunning_) return;
    auto keep = self<UIViewController>();
    // Whatever the presented controller presents goes first, without animation.
    if (controller->presented_) controller->dismissPresented(false, {});
    // Still set when the inner controller is in the middle of its own animation; the whole
    // dismissal is then dropped, completion included.
    if (controller->modalTransitionRunning_) return;

    UIViewController* root = rootAncestor();
    auto rootKeep = root->self<UIViewController>();
    auto rootView = root->view_;
    auto presentedView = controller->view_;
    UIWindow* win = presentedView ? presentedView->windowPointer() : nullptr;
    bool coversPresenter = controller->modalPresentationStyle != UIModalPresentationStyle::OverFullScreen;

    auto unlink = [keep, controller] {
        if (keep->presented_ == controller) keep->presented_ = nullptr;
        if (controller->presenting_ == keep.get()) controller->presenting_ = nullptr;
    };
    // With the presented view in no window there is nothing to animate and no appearance callbacks
    // are sent; the links are cut and the completion runs.
    if (!win) {
        unlink();
        if (completion) completion();
        return;
    }
    auto winKeep = win->self<UIWindow>();
    controller->beingDismissed_ = true;
    modalTransitionRunning_ = true;

    auto transition = std::make_shared<uikit_internal::AppearanceTransition>();
    transition->from = controller;
    transition->to = coversPresenter ? rootKeep : nullptr;
    transition->visible = true;
    transition->animated = animated;
    transition->begin();
    // Puts back the view that presenting took out, beneath the presented one so that the slide
    // uncovers it. The frame is set anew because the window's size may have changed meanwhile.
    if (coversPresenter && rootView && !rootView->superviewPointer()) {
        rootView->setFrame(winKeep->bounds());
        winKeep->insertSubviewBelowSubview(rootView, presentedView.get());
    }

    // Unlinking waits until after end(), so viewDidDisappear can still ask for the presenting
    // controller. The completion comes last, when this controller is free to present again.
    auto finish = [keep, controller, presentedView, transition, unlink, completion] {
        if (presentedView) presentedView->removeFromSuperview();
        transition->end();
        unlink();
        controller->beingDismissed_ = false;
        keep->modalTransitionRunning_ = false;
        if (completion) completion();
    };
    if (animated && presentedView) {
        CGRect end = presentedView->frame();
        end.origin.y += winKeep->bounds().size.height;
        UIView::animateWithDuration(
            kModalTransitionDuration, 0, UIViewAnimationOptionCurveEaseIn,
            [presentedView, end] { presentedView->setFrame(end); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
}
