#include "platform/uikit/UITextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(const CGRect& frame) : UIScrollView(frame) {
    font_ = UIFont::systemFontOfSize(12);
    textColor_ = UIColor::blackColor();
    setBackgroundColor(UIColor::whiteColor());
    updateContentSize();
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    textDelegate_ = delegate;
    UIScrollView::setDelegate(delegate);
}

yv::TextStyle UITextView::style() const {
    yv::TextStyle s;
    s.font = font_;
    s.color = textColor_;
    s.alignment = alignment_;
    s.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    s.numberOfLines = 0;
    if (auto d = layoutDelegate_.lock())
        s.lineSpacing = d->layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(
            const_cast<UITextView*>(this), 0, CGRectZero);
    return s;
}

double UITextView::textWidth(double width) const {
    return std::max(1.0, width - containerInset_.left - containerInset_.right - 2 * linePadding_);
}

void UITextView::updateContentSize() {
    CGSize b = bounds().size;
    double line = std::ceil(font_->lineHeight());
    double h = text_.empty() ? line : yv::TextLayout::measure(text_, style(), {textWidth(b.width), 0}).height;
    if (!text_.empty() && text_.back() == '\n') h += line;  // the empty line after a final line feed
    setContentSize({b.width, containerInset_.top + h + containerInset_.bottom});
}

void UITextView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    updateContentSize();
}

void UITextView::setText(const std::string& text) {
    auto keep = self<UITextView>();
    text_ = text;
    selection_ = {yv::Text::utf16Length(text_), 0};
    updateContentSize();
    auto snapshot = observers_;
    for (auto& o : snapshot)
        if (auto alive = o.observer.lock()) o.handler(text_);
    std::erase_if(observers_, [](const Observer& o) { return o.observer.expired(); });
}

void UITextView::setFont(UIFontRef font) {
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(12);
    updateContentSize();
}
void UITextView::setTextColor(UIColorRef color) { textColor_ = color ? std::move(color) : UIColor::blackColor(); }
void UITextView::setTextAlignment(NSTextAlignment a) { alignment_ = a; }
void UITextView::setTextContainerInset(const UIEdgeInsets& inset) {
    containerInset_ = inset;
    updateContentSize();
}

void UITextView::setLineFragmentPadding(double padding) {
    linePadding_ = std::max(0.0, padding);
    updateContentSize();
}

void UITextView::setLayoutManagerDelegate(const std::shared_ptr<NSLayoutManagerDelegate>& delegate) {
    layoutDelegate_ = delegate;
    updateContentSize();
}

void UITextView::setSelectedRange(NSRange range) {
    uint64_t n = yv::Text::utf16Length(text_);
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    selection_ = range;
    if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

void UITextView::addTextObserver(const std::shared_ptr<NSObject>& observer,
                                 std::function<void(const std::string&)> handler) {
    if (!observer || !handler) return;
    observers_.push_back({observer, observer.get(), std::move(handler)});
}

void UITextView::removeTextObserver(const NSObject* observer) {
    std::erase_if(observers_, [&](const Observer& o) { return o.key == observer; });
}

CGRect UITextView::caretRect() {
    double line = std::ceil(font_->lineHeight());
    std::string before = yv::Text::utf16Substring(text_, 0, selection_.location);
    double width = textWidth(bounds().size.width);
    double x = containerInset_.left + linePadding_, y = containerInset_.top;
    if (!before.empty()) {
        auto lines = yv::TextLayout::lines(before, style(), width);
        if (before.back() == '\n') {
            y += static_cast<double>(lines.size()) * line;
        } else if (!lines.empty()) {
            y += static_cast<double>(lines.size() - 1) * line;
            yv::TextStyle one = style();
            one.numberOfLines = 1;
            x += std::min(width, yv::TextLayout::measure(lines.back(), one, {0, 0}).width);
        }
    }
    return {{x, y}, {2, line}};
}

void UITextView::scrollRangeToVisible(NSRange range) {
    NSRange keepSel = selection_;
    selection_ = {std::min<uint64_t>(range.location + range.length, yv::Text::utf16Length(text_)), 0};
    CGRect r = caretRect();
    selection_ = keepSel;
    r.size.height += containerInset_.bottom;
    scrollRectToVisible(r, false);
}

// ---- editing ----

bool UITextView::canBecomeFirstResponder() { return editable && windowPointer() != nullptr; }

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = self<UITextView>();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(this)) return false;
    yv::UIKeyboard::beginSwitch();
    bool ok = UIResponder::becomeFirstResponder();
    yv::UIKeyboard::endSwitch();
    if (!ok) return false;
    if (auto d = delegate()) d->textViewDidBeginEditing(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, keep);
    if (isFirstResponder()) yv::UIKeyboard::inputDidBeginEditing(this, returnKeyType);
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return UIResponder::resignFirstResponder();
    auto keep = self<UITextView>();
    // A field that left its window gives the keyboard up whatever its delegate says.
    bool forced = windowPointer() == nullptr;
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(this) && !forced) return false;
    if (!UIResponder::resignFirstResponder()) return false;
    if (auto d = delegate()) d->textViewDidEndEditing(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidEndEditingNotification, keep);
    yv::UIKeyboard::inputDidEndEditing(this);
    return true;
}

void UITextView::replace(NSRange range, const std::string& replacement) {
    auto keep = self<UITextView>();
    text_ = uikit_text::replaceRange(text_, range, replacement);
    uint64_t n = yv::Text::utf16Length(text_);
    selection_ = {std::min<uint64_t>(std::min<uint64_t>(range.location, n) + yv::Text::utf16Length(replacement), n), 0};
    updateContentSize();
    if (auto d = delegate()) d->textViewDidChange(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, keep);
    scrollRangeToVisible(selection_);
}

void UITextView::insertText(const std::string& text) {
    if (!editable) return;
    NSRange r = selection_;
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRangeReplacementText(this, r, text)) return;
    replace(r, text);
}

void UITextView::deleteBackward() {
    if (!editable) return;
    NSRange r = selection_.length > 0 ? selection_ : uikit_text::rangeBeforeCaret(text_, selection_.location);
    if (r.length == 0) return;
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRangeReplacementText(this, r, "")) return;
    replace(r, "");
}

void UITextView::touchesBegan(const UITouchSet& touches, UIEvent*) { tapStarted_ = !touches.empty(); }

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (!tapStarted_ || touches.empty()) return;
    tapStarted_ = false;
    if (!pointInside(touches.front()->locationInView(this), event)) return;
    if (editable && !isFirstResponder()) becomeFirstResponder();
}

// ---- drawing ----

CGSize UITextView::sizeThatFits(CGSize size) {
    double w = size.width > 0 ? size.width : bounds().size.width;
    double line = std::ceil(font_->lineHeight());
    double h = text_.empty() ? line : yv::TextLayout::measure(text_, style(), {textWidth(w), 0}).height;
    return {w, containerInset_.top + h + containerInset_.bottom};
}

void UITextView::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    double width = textWidth(bounds().size.width);
    CGRect r{{containerInset_.left + linePadding_, containerInset_.top}, {width, contentSize().height}};
    if (!text_.empty()) ctx->drawText({yv::TextRun{text_, nullptr, nullptr}}, r, style());
    if (isFirstResponder()) {
        CGRect c = caretRect();
        ctx->fillRect(c, *tintColor());
    }
}

void UITextView::appendDumpAttributes(std::string& line) const {
    UIScrollView::appendDumpAttributes(line);
    if (!text_.empty()) line += " text=" + UIDumpQuote(text_);
}
