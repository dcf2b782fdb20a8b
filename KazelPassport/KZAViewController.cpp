/*
 * Gives screens their orientation handling, layout hooks and overlays. Each layout pass first
 * turns and resizes the navigation controller's view from the status bar's orientation, then calls
 * the hook for the current device type. Prompts are independent overlays that hide themselves by
 * timer, while the loading indicator is one overlay kept by the screen until it is hidden.
 */
#include "KazelPassport/KZAViewController.h"

#include <cmath>

#include "KazelPassport/KZAColorHelper.h"
#include "KazelPassport/KZAConstants.h"
#include "KazelPassport/KZAProgressOverlay.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
int64_t statusBarOrientation() {
    return static_cast<int64_t>(UIApplication::sharedApplication()->statusBarOrientation());
}
std::shared_ptr<UIView> keyWindow() { return UIApplication::sharedApplication()->keyWindow(); }
}  // namespace

void KZAViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(KZAColorHelper::backgroudColor());
    customViewDidLoad();
}

void KZAViewController::viewWillLayoutSubviews() {
    UIViewController::viewWillLayoutSubviews();
    // The hosting navigation controller's view sits on the window itself, so it is turned here.
    if (auto nav = navigationController()) {
        nav->view()->setTransform(transformForOrientation());
        // The bounds are set, not the frame, because a frame has no reliable meaning under a
        // rotation. On a 320 by 568 screen, orientation 3 gives bounds of 568 by 320, which a
        // quarter turn makes cover the screen.
        nav->view()->setBounds(navigationRect());
    }
}

void KZAViewController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    // This runs on every layout pass, so the hooks must bear repeated calls.
    layoutSubViews();
}

void KZAViewController::layoutSubViews() {
    switch (KZAConstants::currentDeviceType()) {
        case 0:
            return layoutForIPhonePortrait();
        case 1:
            return layoutForIPhoneLandscape();
        case 2:
            return layoutForIPadPortrait();
        case 3:
            return layoutForIPadLandscape();
        default:
            return;
    }
}

CGRect KZAViewController::navigationRectFor(int64_t orientation) {
    CGRect b = UIScreen::mainScreen()->bounds();
    // The swap counts on screen bounds that do not turn with the interface: 320 by 568 becomes 568
    // by 320.
    if (orientation == 3 || orientation == 4) return CGRectMake(0, 0, b.size.height, b.size.width);
    return CGRectMake(0, 0, b.size.width, b.size.height);
}

CGRect KZAViewController::navigationRect() { return navigationRectFor(statusBarOrientation()); }

CGAffineTransform KZAViewController::transformFor(int64_t orientation) {
    switch (orientation) {
        case 4:
            return CGAffineTransformMakeRotation(M_PI * 1.5);
        case 3:
            return CGAffineTransformMakeRotation(M_PI / 2);
        case 2:
            return CGAffineTransformMakeRotation(-M_PI);
        default:
            return CGAffineTransformIdentity;
    }
}

CGAffineTransform KZAViewController::transformForOrientation() { return transformFor(statusBarOrientation()); }

void KZAViewController::showPrompt(const std::string& text, double duration, std::function<void()> completion) {
    auto overlay = KZAProgressOverlay::showHUDAddedTo(keyWindow(), true);
    // With no key window there is no overlay, and the completion is not called.
    if (!overlay) return;
    overlay->setUserInteractionEnabled(false);
    overlay->setTextOnly(true);
    overlay->setLabelText(text);
    // The overlay goes even when this screen has gone before it.
    yv::RunLoop::main().postDelayed(duration, yv::weakBind(overlay, [completion](KZAProgressOverlay& o) {
                                        o.removeFromSuperViewOnHide = true;
                                        o.hide(true);
                                        // The completion runs as the fade starts, not when its 0.3
                                        // s are over.
                                        if (completion) completion();
                                    }));
}

void KZAViewController::showLoadingIndicator(const std::optional<std::string>& text) {
    auto window = keyWindow();
    // A second call before hiding reuses the same overlay, so only its text changes and one hide
    // is enough.
    if (!loadingIndicator) loadingIndicator = KZAProgressOverlay::initWithWindow(window);
    if (window) window->addSubview(loadingIndicator);
    loadingIndicator->setLabelText(text);
    loadingIndicator->show(true);
}

void KZAViewController::hideLoadingIndicator() {
    if (!loadingIndicator) return;
    // Must come before the hide, whose last step reads this flag.
    loadingIndicator->removeFromSuperViewOnHide = true;
    loadingIndicator->hide(true);
    // The pointer is dropped at once while the window still holds the overlay for its fade. A
    // later show therefore builds a new overlay instead of reviving one that is about to be
    // removed.
    loadingIndicator.reset();
}
