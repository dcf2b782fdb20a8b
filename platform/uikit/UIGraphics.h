#pragma once
// The current drawing context (what drawRect draws on), image contexts, and rendering of view
// trees: the screen (every visible window in level order, the key window among them) into a
// Cairo canvas or a PNG file at the device scale, a single view into an image.
#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"

class UIView;
class UIImage;

// The canvas being drawn on (inside drawRect and image contexts), or null.
yv::Canvas* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(yv::Canvas* context);
void UIGraphicsPopContext();

// Image contexts: a Cairo canvas of the size (points) at the scale (0 = the screen's).
void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// Draws an image into the current context (the platform's -[UIImage drawInRect:]).
void UIImageDrawInRect(const UIImage& image, const CGRect& rect, double alpha = 1);

namespace yv::UIRender {
// The whole screen: visible windows, lowest level first, and the status bar over them
// (UIStatusBar.h), at `scale` (default: the device's).
// Layout runs first; animations show their state at the run loop's current time.
std::shared_ptr<yv::CairoCanvas> renderScreen(double scale = 0);
// The same without the status bar: what the windows put behind it.
std::shared_ptr<yv::CairoCanvas> renderScreenWithoutStatusBar(double scale = 0);
bool writeScreenPNG(const std::string& path, double scale = 0);
// One view and its subtree in its own bounds (the view's origin at the top left).
std::shared_ptr<yv::CairoCanvas> renderView(UIView& view, double scale = 0);
std::shared_ptr<UIImage> snapshotView(UIView& view, double scale = 0);
// Draws a view and its subtree into any canvas, placed as its superview would place it.
void drawViewTree(UIView& view, yv::Canvas& canvas);
}  // namespace UIRender
