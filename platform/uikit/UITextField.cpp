#include "platform/uikit/UITextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr double kClearButtonSize = 19;
UIColor placeholderGrey() { return UIColor(0.7, 0.7, 0.7, 1); }

std::string bullets(const std::string& text) {
    std::string out;
    size_t n = yv::Text::utf16Length(text);
    for (size_t i = 0; i < n; ++i) out += "•";
    return out;
}
}  // namespace

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(const CGRect& frame) : UIControl(frame) {
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
}

void UITextField::setText(const std::string& text) {
    text_ = text;
    selection_ = {yv::Text::utf16Length(text_), 0};
    setNeedsLayout();
}

void UITextField::setFont(UIFontRef font) { font_ = font ? std::move(font) : UIFont::systemFontOfSize(17); }
void UITextField::setTextColor(UIColorRef color) { textColor_ = color ? std::move(color) : UIColor::blackColor(); }

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    if (leftView_ && leftView_->superviewPointer() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    setNeedsLayout();
}

void UITextField::setRightView(std::shared_ptr<UIView> view) {
    if (rightView_ && rightView_->superviewPointer() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
}

void UITextField::setSelectedRange(NSRange range) {
    uint64_t n = yv::Text::utf16Length(text_);
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    selection_ = range;
}

bool UITextField::shows(UITextFieldViewMode mode) const {
    switch (mode) {
        case UITextFieldViewMode::Always:
            return true;
        case UITextFieldViewMode::WhileEditing:
            return editing_;
        case UITextFieldViewMode::UnlessEditing:
            return !editing_;
        default:
            return false;
    }
}

bool UITextField::clearButtonShown() const { return !text_.empty() && shows(clearButtonMode); }

yv::TextStyle UITextField::style() const {
    yv::TextStyle s;
    s.font = font_;
    s.color = textColor_;
    s.alignment = textAlignment;
    s.numberOfLines = 1;
    s.lineBreakMode = editing_ ? NSLineBreakMode::ByClipping : NSLineBreakMode::ByTruncatingTail;
    return s;
}

std::string UITextField::displayedText() const { return secureTextEntry ? bullets(text_) : text_; }

// ---- editing ----

bool UITextField::canBecomeFirstResponder() { return isEnabled() && windowPointer() != nullptr; }

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = self<UITextField>();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(this)) return false;
    yv::UIKeyboard::beginSwitch();
    bool ok = UIResponder::becomeFirstResponder();
    yv::UIKeyboard::endSwitch();
    if (!ok) return false;
    editing_ = true;
    if (clearsOnBeginEditing) text_.clear();
    selection_ = {yv::Text::utf16Length(text_), 0};
    if (auto d = delegate()) d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, keep);
    if (isFirstResponder()) yv::UIKeyboard::inputDidBeginEditing(this, returnKeyType);
    setNeedsLayout();
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) return UIResponder::resignFirstResponder();
    auto keep = self<UITextField>();
    // A field that left its window gives the keyboard up whatever its delegate says.
    bool forced = windowPointer() == nullptr;
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(this) && !forced) return false;
    if (!UIResponder::resignFirstResponder()) return false;
    editing_ = false;
    if (auto d = delegate()) d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, keep);
    yv::UIKeyboard::inputDidEndEditing(this);
    setNeedsLayout();
    return true;
}

void UITextField::replace(NSRange range, const std::string& replacement) {
    auto keep = self<UITextField>();
    text_ = uikit_text::replaceRange(text_, range, replacement);
    selection_ = {std::min<uint64_t>(range.location, yv::Text::utf16Length(text_)) + yv::Text::utf16Length(replacement),
                  0};
    selection_.location = std::min<uint64_t>(selection_.location, yv::Text::utf16Length(text_));
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, keep);
    setNeedsLayout();
}

void UITextField::insertText(const std::string& text) {
    auto keep = self<UITextField>();
    if (text == "\n") {
        bool ok = true;
        if (auto d = delegate()) ok = d->textFieldShouldReturn(this);
        if (!ok) return;
        bool listened = (allControlEvents() & UIControlEventEditingDidEndOnExit) != 0;
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        if (listened) resignFirstResponder();
        return;
    }
    NSRange r = selection_;
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(this, r, text)) return;
    replace(r, text);
}

void UITextField::deleteBackward() {
    auto keep = self<UITextField>();
    NSRange r = selection_.length > 0 ? selection_ : uikit_text::rangeBeforeCaret(text_, selection_.location);
    if (r.length == 0) return;
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(this, r, "")) return;
    replace(r, "");
}

