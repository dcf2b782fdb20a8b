/*
 * Lays out, draws and edits multi-line text inside a scroll view. Measuring, caret geometry, hit
 * testing and drawing share style() and textWidth(), so they agree on where lines break; whatever
 * alters either must call updateContentSize() to keep the scrollable height right. Touches go to
 * the touch tracker first, and a tap it leaves starts editing or passes to the scroll view. Edits
 * come back through textChanged(), which remeasures, tells the delegate and listeners, then
 * scrolls to the selection.
 */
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

UITextView::~UITextView() = default;

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    textDelegate_ = delegate;
    // The scroll view gets the same object, so one delegate hears both scrolling and text events.
    UIScrollView::setDelegate(delegate);
}

yv::TextStyle UITextView::style() const {
    yv::TextStyle s;
    s.font = font_;
    s.color = textColor_;
    s.alignment = alignment_;
    s.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    s.numberOfLines = 0;
    // The delegate is asked about glyph 0 only, and its answer spaces all lines. It is asked again
    // each time a style is built, while the content size keeps the spacing of the last
    // measurement.
    if (auto d = layoutDelegate_.lock())
        s.lineSpacing = d->layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(
            const_cast<UITextView*>(this), 0, CGRectZero);
    return s;
}

double UITextView::textWidth(double width) const {
    // A width of 300 with side insets of 8 and padding of 5 leaves 300 - 16 - 10 = 274. The floor
    // of 1 keeps the wrap width positive while the view has no size.
    return std::max(1.0, width - containerInset_.left - containerInset_.right - 2 * linePadding_);
}

void UITextView::updateContentSize() {
    CGSize b = bounds().size;
    double line = std::ceil(font_->lineHeight());
    // Empty text still counts as one line, which leaves room for the caret.
    double h = text_.empty() ? line : yv::TextLayout::measure(text_, style(), {textWidth(b.width), 0}).height;
    if (!text_.empty() && text_.back() == '\n') h += line;  // the empty line after a final line feed
    setContentSize({b.width, containerInset_.top + h + containerInset_.bottom});
}

void UITextView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    // A new width can wrap the text differently, so the height is measured again.
    updateContentSize();
}

void UITextView::setText(const std::string& text) {
    auto keep = self<UITextView>();
    setTextByCode(text);
    updateContentSize();
    // A handler may add or remove observers, so the loop runs over a copy. An observer removed
    // meanwhile is still called this time if it is alive; lock() holds it during its handler.
    // Expired entries are dropped afterwards.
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
// Alignment shifts lines within the same width, so nothing is remeasured.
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

void UITextView::selectionChanged() {
    if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

void UITextView::addTextObserver(const std::shared_ptr<NSObject>& observer,
                                 std::function<void(const std::string&)> handler) {
    if (!observer || !handler) return;
    // The raw pointer serves only as a key for removal, which therefore works even after the weak
    // reference has expired.
    observers_.push_back({observer, observer.get(), std::move(handler)});
}

void UITextView::removeTextObserver(const NSObject* observer) {
    std::erase_if(observers_, [&](const Observer& o) { return o.key == observer; });
}

// The offset between layout coordinates and the view's own: geometry going out adds it, points
// coming in subtract it.
CGPoint UITextView::textOrigin() const { return {containerInset_.left + linePadding_, containerInset_.top}; }

CGRect UITextView::caretRectForIndex(uint64_t index) {
    const CGPoint o = textOrigin();
    CGRect r = yv::TextLayout::caretRect(text_, style(), {textWidth(bounds().size.width), 0}, index);
    // A caret beyond the wrap width is pulled back to its right edge.
    r.origin.x = std::min(r.origin.x, textWidth(bounds().size.width));
    // Down to a whole point, as the content's height is measured: the last line's caret reaches
    // the bottom of the text.
    const double bottom = std::ceil(r.origin.y + r.size.height - 1e-6);
    // A top of 14.4 and a height of 14.4 end at 28.8, rounded to 29, so the caret is 14.6 tall.
    // The 1e-6 keeps rounding noise just above 29 from giving 30.
    return {{o.x + r.origin.x, o.y + r.origin.y}, {2, bottom - r.origin.y}};
}

std::vector<CGRect> UITextView::selectionRectsForRange(NSRange range) {
    const CGPoint o = textOrigin();
    std::vector<CGRect> out;
    for (const CGRect& r : yv::TextLayout::rangeRects(text_, style(), {textWidth(bounds().size.width), 0}, range))
        out.push_back(CGRectOffset(r, o.x, o.y));
    return out;
}

uint64_t UITextView::indexAtPoint(CGPoint point) {
    const CGPoint o = textOrigin();
    return yv::TextLayout::indexAtPoint(text_, style(), {textWidth(bounds().size.width), 0},
                                        {point.x - o.x, point.y - o.y});
}

void UITextView::scrollIndexToVisible(uint64_t index) {
    CGRect r = caretRectForIndex(std::min<uint64_t>(index, yv::Text::utf16Length(text_)));
    // Including the bottom inset lets the last line scroll up to the content's very end.
    r.size.height += containerInset_.bottom;
    scrollRectToVisible(r, false);
}

void UITextView::scrollRangeToVisible(NSRange range) { scrollIndexToVisible(NSMaxRange(range)); }

// ---- editing ----

bool UITextView::canBecomeFirstResponder() { return (editable || selectable) && windowPointer() != nullptr; }

bool UITextView::becomeFirstResponder() { return beginEditingSession(); }

bool UITextView::resignFirstResponder() { return endEditingSession(); }

// Text that can only be selected is never edited: its delegate hears of no editing.
bool UITextView::delegateAllowsBeginning() {
    auto d = delegate();
    return !editable || !d || d->textViewShouldBeginEditing(this);
}

bool UITextView::delegateAllowsEnding() {
    auto d = delegate();
    return !editable || !d || d->textViewShouldEndEditing(this);
}

bool UITextView::delegateAllowsChange(NSRange range, const std::string& text) {
    auto d = delegate();
    return !d || d->textViewShouldChangeTextInRangeReplacementText(this, range, text);
}

void UITextView::editingBegan() {
    auto keep = self<UITextView>();
    // Set before the delegate is told, so a selection the delegate makes in its callback stands.
    if (caretOnBegin_) selection_ = {std::min<uint64_t>(*caretOnBegin_, yv::Text::utf16Length(text_)), 0};
    if (!editable) return;
    if (auto d = delegate()) d->textViewDidBeginEditing(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, keep);
}

void UITextView::editingEnded() {
    auto keep = self<UITextView>();
    if (!editable) return;
    if (auto d = delegate()) d->textViewDidEndEditing(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidEndEditingNotification, keep);
}

void UITextView::textChanged() {
    // Holds the view alive, since the delegate or a listener may release it during these calls.
    auto keep = self<UITextView>();
    // Measured before the delegate hears, so it can read the new content size, for instance to
    // grow the view.
    updateContentSize();
    if (auto d = delegate()) d->textViewDidChange(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, keep);
    // Comes last and reads the selection afresh, so it follows any change the callbacks made.
    scrollRangeToVisible(selection_);
}

void UITextView::insertText(const std::string& text) { replaceRangeWithText(selection_, text); }

void UITextView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto keep = self<UITextView>();
    if (!touches.empty()) touchTracker().touchesBegan(*this, *touches.front());
}

void UITextView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto keep = self<UITextView>();
    if (!touches.empty()) touchTracker().touchesMoved(*this, *touches.front());
}

