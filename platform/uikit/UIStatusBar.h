#pragma once
// The phone's status bar, which the system draws over the top 20 points of the screen, above the
// application's windows: the signal strength on the left, the time in the middle and the battery
// on the right. Screens leave that band to it (their bars are 64 points high with it inside; a
// screen without a bar keeps its content under it).
//
// It shows unless the application hides it (UIApplication::setStatusBarHidden) or the screen in
// front asks so (prefersStatusBarHidden). Its style is the screen in front's
// (preferredStatusBarStyle, as with the phone's controller-based status bar appearance):
// dark glyphs for the default style, white ones for light content; with no screen in front,
// the application's kept style (UIApplication::statusBarStyle). The time is the run loop's clock
// in the device profile's time zone ("HH:mm"), so a manual clock gives the same picture every
// time. The glyphs are vector shapes and text, sharp at any scale.
//
// The screen's renderings draw it after the windows (yv::UIRender::renderScreen, a window's
// ScreenFrames), and a window's frames draw it again when the minute turns. Main thread only.
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIAppearanceTypes.h"

namespace yv::StatusBar {

inline constexpr double kHeight = 20;

// Whether it shows now, and in which style.
bool isShown();
UIStatusBarStyle style();
// The time it shows at the run loop time `now`, e.g. "09:41".
std::string timeText(double now);
// Draws it across the top of `canvas` (screen coordinates, the canvas's current clip) as it is at
// `now`; nothing while it is hidden.
void draw(yv::Canvas& canvas, double now);

}  // namespace yv::StatusBar
