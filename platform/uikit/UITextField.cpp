/*
 * Runs a one-line text field: its editing state, the geometry of its text and accessory views, and
 * its drawing. Text, selection and marked range live in the inherited editing code, which calls
 * back through the delegateAllows and editing hooks defined here. Touches go to a touch tracker,
 * except where the clear button takes them. Caret, selection and hit-testing geometry pass through
 * textOrigin, which turns visibleIndex_ into the sideways scroll kept in scroll_. Indexes count
 * UTF-16 units, and the displayed text has as many units as the stored one, so the same index
 * serves both.
 */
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
#include "platform/uikit/UITextInput.h"

namespace {
// Side of the square button in points. onClearButton accepts touches on a larger square around it.
constexpr double kClearButtonSize = 19;
// A grey that reads as a hint and still reads: 6.0:1 on white, 4.8:1 on a search field's grey
// (the light grey of old read 2.1:1 on white).
UIColor placeholderGrey() { return UIColor(0.39, 0.39, 0.39, 1); }

// One bullet for each UTF-16 unit, not for each visible character, so that an index into the real
// text is also an index into the bullets. A letter followed by a surrogate pair is 3 units and
// shows 3 bullets.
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

UITextField::~UITextField() = default;

void UITextField::setText(const std::string& text) {
    setTextByCode(text);
    // Read after setTextByCode, because the place to keep in view is the caret that call leaves
    // behind.
    visibleIndex_ = selection_.location;
    setNeedsLayout();
}

// The fallback keeps font_ non-null, which lineHeight, sizeThatFits and the drawing code count on
// when they dereference it.
void UITextField::setFont(UIFontRef font) { font_ = font ? std::move(font) : UIFont::systemFontOfSize(17); }
// Never left null either: drawTextInRect dereferences it for the marked text.
void UITextField::setTextColor(UIColorRef color) { textColor_ = color ? std::move(color) : UIColor::blackColor(); }

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    // The old view is detached only while it is still this field's child; if it has since been put
    // in another parent, it stays there. The new view is attached by layoutSubviews, and only when
    // its mode shows it.
    if (leftView_ && leftView_->superviewPointer() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    setNeedsLayout();
}

void UITextField::setRightView(std::shared_ptr<UIView> view) {
    // The same ownership rule as for the left view.
    if (rightView_ && rightView_->superviewPointer() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
}

// Takes the far end of the selection as the place to keep in view. When the moving end is the near
// one, as in a drag to the left, scrollIndexToVisible names it afterwards.
void UITextField::selectionChanged() { visibleIndex_ = NSMaxRange(selection_); }

// Answers for the present value of editing_, so a result for WhileEditing or UnlessEditing goes
// stale when editing starts or stops. Never falls to the default branch.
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

// An empty field shows no button even in Always mode. The text rectangle also depends on this, so
// typing the first character can narrow the room for text.
bool UITextField::clearButtonShown() const { return !text_.empty() && shows(clearButtonMode); }

// The one style for measuring, hit testing and drawing. Changing it in only one of those places
// would put the caret beside the letters.
yv::TextStyle UITextField::style() const {
    yv::TextStyle s;
    s.font = font_;
    s.color = textColor_;
    s.alignment = textAlignment;
    s.numberOfLines = 1;
    // While editing the line scrolls, so it is cut at the edge; an ellipsis would replace
    // characters that the caret can still reach.
    s.lineBreakMode = editing_ ? NSLineBreakMode::ByClipping : NSLineBreakMode::ByTruncatingTail;
    return s;
}

// Either form has the same UTF-16 length, so selection_ and marked_ apply to the result without
// conversion.
std::string UITextField::displayedText() const { return secureTextEntry ? bullets(text_) : text_; }

// ---- editing ----

bool UITextField::canBecomeFirstResponder() { return isEnabled() && windowPointer() != nullptr; }

// The inherited session code does the work; the hooks below supply the delegate's answers and the
// field's own state changes.
bool UITextField::becomeFirstResponder() { return beginEditingSession(); }

bool UITextField::resignFirstResponder() { return endEditingSession(); }

bool UITextField::delegateAllowsBeginning() {
    // The delegate is held weakly, so the local strong pointer keeps it alive through the call.
    // With no delegate the answer is yes.
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(this);
}

bool UITextField::delegateAllowsEnding() {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(this);
}

bool UITextField::delegateAllowsChange(NSRange range, const std::string& text) {
    auto d = delegate();
    return !d || d->textFieldShouldChangeCharactersInRangeReplacementString(this, range, text);
}

void UITextField::editingBegan() {
    // The delegate, an action or an observer may drop the last outside reference to the field;
    // this one lasts until the method returns and also serves as the notification's sender.
    auto keep = self<UITextField>();
    // Set before the callbacks, so a listener that asks isEditing() already gets true.
    editing_ = true;
    // Has to come before the length is taken, or the caret could be placed in text that is gone.
    if (clearsOnBeginEditing) text_.clear();
    const uint64_t n = yv::Text::utf16Length(text_);
    // A requested caret is limited to the text: 8 in a text of 5 units becomes 5, and 0 when the
    // text was just cleared. With no request the caret goes to the end.
    selection_ = {caretOnBegin_ ? std::min(*caretOnBegin_, n) : n, 0};
    visibleIndex_ = selection_.location;
    // Starts from an unscrolled line; the next textOrigin call scrolls just far enough to show the
    // caret.
    scroll_ = 0;
    if (auto d = delegate()) d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, keep);
    setNeedsLayout();
}

// Drops only the flag. Telling the delegate and the listeners is left to editingEnded, which
// doesn't touch the flag itself.
void UITextField::editingStopped() { editing_ = false; }

void UITextField::editingEnded() {
    auto keep = self<UITextField>();
    if (auto d = delegate()) d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, keep);
    // Views and the clear button with WhileEditing or UnlessEditing modes may have to appear or go
    // now.
    setNeedsLayout();
}

