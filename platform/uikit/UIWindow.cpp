/*
 * Ties a window to the shared application and keeps the root controller's view at the bottom of
 * its subviews. Showing, hiding, becoming key and destruction are reported to the application,
 * which also decides which window is key. The root view is installed on a controller change or on
 * showing, so either may come first.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen()->bounds()) {}

// Qualified, since a plain call would run UIWindow::setHidden and report to the application during
// construction.
UIWindow::UIWindow(const CGRect& frame) : UIView(frame) { UIView::setHidden(true); }

UIWindow::~UIWindow() { UIApplication::sharedApplication()->windowGone({}, this); }

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    rootViewController_ = std::move(controller);
    if (old && old->isViewLoaded()) {
        auto v = old->view();
        // A view since moved to another parent is left there.
        if (v->superviewPointer() == this) v->removeFromSuperview();
    }
    installRootView();
}

void UIWindow::installRootView() {
    // While hidden, the view is not even asked for; setHidden(false) calls this again.
    if (!rootViewController_ || isHidden()) return;
    auto v = rootViewController_->view();
    if (v->superviewPointer() == this) return;
    v->setFrame(bounds());
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    insertSubviewAtIndex(v, 0);
}

void UIWindow::setHidden(bool hidden) {
    // Must come first: installRootView tests isHidden().
    UIView::setHidden(hidden);
    auto app = UIApplication::sharedApplication();
    if (hidden) {
        app->windowHidden({}, this);
    } else {
        app->windowBecameVisible({}, this);
        installRootView();
    }
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication()->windowBecameKey({}, this); }

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindowPointer({}) == this; }

void UIWindow::sendEvent(UIEvent* event) {
    if (!event) return;
    // Holds the window until delivery returns, even if a touch handler drops the last other
    // reference.
    auto keep = self<UIWindow>();
    layoutIfNeeded();
    uikit_internal::deliverTouches(*this, *event);
}

UIResponder* UIWindow::nextResponder() const { return UIApplication::sharedApplication().get(); }
