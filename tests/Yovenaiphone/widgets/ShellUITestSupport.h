#pragma once
// Helpers of the suites of the shell's shared screen parts: the drawn opacity of a view, moving
// the manual clock, and golden screenshots (the suites' key windows are white:
// testenv::keyWindow(0, UIColor::whiteColor())).
#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/KeyWindow.h"

namespace shellui {
// The opacity a view is drawn with now (its animations applied).
double drawnAlpha(const UIView& view);
// Moves the manual clock on, running what falls due on the way, in time order.
void advance(double seconds);
// Compares the whole screen with tests/Yovenaiphone/widgets/goldens/<name>.png (written instead when
// YV_UPDATE_GOLDENS=1); an empty text when they match, else why not.
std::string compareScreenWithGolden(const std::string& name);
}  // namespace shellui