void UITextView::touchesCancelled(const UITouchSet&, UIEvent*) { touchTracker().touchesCancelled(); }

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UITextView>();
    if (touches.empty()) return;
    // The tracker must see the end of every touch, so it is asked before any of the returns below.
    const bool taken = touchTracker().touchesEnded(*this, *touches.front());
    const CGPoint p = touches.front()->locationInView(this);
    // A tap on text that can only be selected puts its selection away, or, when there is none,
    // is the tap of what holds the text (a table's row opens).
    if (!editable && isFirstResponder() && selection_.length == 0) {
        resignFirstResponder();
        return;
    }
    if (taken || !pointInside(p, event)) return;
    if (editable && !isFirstResponder()) {
        beginEditingWithCaretAt(indexAtPoint(p));
    } else if (!editable) {
        // touchesBegan gave this touch to the tracker alone, so the scroll view now receives both
        // phases in order, as one complete tap.
        UIScrollView::touchesBegan(touches, event);
        UIScrollView::touchesEnded(touches, event);
    }
}

// ---- drawing ----

CGSize UITextView::sizeThatFits(CGSize size) {
    // Without a positive width to fit, the current width is used.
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
    const UIColor tint = *tintColor();
    // The bands are painted first so that the text lies on top of them; underline, caret and
    // handles follow over the text.
    if (isFirstResponder())
        for (const CGRect& band : selectionRectsForRange(selection_))
            ctx->fillRect(band, *tint.colorWithAlphaComponent(0.25));
    if (!text_.empty()) ctx->drawText({yv::TextRun{text_, nullptr, nullptr}}, r, style());
    if (!isFirstResponder()) return;
    yv::TextEditing::drawMarkedText(*ctx, selectionRectsForRange(marked_), *textColor_);
    if (selection_.length == 0) {
        // Selectable text that cannot be edited shows no caret.
        if (editable) ctx->fillRect(caretRectForIndex(selection_.location), tint);
    } else {
        yv::TextEditing::drawSelectionHandles(*ctx, caretRectForIndex(selection_.location),
                                              caretRectForIndex(NSMaxRange(selection_)), tint);
    }
}

void UITextView::appendDumpAttributes(std::string& line) const {
    UIScrollView::appendDumpAttributes(line);
    if (!text_.empty()) line += " text=" + UIDumpQuote(text_);
    // Written as location and length: {3, 4} gives selected=3,4. A bare caret is left out.
    if (isFirstResponder() && selection_.length > 0)
        line += " selected=" + std::to_string(selection_.location) + "," + std::to_string(selection_.length);
    if (marked_.length > 0)
        line += " marked=" + std::to_string(marked_.location) + "," + std::to_string(marked_.length);
}
