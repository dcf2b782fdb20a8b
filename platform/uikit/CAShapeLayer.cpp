/*
 * Makes the polygon of a rectangle with chosen corners rounded and stores it as a shape layer's
 * path.
 */
#include "platform/uikit/CAShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<CGPoint> UIBezierPathRoundedRect(const CGRect& rect, uint32_t corners, double radius) {
    const double x0 = rect.origin.x, y0 = rect.origin.y;
    const double x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    // At most half the shorter side, so neighbouring arcs cannot overlap: 30 on a 100 × 40
    // rectangle becomes 20. A negative radius becomes 0.
    const double r = std::max(0.0, std::min({radius, rect.size.width / 2, rect.size.height / 2}));
    constexpr int kSegments = 8;
    std::vector<CGPoint> points;
    // Corners clockwise from the top left: corner point, arc centre and start angle.
    struct Corner {
        uint32_t flag;
        double x, y, cx, cy, start;
    };
    const double pi = std::numbers::pi;
    // With y pointing down, angles grow clockwise on screen, so the top left arc runs from pi
    // (left) to 1.5 pi (top).
    const Corner all[] = {
        {UIRectCornerTopLeft, x0, y0, x0 + r, y0 + r, pi},
        {UIRectCornerTopRight, x1, y0, x1 - r, y0 + r, 1.5 * pi},
        {UIRectCornerBottomRight, x1, y1, x1 - r, y1 - r, 0},
        {UIRectCornerBottomLeft, x0, y1, x0 + r, y1 - r, 0.5 * pi},
    };
    for (const Corner& c : all) {
        if (!(corners & c.flag) || r <= 0) {
            points.push_back({c.x, c.y});
            continue;
        }
        // Both ends are included, giving nine points for eight segments.
        for (int i = 0; i <= kSegments; ++i) {
            double a = c.start + (pi / 2) * i / kSegments;
            points.push_back({c.cx + r * std::cos(a), c.cy + r * std::sin(a)});
        }
    }
    return points;
}

void CAShapeLayer::setRoundedRectPath(const CGRect& rect, uint32_t corners, double radius) {
    path = UIBezierPathRoundedRect(rect, corners, radius);
    roundedCorners = corners;
    // The radius as asked for, before the limit. This is the shape layer's own field, not the
    // cornerRadius_ of CALayer.
    cornerRadius = radius;
}