void UITextField::textChanged() {
    auto keep = self<UITextField>();
    // Updated before the listeners run, so geometry they ask for is already scrolled to the new
    // caret.
    visibleIndex_ = selection_.location;
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, keep);
    setNeedsLayout();
}

void UITextField::insertText(const std::string& text) {
    auto keep = self<UITextField>();
    // Only a lone newline counts as the return key; a longer string that contains one is inserted
    // like other text.
    if (text == "\n") {
        bool ok = true;
        if (auto d = delegate()) ok = d->textFieldShouldReturn(this);
        if (!ok) return;
        // Asked before the event is sent, because a handler may add or remove targets while it
        // runs, and the decision to resign belongs to the state before that.
        bool listened = (allControlEvents() & UIControlEventEditingDidEndOnExit) != 0;
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        if (listened) resignFirstResponder();
        return;
    }
    // Replaces the selection, or inserts at the caret when its length is 0.
    replaceRangeWithText(selection_, text);
}

void UITextField::clearTapped() {
    auto keep = self<UITextField>();
    // Clearing needs an editing session. If the field isn't first responder and can't become it,
    // the text stays.
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    if (auto d = delegate(); d && !d->textFieldShouldClear(this)) return;
    // Checked after both steps above, since beginning to edit may already have emptied the text
    // through clearsOnBeginEditing or a delegate.
    if (text_.empty()) return;
    replaceText({0, yv::Text::utf16Length(text_)}, "");
}

bool UITextField::onClearButton(CGPoint p) {
    // The negative inset grows the target by 8 points on each side, so a 19 point button answers
    // within a square of 35.
    return clearButtonShown() && CGRectContainsPoint(CGRectInset(clearButtonRectForBounds(bounds()), -8, -8), p);
}

void UITextField::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UITextField>();
    UIControl::touchesBegan(touches, event);
    // A touch that starts on the clear button is kept from the tracker, which would otherwise move
    // the caret and start the long-press timer.
    if (touches.empty() || !isEnabled() || onClearButton(touches.front()->locationInView(this))) return;
    touchTracker().touchesBegan(*this, *touches.front());
}

void UITextField::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UITextField>();
    UIControl::touchesMoved(touches, event);
    if (!touches.empty()) touchTracker().touchesMoved(*this, *touches.front());
}

void UITextField::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesCancelled(touches, event);
    touchTracker().touchesCancelled();
}

void UITextField::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UITextField>();
    UIControl::touchesEnded(touches, event);
    if (touches.empty()) return;
    // The tracker hears of the end before the checks below can return, so its timer is cancelled
    // even if the field was disabled during the touch.
    const bool taken = touchTracker().touchesEnded(*this, *touches.front());
    if (!isEnabled()) return;
    CGPoint p = touches.front()->locationInView(this);
    // A finger lifted outside the field neither clears the text nor starts editing.
    if (!pointInside(p, event)) return;
    if (onClearButton(p)) {
        clearTapped();
        return;
    }
    // Editing starts on lifting, not on touching, with the caret under the finger. When the
    // tracker reports the touch as taken, by a long press or because the field was already first
    // responder, the caret has been dealt with.
    if (!taken && !isFirstResponder()) beginEditingWithCaretAt(indexAtPoint(p));
}