void UITextField::clearTapped() {
    auto keep = self<UITextField>();
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    if (auto d = delegate(); d && !d->textFieldShouldClear(this)) return;
    if (text_.empty()) return;
    replace({0, yv::Text::utf16Length(text_)}, "");
}

void UITextField::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UITextField>();
    UIControl::touchesEnded(touches, event);
    if (touches.empty() || !isEnabled()) return;
    CGPoint p = touches.front()->locationInView(this);
    if (!pointInside(p, event)) return;
    if (clearButtonShown() && CGRectContainsPoint(CGRectInset(clearButtonRectForBounds(bounds()), -8, -8), p)) {
        clearTapped();
        return;
    }
    if (!isFirstResponder()) becomeFirstResponder();
}

// ---- geometry ----

CGRect UITextField::borderRectForBounds(const CGRect& bounds) { return bounds; }

CGRect UITextField::textRectForBounds(const CGRect& bounds) {
    double inset = borderStyle == UITextBorderStyle::RoundedRect ? 7 : borderStyle == UITextBorderStyle::None ? 0 : 2;
    CGRect r = CGRectInset(bounds, inset, 0);
    if (leftView_ && shows(leftViewMode)) {
        CGRect lv = leftViewRectForBounds(bounds);
        double cut = CGRectGetMaxX(lv) - r.origin.x;
        if (cut > 0) {
            r.origin.x += cut;
            r.size.width -= cut;
        }
    }
    double right = CGRectGetMaxX(r);
    if (rightView_ && shows(rightViewMode)) right = std::min(right, CGRectGetMinX(rightViewRectForBounds(bounds)));
    if (clearButtonShown()) right = std::min(right, CGRectGetMinX(clearButtonRectForBounds(bounds)));
    r.size.width = std::max(0.0, right - r.origin.x);
    return r;
}

CGRect UITextField::placeholderRectForBounds(const CGRect& bounds) { return textRectForBounds(bounds); }
CGRect UITextField::editingRectForBounds(const CGRect& bounds) { return textRectForBounds(bounds); }

CGRect UITextField::clearButtonRectForBounds(const CGRect& bounds) {
    double right = CGRectGetMaxX(bounds) - 5;
    if (rightView_ && shows(rightViewMode)) right = CGRectGetMinX(rightViewRectForBounds(bounds));
    return {{right - kClearButtonSize, CGRectGetMidY(bounds) - kClearButtonSize / 2},
            {kClearButtonSize, kClearButtonSize}};
}

CGRect UITextField::leftViewRectForBounds(const CGRect& bounds) {
    if (!leftView_) return CGRectZero;
    CGSize s = leftView_->frame().size;
    return {{bounds.origin.x, CGRectGetMidY(bounds) - s.height / 2}, s};
}

CGRect UITextField::rightViewRectForBounds(const CGRect& bounds) {
    if (!rightView_) return CGRectZero;
    CGSize s = rightView_->frame().size;
    return {{CGRectGetMaxX(bounds) - s.width, CGRectGetMidY(bounds) - s.height / 2}, s};
}

CGSize UITextField::sizeThatFits(CGSize) {
    double line = std::ceil(font_->lineHeight());
    double extra = borderStyle == UITextBorderStyle::RoundedRect ? 12 : borderStyle == UITextBorderStyle::None ? 0 : 4;
    return {bounds().size.width, line + extra};
}

void UITextField::layoutSubviews() {
    CGRect b = bounds();
    auto place = [&](const std::shared_ptr<UIView>& v, bool shown, const CGRect& r) {
        if (!v) return;
        if (shown) {
            if (v->superviewPointer() != this) addSubview(v);
            v->setFrame(r);
        } else if (v->superviewPointer() == this) {
            v->removeFromSuperview();
        }
    };
    place(leftView_, shows(leftViewMode), leftViewRectForBounds(b));
    place(rightView_, shows(rightViewMode), rightViewRectForBounds(b));
}

// ---- drawing ----

