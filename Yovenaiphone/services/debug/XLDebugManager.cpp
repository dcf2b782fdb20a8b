/*
 * Puts a draggable button on the key window and opens the debug panel when it is tapped. One touch
 * runs through three actions sharing gMoved: buttonDown clears it, wasDraggedWithEvent sets it and
 * moves the button, and debugInfoShow opens the panel only if it is still clear. install adds the
 * button once, while unInstall takes away the panel and leaves the button where it is.
 */
#include "Yovenaiphone/services/debug/XLDebugManager.h"

#include <algorithm>

#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
std::shared_ptr<XLDebugManager>& sharedManager() {
    static std::shared_ptr<XLDebugManager> manager;
    return manager;
}
bool gMoved = false;
}  // namespace

std::shared_ptr<XLDebugManager> XLDebugManager::shareManager() {
    auto& manager = sharedManager();
    if (!manager) manager = std::make_shared<XLDebugManager>();
    return manager;
}

bool XLDebugManager::isDebugAccessCode(const std::string& question) {
    const std::string& code = yv::AppConfig::shared().debugAccessCode;
    // An empty configured code matches nothing, not even an empty question.
    return !code.empty() && question == code;
}

void XLDebugManager::resetForTesting() {
    if (auto& manager = sharedManager()) {
        // The window holds its subviews itself, so dropping the manager alone would leave the
        // panel and the button on screen.
        if (manager->debugContainerView) manager->debugContainerView->removeFromSuperview();
        if (manager->entryBtn) manager->entryBtn->removeFromSuperview();
    }
    sharedManager().reset();
    gMoved = false;
}

bool XLDebugManager::moved() { return gMoved; }

void XLDebugManager::install() {
    if (entryBtn) return;
    auto window = UIApplication::sharedApplication()->keyWindow();
    // With no window to show it on, a later install tries again.
    if (!window) return;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(
        CGRectMake(screen.size.width - kButtonSize, (screen.size.height - kButtonSize) / 2, kButtonSize, kButtonSize));
    auto picture = UIImage::imageNamed(kButtonImageName);
    button->setImage(picture, UIControlStateNormal);
    button->setImage(picture, UIControlStateHighlighted);
    auto me = self<XLDebugManager>();
    button->addTarget(me, &XLDebugManager::buttonDown, UIControlEventTouchDown);
    button->addTarget(me, &XLDebugManager::debugInfoShow, UIControlEventTouchUpInside);
    button->addTarget(me, &XLDebugManager::wasDraggedWithEvent, UIControlEventTouchDragInside);
    entryBtn = button;
    window->addSubview(button);
}

void XLDebugManager::unInstall() {
    if (!debugContainerView) return;
    if (!debugContainerView->superviewPointer()) return;
    debugContainerView->removeFromSuperview();
    debugContainerView.reset();
}

void XLDebugManager::debugInfoShow() {
    // Lifting the finger inside the button after a drag also sends this action; without the test
    // each such drag would end by opening the panel.
    if (gMoved) return;
    auto window = UIApplication::sharedApplication()->keyWindow();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Before system version 7 the top 20 points stay uncovered: a screen 480 high gives a panel at
    // y 20 with height 460.
    const CGRect frame = YVSystemVersionAtLeast7()
                             ? CGRectMake(screen.origin.x, 0, screen.size.width, screen.size.height)
                             : CGRectMake(screen.origin.x, 20, screen.size.width, screen.size.height - 20);
    debugContainerView = XLDebugContainerView::create(frame);
    if (window) window->addSubview(debugContainerView);
}

void XLDebugManager::buttonDown() { gMoved = false; }

void XLDebugManager::wasDraggedWithEvent(UIButton* button, UIEvent* event) {
    // Set ahead of the checks, so a drag event counts as a move even when no touch can be read
    // from it.
    gMoved = true;
    if (!button || !event) return;
    const auto touches = event->touchesForView(button);
    if (touches.empty()) return;
    const auto& touch = touches.front();
    // Both points are in the button's own coordinates, so their difference is the finger's step:
    // from (10, 10) to (14, 7) shifts the centre by 4 and -3.
    const CGPoint now = touch->locationInView(button);
    const CGPoint before = touch->previousLocationInView(button);
    CGPoint c = button->center();
    c.x += now.x - before.x;
    c.y += now.y - before.y;

    const double w = button->bounds().size.width, h = button->bounds().size.height;
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The limits apply to the centre, so half the button's size keeps its edges on screen: 40 wide
    // on a screen of 320, x stays within 20 to 300.
    if (c.x < w / 2) c.x = w / 2;
    // This is the smallest y allowed, at the top of the screen; before version 7 it also keeps the
    // button below the first 20 points.
    const double lowestY = h / 2 + (YVSystemVersionAtLeast7() ? 0 : 20);
    if (c.y < lowestY) c.y = lowestY;
    if (c.x > screen.width - w / 2) c.x = screen.width - w / 2;
    if (c.y > screen.height - h / 2) c.y = screen.height - h / 2;
    button->setCenter(c);
}
