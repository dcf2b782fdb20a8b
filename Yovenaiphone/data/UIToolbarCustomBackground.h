#pragma once
// The background of every toolbar of the application: the picture "crop_toolbar_bg.png"
// repeated as a pattern from the toolbar's top-left corner over its whole frame size, and
// nothing else (no tint, no hairline). It replaces the drawing of every toolbar once installed:
// the application calls UIToolbarCustomBackgroundInstall once at start, as it calls
// YVSetupRequestLayer.
#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIImage.h"

inline constexpr const char* kToolbarBackgroundImageName = "crop_toolbar_bg.png";

// Makes UIToolbarCustomBackgroundDrawRect the drawRect: of every toolbar, with the bar's frame.
void UIToolbarCustomBackgroundInstall();
// drawRect: of the toolbar category: draws the pattern over (0, 0, frame width, frame height).
// A missing picture draws nothing.
void UIToolbarCustomBackgroundDrawRect(yv::Canvas& canvas, const CGRect& frame);
// The same with a given picture.
void drawToolbarBackgroundPattern(yv::Canvas& canvas, CGSize size, const std::shared_ptr<UIImage>& pattern);
