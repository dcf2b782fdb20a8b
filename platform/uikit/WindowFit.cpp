/*
 * Computes the scale and position that fit the phone's screen into a window, and converts between
 * the two coordinate systems. The conversions use the stored origin and scale, so a fit must be
 * made anew when the window's size changes.
 */
#include "platform/uikit/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace yv {
namespace {
constexpr double kSmallestZoom = 0.25;
}

WindowFit WindowFit::forWindow(int windowWidth, int windowHeight, CGSize screen) {
    WindowFit f;
    if (screen.width <= 0 || screen.height <= 0) return f;
    const double w = std::max(1, windowWidth), h = std::max(1, windowHeight);
    // The tighter side decides: a 1000 × 1136 window and a 320 × 568 screen give min(3.125, 2) =
    // 2, hence 640 × 1136 pixels with originX 180.
    f.pixelsPerPoint = std::min(w / screen.width, h / screen.height);
    f.screenWidth = std::max(1, static_cast<int>(std::lround(screen.width * f.pixelsPerPoint)));
    f.screenHeight = std::max(1, static_cast<int>(std::lround(screen.height * f.pixelsPerPoint)));
    f.originX = std::max(0, (windowWidth - f.screenWidth) / 2);
    f.originY = std::max(0, (windowHeight - f.screenHeight) / 2);
    return f;
}

WindowFit WindowFit::forZoom(double zoom, CGSize screen, double deviceScale) {
    const double ppp = (zoom > 0 ? zoom : 1) * deviceScale;
    // The window is rounded to whole pixels first, so the resulting scale can differ slightly from
    // the one asked for.
    return forWindow(static_cast<int>(std::lround(screen.width * ppp)),
                     static_cast<int>(std::lround(screen.height * ppp)), screen);
}

double WindowFit::largestZoomFitting(int width, int height, int frameHeight, CGSize screen, double deviceScale) {
    if (screen.width <= 0 || screen.height <= 0 || deviceScale <= 0) return 1;
    const double zoom =
        std::min(width / (screen.width * deviceScale), (height - frameHeight) / (screen.height * deviceScale));
    // Whole hundredths, so the window's size is a round figure.
    return std::max(kSmallestZoom, std::floor(zoom * 100) / 100);
}

CGPoint WindowFit::toPoint(double x, double y) const {
    return {(x - originX) / pixelsPerPoint, (y - originY) / pixelsPerPoint};
}

CGRect WindowFit::toWindow(const CGRect& r) const {
    return {{originX + r.origin.x * pixelsPerPoint, originY + r.origin.y * pixelsPerPoint},
            {r.size.width * pixelsPerPoint, r.size.height * pixelsPerPoint}};
}

}  // namespace yv
