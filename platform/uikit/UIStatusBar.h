#pragma once
// The phone's status bar, which the system draws over the top 20 points of the screen, above the
// application's windows: the signal strength on the left, the time in the middle and the battery
// on the right. Screens leave that band to it (their bars are 64 points high with it inside; a
// screen without a bar keeps its content under it).
//
// It shows unless the application hides it (UIApplication::setStatusBarHidden) or the screen in
// front asks so (prefersStatusBarHidden). Its ink is the screen in front's style when that screen
// asks for one (preferredStatusBarStyle, as with the phone's controller-based status bar
// appearance): black glyphs for the default style, white ones for light content; with no screen
// in front, the application's kept style (UIApplication::statusBarStyle). Where neither asks
// (UIStatusBarStyle::Automatic, the platform's own) the ink is black or white, whichever sets
// off better from what is drawn behind the glyphs (inkOver), so the time reads on light and dark
// bars alike. The time is the run loop's clock in the device profile's time zone ("HH:mm"), so a
// manual clock gives the same picture every time. The glyphs are vector shapes and text, sharp at
// any scale.
//
// The screen's renderings draw it after the windows (yv::UIRender::renderScreen, a window's
// ScreenFrames), and a window's frames draw it again when the minute turns. Main thread only.
#include <array>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIAppearanceTypes.h"

namespace yv::StatusBar {

inline constexpr double kHeight = 20;

// Whether it shows now, and the style asked for (Automatic when nobody asks).
bool isShown();
UIStatusBarStyle style();
// The time it shows at the run loop time `now`, e.g. "09:41".
std::string timeText(double now);

// Where its glyphs lie at `now`, in screen points: the boxes of the signal dots, of the time's
// text and of the battery.
struct GlyphBoxes {
    CGRect signal, time, battery;
};
GlyphBoxes glyphBoxes(double now);
// Where its ink goes and what it is measured against: the three glyph boxes, each grown by a
// point. A frame that draws into one of them draws all three anew (ScreenFrames does), so the ink
// is chosen from what a whole frame would show there.
std::array<CGRect, 3> inkAreas(double now);

// The ink its glyphs take over `canvas` (screen coordinates, the screen's pixels drawn up to the
// status bar) at `now`: the asked style's; when none is asked, black or white, the one whose
// lowest contrast with the three ink areas' backgrounds (each the mean relative luminance of the
// canvas's pixels in the area) is the higher, black when they tie. A canvas
// without pixels (the null canvas) gets black. Reads a few thousand pixels, allocates nothing.
UIColor inkOver(const yv::Canvas& canvas, double now);

// Draws it across the top of `canvas` (screen coordinates, the canvas's current clip) as it is at
// `now`, in the ink inkOver chooses; nothing while it is hidden, nor when the clip meets none of
// the ink areas. Where it meets one, the pixels of all three must be the windows' (none left from
// an earlier frame's glyphs).
void draw(yv::Canvas& canvas, double now);
// Draws its glyphs in `ink`, whatever the style, what is behind or whether it is hidden (the
// tour measures what the glyphs cover with it).
void drawGlyphs(yv::Canvas& canvas, double now, const UIColor& ink);

}  // namespace yv::StatusBar
