#pragma once
// View controllers: a lazily loaded root view, appearance callbacks, child controllers and
// modal presentation.
//
// Appearance: a controller hears viewWillAppear/viewDidAppear when its view enters a window
// (as the window's root, as a child in a container, presented, or added by hand) and
// viewWillDisappear/viewDidDisappear when it leaves; containers (navigation, tab bar) and
// presentation send them with their animated flag, in the platform's order: old controller
// will-disappear, new will-appear, (transition on the clock), old did-disappear, new
// did-appear. A controller forwards them to its children whose views are in its view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIResponder.h"

class UIView;
class UIWindow;
class UINavigationController;
class UINavigationItem;
class UITabBarController;
class UITabBarItem;
namespace uikit_internal {
struct AppearanceTransition;
}

enum class UIModalPresentationStyle { FullScreen = 0, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen };
enum class UIModalTransitionStyle { CoverVertical = 0, FlipHorizontal, CrossDissolve, PartialCurl };

using UIRectEdge = uint32_t;
inline constexpr UIRectEdge UIRectEdgeNone = 0;
inline constexpr UIRectEdge UIRectEdgeAll = 15;

class UIViewController : public UIResponder {
public:
    // Appearance state (tests and containers).
    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };
    // Seconds of an animated modal presentation or dismissal.
    static constexpr double kModalTransitionDuration = 0.4;

    UIViewController();
    ~UIViewController() override;

    // The root view, loaded on first use (loadView, then viewDidLoad).
    std::shared_ptr<UIView> view();
    void setView(std::shared_ptr<UIView> view);
    bool isViewLoaded() const { return view_ != nullptr; }
    // Makes a plain view of the screen's size (flexible width and height); override to make
    // your own with setView.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearState appearState() const { return appearState_; }
    // Our own (the phone has no such hook): `fn` hears each controller as it starts to disappear,
    // just before its viewWillDisappear, for as long as `observer` lives. For what belongs to the
    // screen shown at the time and must end with it, such as a message laid over the window.
    static void observeWillDisappear(const std::shared_ptr<NSObject>& observer,
                                     std::function<void(UIViewController&)> fn);

    const std::string& title() const { return title_; }
    // Also the title of the navigation item and the tab bar item.
    virtual void setTitle(const std::string& title);
    std::shared_ptr<UINavigationItem> navigationItem();
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBarWhenPushed_ = h; }

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const;
    UIViewController* parentViewControllerPointer() const { return parent_; }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    // Calls willMoveToParentViewController(this) on the child; the caller adds its view and
    // calls didMoveToParentViewController.
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    // Calls didMoveToParentViewController(null) (the caller has called willMove... before).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) {}
    virtual void didMoveToParentViewController(UIViewController* parent) {}
    // The nearest navigation / tab bar controller among the ancestors.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // Modal presentation over the whole window. Ignored (completion not called) while this
    // controller already presents one, when its view is in no window, or during another
    // presentation or dismissal, as the platform refused those.
    void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, the presentation
    // it (or an ancestor) is part of.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<UIViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    UIModalPresentationStyle modalPresentationStyle = UIModalPresentationStyle::FullScreen;
    UIModalTransitionStyle modalTransitionStyle = UIModalTransitionStyle::CoverVertical;

    // Status bar and layout preferences (read by the application object and the containers). A
    // screen that asks for no style (Automatic) gets the ink that reads over what is behind it.
    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Automatic; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}
    bool automaticallyAdjustsScrollViewInsets = true;
    UIRectEdge edgesForExtendedLayout = UIRectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars = false;

    UIResponder* nextResponder() const override;

    // View-driven appearance (called by the root view as it moves between windows).
    void rootViewWillMoveToWindow(yv::Badge<UIView>, UIWindow* newWindow, UIWindow* oldWindow);
    void rootViewDidMoveToWindow(yv::Badge<UIView>, UIWindow* newWindow, UIWindow* oldWindow);
    // A container's transition is sending the appearance callbacks itself while it runs.
    void containerTransitionBegan(yv::Badge<uikit_internal::AppearanceTransition>) { ++containerTransitions_; }
    void containerTransitionEnded(yv::Badge<uikit_internal::AppearanceTransition>) { --containerTransitions_; }
    // The controller at the top of this one's parent chain.
    UIViewController* rootAncestor();

private:
    friend class UINavigationController;
    friend class UITabBarController;
    int containerTransitions_ = 0;
    void forwardAppearance(bool begin, bool appearing, bool animated);
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<UIView> view_;
    std::string title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    UIViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    UIViewController* presenting_ = nullptr;
    bool beingPresented_ = false, beingDismissed_ = false;
    bool modalTransitionRunning_ = false;
    AppearState appearState_ = AppearState::Disappeared;
    bool appearingAnimated_ = false;
    bool appearanceFromWindow_ = false;
    bool loadingView_ = false;
};

using UIViewControllerRef = std::shared_ptr<UIViewController>;
