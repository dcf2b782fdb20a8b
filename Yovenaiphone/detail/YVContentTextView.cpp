/*
 * Offers two ways to fill and size a text view: one fixes the width and lets the height grow with
 * the text, the other fits the text's bounding box into a given width and height. Both keep the
 * view's origin, so callers can place it before or after.
 */
#include "Yovenaiphone/detail/YVContentTextView.h"

#include <limits>

#include "platform/graphics/TextLayout.h"

void YVContentTextView::initDataWithFixedWidthWithContentWithFont(int width, const std::string& text, UIFontRef font) {
    // The application runs on system 7.0 and later: the layout manager gives the spacing.
    setLayoutManagerDelegate(self<YVContentTextView>());
    // Without side padding the lines wrap at the full width.
    setLineFragmentPadding(0);
    setText(text);
    setFont(font);
    setBackgroundColor(UIColor::clearColor());
    editable = false;
    scrollEnabled = false;
    // Measured after the text and font are set, because sizeThatFits works on the view's present
    // content; the huge height means no limit.
    CGSize size = sizeThatFits({static_cast<double>(width), std::numeric_limits<float>::max()});
    CGRect f = frame();
    setFrame({f.origin, {static_cast<double>(width), size.height}});
}

void YVContentTextView::initDataWithFixedWidthWithHeightWithContentWithFont(int width, int height,
                                                                            const std::string& text, UIFontRef font) {
    editable = false;
    scrollEnabled = false;
    setContentInset({-11, 0, -11, 0});
    setText(text);
    yv::TextStyle style;
    style.font = font;
    style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    CGSize size = yv::TextLayout::boundingSize(text, style, {static_cast<double>(width), static_cast<double>(height)});
    CGRect f = frame();
    // Both sides may come out smaller than the width and height passed in.
    setFrame({f.origin, size});
}

double YVContentTextView::layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(UITextView*, uint64_t,
                                                                                                const CGRect&) {
    return kLineSpacing;
}
