#pragma once
// A layer drawn as a closed outline; here only as a mask (CALayer::setMask). The outline is a
// polygon: curves are given as short straight segments (UIBezierPathRoundedRect makes them).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/CALayer.h"

// Corners of a rectangle, combined with "|".
enum UIRectCorner : uint32_t {
    UIRectCornerTopLeft = 1,
    UIRectCornerTopRight = 2,
    UIRectCornerBottomLeft = 4,
    UIRectCornerBottomRight = 8,
    UIRectCornerAllCorners = 15,
};

// The outline of `rect` with the given corners rounded by `radius` (bezierPathWithRoundedRect:
// byRoundingCorners:cornerRadii: with equal radii), the radius limited to half the shorter side.
// Each rounded corner is eight segments.
std::vector<CGPoint> UIBezierPathRoundedRect(const CGRect& rect, uint32_t corners, double radius);

class CAShapeLayer : public CALayer {
public:
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    std::vector<CGPoint> path;
    // What made the path, when UIBezierPathRoundedRect did (tests read it).
    uint32_t roundedCorners = 0;
    double cornerRadius = 0;

    // path = UIBezierPathRoundedRect(rect, corners, radius), remembering corners and radius.
    void setRoundedRectPath(const CGRect& rect, uint32_t corners, double radius);
};
