#pragma once
// How the phone's screen sits in the desktop's window: scaled to fit the window whole, keeping
// its proportions, centred, with neutral bars on the two sides (or above and below) it leaves.
// The zoom counts window pixels per pixel of the phone (the screen's points times the device's
// scale, 2): at zoom 1 the 320 × 568 point screen fills 640 × 1136 window pixels. The screen is
// drawn at the window's own density, 2 × zoom canvas pixels per point, so text and drawings are
// sharp at any size; touches and the wheel come back through the same scale.
#include "platform/graphics/Geometry.h"

namespace yv {

struct WindowFit {
    double pixelsPerPoint = 2;                   // window (and canvas) pixels per point
    int originX = 0, originY = 0;                // where the screen's top left corner is, in window pixels
    int screenWidth = 640, screenHeight = 1136;  // the screen's size in window pixels

    // The colour of the bars beside the screen (a neutral dark grey).
    static constexpr double kBarGrey = 0.2;

    // The fit of a screen of `screen` points into a window of the given pixels.
    static WindowFit forWindow(int windowWidth, int windowHeight, CGSize screen);
    // The window exactly the screen's size at `zoom`, and its size in pixels.
    static WindowFit forZoom(double zoom, CGSize screen, double deviceScale);
    // The largest zoom at which the screen fits a display area of the given pixels, after the
    // window's frame (`frameHeight` pixels of title bar): at least 0.25.
    static double largestZoomFitting(int width, int height, int frameHeight, CGSize screen, double deviceScale);

    double zoom(double deviceScale) const { return pixelsPerPoint / deviceScale; }
    // A window pixel as a screen point (outside the screen it lies outside the screen's bounds).
    CGPoint toPoint(double windowX, double windowY) const;
    // A screen rectangle in window pixels (not rounded).
    CGRect toWindow(const CGRect& points) const;
};

}  // namespace yv
