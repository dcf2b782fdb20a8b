#include "Yovenaiphone/widgets/UIFontTextSize.h"

#include <limits>
#include <memory>

namespace {
// Bounded by the width alone.
CGSize widthOnly(double width) { return CGSizeMake(width, std::numeric_limits<double>::max()); }
}  // namespace

CGSize sizeOfString(const UIFont& font, const std::string& text, double width) {
    // One attribute: the font. Wrapped by word at the width, no line limit, no truncation.
    yv::TextStyle style;
    style.font = std::make_shared<UIFont>(font);
    return yv::TextLayout::boundingSize(text, style, widthOnly(width));
}

CGSize sizeOfStringwithAttribute(const UIFont& /*font*/, const std::string& text, double width,
                                 const yv::TextStyle& attributes) {
    return yv::TextLayout::boundingSize(text, attributes, widthOnly(width));
}
