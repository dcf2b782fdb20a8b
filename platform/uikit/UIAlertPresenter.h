#pragma once
// The window that shows alerts and action sheets over the application's windows (at the alert
// level): a dimming view and the presented boxes, the newest one on top and the others hidden
// until it goes. Internal to the view layer.
#include <memory>
#include <vector>

class UIView;
class UIWindow;

namespace uikit_internal {
void presentOverlay(const std::shared_ptr<UIView>& box);
// Takes the box out; the one below shows again; the window hides when none is left.
void dismissOverlay(UIView* box);
std::vector<std::shared_ptr<UIView>> presentedOverlays();
std::shared_ptr<UIWindow> overlayWindow();
void resetOverlays();
}  // namespace uikit_internal