// ---- geometry ----

CGRect UITextField::borderRectForBounds(const CGRect& bounds) { return bounds; }

// Insets the sides for the border, then cuts away what is shown at either end. For bounds 200 wide
// with a rounded border, a 30 wide left view and the clear button: 7 to 193 becomes 30 to 193,
// then 30 to 176, so 146 wide.
CGRect UITextField::textRectForBounds(const CGRect& bounds) {
    double inset = borderStyle == UITextBorderStyle::RoundedRect ? 7 : borderStyle == UITextBorderStyle::None ? 0 : 2;
    CGRect r = CGRectInset(bounds, inset, 0);
    if (leftView_ && shows(leftViewMode)) {
        CGRect lv = leftViewRectForBounds(bounds);
        double cut = CGRectGetMaxX(lv) - r.origin.x;
        // A left view narrower than the border's inset takes nothing more away.
        if (cut > 0) {
            r.origin.x += cut;
            r.size.width -= cut;
        }
    }
    double right = CGRectGetMaxX(r);
    if (rightView_ && shows(rightViewMode)) right = std::min(right, CGRectGetMinX(rightViewRectForBounds(bounds)));
    // The button sits to the left of a shown right view, so the smaller of the two edges wins.
    if (clearButtonShown()) right = std::min(right, CGRectGetMinX(clearButtonRectForBounds(bounds)));
    // Views wider than the field would give a negative width; it stops at zero.
    r.size.width = std::max(0.0, right - r.origin.x);
    return r;
}

// This and the editing rectangle follow textRectForBounds, so a subclass that overrides only that
// one moves all three.
CGRect UITextField::placeholderRectForBounds(const CGRect& bounds) { return textRectForBounds(bounds); }
CGRect UITextField::editingRectForBounds(const CGRect& bounds) { return textRectForBounds(bounds); }

CGRect UITextField::clearButtonRectForBounds(const CGRect& bounds) {
    // Five points from the field's edge, or right against the right view when one is shown. In
    // bounds of 200 by 30 without a right view the button starts at x 176, y 5.5.
    double right = CGRectGetMaxX(bounds) - 5;
    if (rightView_ && shows(rightViewMode)) right = CGRectGetMinX(rightViewRectForBounds(bounds));
    return {{right - kClearButtonSize, CGRectGetMidY(bounds) - kClearButtonSize / 2},
            {kClearButtonSize, kClearButtonSize}};
}

CGRect UITextField::leftViewRectForBounds(const CGRect& bounds) {
    if (!leftView_) return CGRectZero;
    // The view's own size is kept and only its position is chosen, so laying out again gives the
    // same rectangle.
    CGSize s = leftView_->frame().size;
    return {{bounds.origin.x, CGRectGetMidY(bounds) - s.height / 2}, s};
}

CGRect UITextField::rightViewRectForBounds(const CGRect& bounds) {
    if (!rightView_) return CGRectZero;
    CGSize s = rightView_->frame().size;
    return {{CGRectGetMaxX(bounds) - s.width, CGRectGetMidY(bounds) - s.height / 2}, s};
}

// Ignores the offered size and keeps the present width; only the height is worked out. A line
// height of 20.3 rounds up to 21, which with a rounded border gives 33.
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
            // Added only when it isn't a child yet, so repeated layouts don't add it again and
            // disturb the order of the subviews.
            if (v->superviewPointer() != this) addSubview(v);
            v->setFrame(r);
        } else if (v->superviewPointer() == this) {
            // A hidden view leaves the hierarchy but stays in leftView_ or rightView_, ready to
            // come back when its mode shows it.
            v->removeFromSuperview();
        }
    };
    place(leftView_, shows(leftViewMode), leftViewRectForBounds(b));
    place(rightView_, shows(rightViewMode), rightViewRectForBounds(b));
}

// ---- editing geometry ----

double UITextField::lineHeight() const { return std::ceil(font_->lineHeight()); }

