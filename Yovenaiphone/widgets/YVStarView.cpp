/*
 * Computes a star outline from the view's bounds, strokes it, then fills it through a clip up to a
 * fraction of its width. setValue stores the fraction, switches to the light colours and asks for
 * a redraw, and drawRect reads that state.
 */
#include "Yovenaiphone/widgets/YVStarView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIGraphics.h"

namespace {
UIColorRef starOrange() { return colorWithRGBAHex(0xFF7E00FF); }

// The largest radius that fits both ways: a frame of 10 × 9 gives 4.5.
double halfSide(const CGRect& frame) { return std::min(frame.size.width * 0.5, frame.size.height * 0.5); }
}  // namespace

YVStarView::YVStarView(const CGRect& frame) : UIView(frame) {
    radius = halfSide(frame);
    value_ = 1;
    lightColor = starOrange();
    boundsLightColor = starOrange();
    startColor = UIColor::grayColor();
    boundsColor = UIColor::grayColor();
    setBackgroundColor(UIColor::clearColor());
}

YVStarView::YVStarView(yv::InterfaceFile file) : UIView(file.frame) {}

void YVStarView::awakeFromNib() {
    radius = halfSide(frame());
    value_ = 1;
    startColor = UIColor::yellowColor();
    boundsColor = UIColor::yellowColor();
    setBackgroundColor(UIColor::clearColor());
}

void YVStarView::setValue(double value) {
    // Written as a negation so that NaN is refused as well.
    if (!(value > 0)) return;
    value_ = std::min(value, 1.0);
    // A star from an interface file has no light colours: it lights in the star orange.
    startColor = lightColor ? lightColor : starOrange();
    boundsColor = boundsLightColor ? boundsLightColor : starOrange();
    lit_ = true;
    setNeedsDisplay();
}

// Angles run counter-clockwise from the top, and y is subtracted because the view's y grows
// downwards. The centre follows the current bounds, but the radius stays as stored, so resizing
// the view does not scale the star.
std::vector<CGPoint> YVStarView::starPoints() const {
    const CGRect b = bounds();
    const CGPoint c{b.size.width * 0.5, b.size.height * 0.5};
    const double r2 = radius * kInnerRadiusRatio;
    auto at = [&](double degrees, double r) {
        const double a = degrees * std::numbers::pi / 180;
        return CGPoint{c.x + r * std::cos(a), c.y - r * std::sin(a)};
    };
    const double outer[] = {90, 162, 234, 306, 378};
    const double inner[] = {54, 126, 198, 270, 342};
    std::vector<CGPoint> path;
    for (int k = 0; k < 5; ++k) {
        path.push_back(at(outer[k], radius));
        // The shift by one pairs each tip with the notch 36° further on: 90 with 126, 162 with
        // 198, and finally 378 (that is, 18) with 54.
        path.push_back(at(inner[(k + 1) % 5], r2));
    }
    return path;
}

void YVStarView::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const std::vector<CGPoint> path = starPoints();
    if (boundsColor) ctx->strokePolygon(path, *boundsColor, 1);
    // O1 is the left point, O4 the right one, O2 the lower left.
    const CGPoint left = path[2], lower = path[4], right = path[8];
    // The clip gives the plain rectangle below its star shape; without save and restore it would
    // also cut later drawing.
    ctx->save();
    ctx->clipToPolygon(path);
    // The width is a share of the span between the side tips, so 0.5 ends at the star's centre
    // line. The height reaches down to the lower tips, which covers the whole star.
    if (startColor) ctx->fillRect(CGRectMake(left.x, 0, (right.x - left.x) * value_, lower.y), *startColor);
    ctx->restore();
}

void YVStarView::appendDumpAttributes(std::string& line) const {
    char buf[48];
    std::snprintf(buf, sizeof buf, " value=%g%s", value_, lit_ ? " lit" : "");
    line += buf;
}
