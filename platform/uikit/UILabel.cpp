/*
 * Holds a label's text and style, measures it, and draws it centred vertically through
 * yv::TextLayout. Plain and attributed text both end up as runs, with text_ as their joined
 * characters, so measuring and drawing go through runs() and textStyle() alike. Drawing keeps its
 * last layout in kept_, and the setters that change what is laid out drop it through
 * forgetLayout(). A new setter that affects layout has to do the same, or the old lines stay on
 * screen.
 */
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/uikit/UIGraphics.h"

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(const CGRect& frame) : UIView(frame) {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    setUserInteractionEnabled(false);
}

// Setting the same plain text again keeps the finished layout, so callers may do it on every
// frame. The layout goes if the characters differ or if attributed runs or line spacing are being
// replaced.
void UILabel::setText(const std::string& text) {
    if (text != text_ || !attributed_.empty() || lineSpacing_ != 0) forgetLayout();
    text_ = text;
    attributed_.clear();
    if (text_.empty()) {
        plainRuns_.clear();
    } else if (plainRuns_.size() == 1 && !plainRuns_[0].font && !plainRuns_[0].color) {
        plainRuns_[0].text = text_;
    } else {
        plainRuns_.assign(1, yv::TextRun{text_, nullptr, nullptr});
    }
    lineSpacing_ = 0;
    setNeedsDisplay();
}

void UILabel::setAttributedText(const yv::AttributedText& text) { setAttributedText(text, 0); }

void UILabel::setAttributedText(const yv::AttributedText& text, double paragraphLineSpacing) {
    forgetLayout();
    attributed_ = text;
    plainRuns_.clear();
    text_.clear();
    for (auto& r : attributed_) text_ += r.text;
    // Infinite or NaN spacing counts as none, so it never reaches the layout.
    lineSpacing_ = std::isfinite(paragraphLineSpacing) ? paragraphLineSpacing : 0;
}

void UILabel::setFont(UIFontRef font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
    forgetLayout();
}
void UILabel::setTextColor(UIColorRef color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    forgetLayout();
}

yv::TextStyle UILabel::textStyle() const {
    yv::TextStyle s;
    s.font = font_;
    // The highlighted colour applies only when one is set; a highlighted label without one keeps
    // textColor_.
    s.color = (highlighted_ && highlightedTextColor_) ? highlightedTextColor_ : textColor_;
    s.alignment = alignment_;
    s.lineBreakMode = lineBreakMode_;
    s.numberOfLines = static_cast<int>(numberOfLines_);
    s.lineSpacing = lineSpacing_;
    return s;
}

const yv::AttributedText& UILabel::runs() const { return attributed_.empty() ? plainRuns_ : attributed_; }

CGSize UILabel::sizeThatFits(CGSize size) {
    if (text_.empty()) return CGSizeZero;
    yv::TextStyle style = textStyle();
    // A width of 0 means unbounded to the measurer: a one-line label ignores size.width, and a
    // negative width is treated as 0.
    double width = numberOfLines_ == 1 ? 0 : std::max(0.0, size.width);
    return yv::TextLayout::measure(runs(), style, CGSize{width, 0});
}

CGSize UILabel::intrinsicContentSize() {
    return sizeThatFits(CGSize{preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0, 0});
}

CGRect UILabel::textRectForBounds(const CGRect& bounds, int64_t numberOfLines) {
    if (text_.empty()) return {bounds.origin, {0, 0}};
    yv::TextStyle style = textStyle();
    style.numberOfLines = static_cast<int>(numberOfLines);
    CGSize s = yv::TextLayout::measure(runs(), style, bounds.size);
    // The width is capped at the bounds while the height is what the measured lines need. The
    // origin is that of the bounds, without the vertical centring applied in drawing.
    return {bounds.origin, {std::min(s.width, bounds.size.width), s.height}};
}

void UILabel::drawTextInRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || text_.empty()) return;
    yv::TextStyle style = textStyle();
    const yv::AttributedText& text = runs();
    if (adjustsFontSize_ && numberOfLines_ == 1 && style.font) {
        CGSize natural = yv::TextLayout::measure(text, style, CGSize{0, 0});
        if (natural.width > rect.size.width && natural.width > 0) {
            double minSize = minimumScaleFactor_ > 0 ? style.font->pointSize() * minimumScaleFactor_ : minimumFontSize_;
            // Shrinks in proportion to the overflow, then rounds down to half a point: 17 points,
            // 200 wide in a rectangle of 150, give 12.75 and so 12.5, if the minimum is lower.
            double size = std::max(minSize, style.font->pointSize() * rect.size.width / natural.width);
            style.font = style.font->fontWithSize(std::floor(size * 2) / 2);
        }
    }
    // The lines that fit the rectangle, centred vertically as the platform's label does. Drawn
    // as laid out within the rectangle: within its width and their own height they lay out the
    // same.
    if (!kept_.laid || kept_.size != rect.size || kept_.font != style.font || kept_.color != style.color)
        kept_ = {yv::TextLayout::layOut(text, style, rect.size), rect.size, style.font, style.color};
    // Measures the kept lines. The setters for shrinking need not drop the layout, because the
    // font they lead to is compared with the kept one above.
    const CGSize s = yv::TextLayout::measure(*kept_.laid);
    CGRect r{{rect.origin.x, rect.origin.y + (rect.size.height - s.height) / 2}, {rect.size.width, s.height}};
    if (shadowColor_) {
        yv::TextStyle shadow = style;
        shadow.color = shadowColor_;
        yv::AttributedText plain = text;
        // Runs with a colour of their own would override the style, so the copy clears them and
        // the whole shadow takes shadowColor_. It is drawn first, to lie beneath the text.
        for (auto& run : plain) run.color = nullptr;
        ctx->drawText(plain, CGRectOffset(r, shadowOffset_.width, shadowOffset_.height), shadow);
    }
    ctx->drawLaidText(text, r, style, *kept_.laid);
}

// Lays out for the full bounds whatever part is asked for, so the text does not move with the area
// being redrawn.
void UILabel::drawRect(const CGRect& rect) { drawTextInRect(bounds()); }

// Escaping newlines keeps a dumped text on a single line.
std::string UIDumpQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

void UILabel::appendDumpAttributes(std::string& line) const {
    if (!text_.empty()) line += " text=" + UIDumpQuote(text_);
    if (lineSpacing_ != 0) {
        char buf[40];
        std::snprintf(buf, sizeof buf, " lineSpacing=%g", lineSpacing_);
        line += buf;
    }
}