// Also updates scroll_, so asking for geometry can scroll the line. The methods below add this
// origin to positions laid out from zero.
CGPoint UITextField::textOrigin() {
    const CGRect rect = editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
    const double lineH = lineHeight();
    double y = rect.origin.y + (rect.size.height - lineH) / 2;
    if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Top) y = rect.origin.y;
    if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Bottom) y = CGRectGetMaxY(rect) - lineH;
    const std::string shown = displayedText();
    const yv::TextStyle s = style();
    // The caret's x after the last character serves as the line's width, so it agrees with the
    // caret positions compared with it below.
    const double width = yv::TextLayout::caretRect(shown, s, {0, 0}, yv::Text::utf16Length(shown)).origin.x;
    // Room for the caret after the last character.
    const double room = rect.size.width - (editing_ ? 2 : 0);
    // A line that fits is aligned: 98 wide in a room of 198, centred text starts 50 further right.
    // One that doesn't fit starts at the left edge when not editing, whatever its alignment.
    if (width <= room || !editing_) {
        scroll_ = 0;
        double x = rect.origin.x;
        if (width <= room && textAlignment == NSTextAlignment::Center) x += (room - width) / 2;
        if (width <= room && textAlignment == NSTextAlignment::Right) x += room - width;
        return {x, y};
    }
    // A line longer than the field scrolls as little as keeps the caret in view.
    const double caret = yv::TextLayout::caretRect(shown, s, {0, 0}, visibleIndex_).origin.x;
    // With a line of 300 in a room of 198, a caret at 250 scrolls the text by 52. Moving the caret
    // back to 40 then takes the next branch and scrolls to 40.
    if (caret - scroll_ > room) scroll_ = caret - room;
    if (caret - scroll_ < 0) scroll_ = caret;
    // Pulls the line back after text was deleted from its end, leaving no gap at the right. The
    // width exceeds the room here, so the upper bound stays above the lower one, as std::clamp
    // requires.
    scroll_ = std::clamp(scroll_, 0.0, width - room);
    return {rect.origin.x - scroll_, y};
}

CGRect UITextField::caretRectForIndex(uint64_t index) {
    const CGPoint origin = textOrigin();
    // Only x comes from the layout; the y and height are the field's own, so the caret keeps one
    // height.
    const double x = yv::TextLayout::caretRect(displayedText(), style(), {0, 0}, index).origin.x;
    return {{origin.x + x, origin.y}, {2, lineHeight()}};
}

std::vector<CGRect> UITextField::selectionRectsForRange(NSRange range) {
    const CGPoint origin = textOrigin();
    std::vector<CGRect> out;
    // Bands likewise take only x and width from the layout and span the full line height.
    for (const CGRect& r : yv::TextLayout::rangeRects(displayedText(), style(), {0, 0}, range))
        out.push_back({{origin.x + r.origin.x, origin.y}, {r.size.width, lineHeight()}});
    return out;
}

uint64_t UITextField::indexAtPoint(CGPoint point) {
    const CGPoint origin = textOrigin();
    // The point's y is replaced by the middle of the line, so a touch above or below the text
    // still finds the index by its x.
    return yv::TextLayout::indexAtPoint(displayedText(), style(), {0, 0}, {point.x - origin.x, lineHeight() / 2});
}

// Only notes the place; textOrigin does the scrolling when geometry is next needed.
void UITextField::scrollIndexToVisible(uint64_t index) { visibleIndex_ = index; }

// ---- drawing ----

void UITextField::drawTextInRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    std::string shown = displayedText();
    yv::TextStyle s = style();
    if (!editing_) {
        if (adjustsFontSizeToFitWidth && s.font && !shown.empty()) {
            double w = yv::TextLayout::measure(shown, s, {0, 0}).width;
            // Shrinks in proportion to the overflow: 17 points for text 200 wide in 100 gives 8.5,
            // unless minimumFontSize is larger.
            if (w > rect.size.width && w > 0)
                s.font = s.font->fontWithSize(std::max(minimumFontSize, s.font->pointSize() * rect.size.width / w));
        }
        // Measured after any shrinking, so the smaller line is still centred.
        const double lineH = std::ceil(s.font->lineHeight());
        double y = rect.origin.y + (rect.size.height - lineH) / 2;
        if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Top) y = rect.origin.y;
        if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Bottom) y = CGRectGetMaxY(rect) - lineH;
        if (!shown.empty())
            ctx->drawText({yv::TextRun{shown, nullptr, nullptr}}, {{rect.origin.x, y}, {rect.size.width, lineH}}, s);
        return;
    }
    // While editing: the line from its scrolled start, cut at the field's text rectangle; the
    // selection's band under it and its handles, or the caret.
    const CGPoint origin = textOrigin();
    const double lineH = lineHeight();
    const UIColor tint = *tintColor();
    ctx->save();
    // The clip is a line height taller at both ends, because the dots of the selection handles
    // stick out above and below the line. Sideways it is exact, which hides the scrolled-off text.
    ctx->clipToRect({{rect.origin.x, rect.origin.y - lineH}, {rect.size.width, rect.size.height + 2 * lineH}});
    for (const CGRect& band : selectionRectsForRange(selection_))
        ctx->fillRect(band, *tint.colorWithAlphaComponent(0.25));
    // The origin already contains alignment and scroll; aligning again would shift the letters
    // away from the caret.
    s.alignment = NSTextAlignment::Left;
    if (!shown.empty()) ctx->drawText({yv::TextRun{shown, nullptr, nullptr}}, {origin, {0, lineH}}, s);
    yv::TextEditing::drawMarkedText(*ctx, selectionRectsForRange(marked_), *textColor_);
    if (selection_.length == 0) {
        const CGRect caret = caretRectForIndex(selection_.location);
        // Kept 2 points inside the right edge, where the clip would otherwise hide it.
        ctx->fillRect({{std::min(caret.origin.x, CGRectGetMaxX(rect) - 2), caret.origin.y + 1}, {2, lineH - 2}}, tint);
    } else {
        yv::TextEditing::drawSelectionHandles(*ctx, caretRectForIndex(selection_.location),
                                              caretRectForIndex(NSMaxRange(selection_)), tint);
    }
    ctx->restore();
}