void UITextField::drawTextInRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    std::string shown = displayedText();
    yv::TextStyle s = style();
    if (adjustsFontSizeToFitWidth && !editing_ && s.font && !shown.empty()) {
        double w = yv::TextLayout::measure(shown, s, {0, 0}).width;
        if (w > rect.size.width && w > 0)
            s.font = s.font->fontWithSize(std::max(minimumFontSize, s.font->pointSize() * rect.size.width / w));
    }
    double lineH = std::ceil(s.font->lineHeight());
    if (editing_ && yv::TextLayout::measure(shown, s, {0, 0}).width > rect.size.width)
        s.alignment = NSTextAlignment::Right;  // the end of a long text stays in view while typing
    double y = rect.origin.y + (rect.size.height - lineH) / 2;
    if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Top) y = rect.origin.y;
    if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Bottom) y = CGRectGetMaxY(rect) - lineH;
    if (!shown.empty())
        ctx->drawText({yv::TextRun{shown, nullptr, nullptr}}, {{rect.origin.x, y}, {rect.size.width, lineH}}, s);
    if (editing_) {
        double w = shown.empty() ? 0 : std::min(yv::TextLayout::measure(shown, s, {0, 0}).width, rect.size.width);
        double x = rect.origin.x + w;
        if (s.alignment == NSTextAlignment::Center) x = rect.origin.x + (rect.size.width + w) / 2;
        if (s.alignment == NSTextAlignment::Right) x = CGRectGetMaxX(rect);
        ctx->fillRect({{std::min(x, CGRectGetMaxX(rect) - 2), y + 1}, {2, lineH - 2}}, *tintColor());
    }
}

void UITextField::drawPlaceholderInRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || placeholder_.empty()) return;
    yv::TextStyle s = style();
    s.color = placeholderColor ? placeholderColor : std::make_shared<UIColor>(placeholderGrey());
    s.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    double lineH = std::ceil(s.font->lineHeight());
    double y = rect.origin.y + (rect.size.height - lineH) / 2;
    ctx->drawText({yv::TextRun{placeholder_, nullptr, nullptr}}, {{rect.origin.x, y}, {rect.size.width, lineH}}, s);
}

void UITextField::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = borderRectForBounds(bounds());
    const auto& picture = !isEnabled() && disabledBackground ? disabledBackground : background;
    if (picture) ctx->drawImage(*picture, b);
    switch (picture ? UITextBorderStyle::None : borderStyle) {
        case UITextBorderStyle::RoundedRect:
            ctx->fillRect(b, UIColor(1, 1, 1, 1), 5);
            ctx->strokeRect(CGRectInset(b, 0.25, 0.25), UIColor(0.8, 0.8, 0.8, 1), 0.5, 5);
            break;
        case UITextBorderStyle::Line:
            ctx->strokeRect(CGRectInset(b, 0.5, 0.5), UIColor(0, 0, 0, 1), 1);
            break;
        case UITextBorderStyle::Bezel:
            ctx->strokeRect(CGRectInset(b, 0.5, 0.5), UIColor(0.6, 0.6, 0.6, 1), 1);
            ctx->drawLine({b.origin.x, b.origin.y + 1.5}, {CGRectGetMaxX(b), b.origin.y + 1.5},
                          UIColor(0.8, 0.8, 0.8, 1), 1);
            break;
        default:
            break;
    }
    if (text_.empty() && !placeholder_.empty()) {
        drawPlaceholderInRect(placeholderRectForBounds(bounds()));
        if (editing_) {
            // The caret before the placeholder.
            CGRect r = editingRectForBounds(bounds());
            double lineH = std::ceil(font_->lineHeight());
            ctx->fillRect({{r.origin.x, r.origin.y + (r.size.height - lineH) / 2 + 1}, {2, lineH - 2}}, *tintColor());
        }
    } else {
        drawTextInRect(editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds()));
    }
    if (clearButtonShown()) {
        CGRect c = clearButtonRectForBounds(bounds());
        if (clearButtonImage) {
            ctx->drawImage(*clearButtonImage, c);
            return;
        }
        ctx->fillEllipse(c, UIColor(0.73, 0.73, 0.75, 1));
        double cx = CGRectGetMidX(c), cy = CGRectGetMidY(c), k = 3.5;
        ctx->drawLine({cx - k, cy - k}, {cx + k, cy + k}, UIColor(1, 1, 1, 1), 1.5);
        ctx->drawLine({cx - k, cy + k}, {cx + k, cy - k}, UIColor(1, 1, 1, 1), 1.5);
    }
}

void UITextField::appendDumpAttributes(std::string& line) const {
    if (!text_.empty()) line += " text=" + UIDumpQuote(displayedText());
    if (!placeholder_.empty()) line += " placeholder=" + UIDumpQuote(placeholder_);
    if (editing_) line += " editing";
}
