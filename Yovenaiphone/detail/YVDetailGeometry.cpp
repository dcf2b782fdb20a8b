#include "Yovenaiphone/detail/YVDetailGeometry.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIView.h"

namespace yv {

double oneLineTextWidth(const std::string& text, const UIFontRef& font) {
    TextStyle style;
    style.font = font;
    style.numberOfLines = 1;
    return TextLayout::measure(text, style, {0, 0}).width;
}

void maskCorners(UIView& view, uint32_t corners, double radius) {
    auto mask = CAShapeLayer::layer();
    CGRect b = view.bounds();
    mask->setFrame(b);
    mask->setRoundedRectPath({{0, 0}, b.size}, corners, radius);
    view.layer()->setMask(mask);
}

std::string cutText(const std::string& text, size_t limit, size_t units, const std::string& tail) {
    if (Text::utf16Length(text) <= limit) return text;
    return Text::utf16Prefix(text, units) + tail;
}

}  // namespace yv