void UITextField::drawPlaceholderInRect(const CGRect& rect) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || placeholder_.empty()) return;
    yv::TextStyle s = style();
    s.color = placeholderColor ? placeholderColor : std::make_shared<UIColor>(placeholderGrey());
    // Overrides the clipping that style() chooses while editing, since a placeholder doesn't
    // scroll.
    s.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    double lineH = std::ceil(s.font->lineHeight());
    double y = rect.origin.y + (rect.size.height - lineH) / 2;
    ctx->drawText({yv::TextRun{placeholder_, nullptr, nullptr}}, {{rect.origin.x, y}, {rect.size.width, lineH}}, s);
}

void UITextField::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = borderRectForBounds(bounds());
    // The disabled picture is used only when there is one; otherwise a disabled field keeps the
    // ordinary background.
    const auto& picture = !isEnabled() && disabledBackground ? disabledBackground : background;
    if (picture) ctx->drawImage(*picture, b);
    // A picture replaces the border by making the switch see None.
    switch (picture ? UITextBorderStyle::None : borderStyle) {
        case UITextBorderStyle::RoundedRect:
            ctx->fillRect(b, UIColor(1, 1, 1, 1), 5);
            // Inset by half the line's width, so the whole stroke falls inside the field's bounds;
            // the other styles do the same.
            ctx->strokeRect(CGRectInset(b, 0.25, 0.25), UIColor(0.8, 0.8, 0.8, 1), 0.5, 5);
            break;
        case UITextBorderStyle::Line:
            ctx->strokeRect(CGRectInset(b, 0.5, 0.5), UIColor(0, 0, 0, 1), 1);
            break;
        case UITextBorderStyle::Bezel:
            ctx->strokeRect(CGRectInset(b, 0.5, 0.5), UIColor(0.6, 0.6, 0.6, 1), 1);
            // A lighter line just under the top edge: centred at 1.5 it covers 1 to 2, next to the
            // border's 0 to 1.
            ctx->drawLine({b.origin.x, b.origin.y + 1.5}, {CGRectGetMaxX(b), b.origin.y + 1.5},
                          UIColor(0.8, 0.8, 0.8, 1), 1);
            break;
        default:
            break;
    }
    // Secure or not, the stored text decides. With both strings empty the other branch runs, and
    // drawTextInRect draws the caret.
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
        // Half the extent of the cross: its arms span 7 points within the 19 point circle.
        double cx = CGRectGetMidX(c), cy = CGRectGetMidY(c), k = 3.5;
        ctx->drawLine({cx - k, cy - k}, {cx + k, cy + k}, UIColor(1, 1, 1, 1), 1.5);
        ctx->drawLine({cx - k, cy + k}, {cx + k, cy - k}, UIColor(1, 1, 1, 1), 1.5);
    }
}

void UITextField::appendDumpAttributes(std::string& line) const {
    // Uses the displayed form, so a secure field dumps bullets rather than its text.
    if (!text_.empty()) line += " text=" + UIDumpQuote(displayedText());
    if (!placeholder_.empty()) line += " placeholder=" + UIDumpQuote(placeholder_);
    if (editing_) line += " editing";
    if (editing_ && selection_.length > 0)
        line += " selected=" + std::to_string(selection_.location) + "," + std::to_string(selection_.length);
    if (marked_.length > 0)
        line += " marked=" + std::to_string(marked_.location) + "," + std::to_string(marked_.length);
}
