#pragma once
// A stack of view controllers with a navigation bar. viewControllers() changes at once on a
// push or pop; the views, the appearance callbacks and the delegate's did-show follow at the
// end of the transition, which takes kTransitionDuration seconds of the run loop's clock when
// animated and the navigation controller is on screen, and happens at once otherwise. A new
// push or pop during a transition first completes the running one.
#include <memory>
#include <vector>

#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UINavigationController;

// Every operation is optional.
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(UINavigationController* navigationController,
                                                                    UIViewController* viewController, bool animated) {}
    virtual void navigationControllerDidShowViewControllerAnimated(UINavigationController* navigationController,
                                                                   UIViewController* viewController, bool animated) {}
};

class UINavigationController : public UIViewController, public UINavigationBarDelegate {
public:
    static constexpr double kTransitionDuration = 0.35;

    UINavigationController();
    // initWithRootViewController:
    explicit UINavigationController(const std::shared_ptr<UIViewController>& rootViewController);
    ~UINavigationController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;
    virtual void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<UIViewController>> popToViewController(
        const std::shared_ptr<UIViewController>& controller, bool animated);
    bool isTransitioning() const { return static_cast<bool>(pending_); }

    std::shared_ptr<UINavigationBar> navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false) { toolbarHidden_ = hidden; }
    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& d) { delegate_ = d; }

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // The bar's back button pops the top controller.
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

private:
    void syncBar();
    void finishPendingTransition();
    void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                    bool animated, bool forward, std::function<void()> after);
    void layoutContent();
    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> bar_;
    std::shared_ptr<UIView> container_;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    std::function<void()> pending_;
    yv::CancelScope pendingEnd_;  // the animation's end of the pending transition
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
};
