#pragma once
// A read-only, non-scrolling text view that sizes itself to its text at a fixed width, with 3
// points between lines and no inset at the line ends. Main thread only.
#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UITextView.h"

class YVContentTextView : public UITextView, public NSLayoutManagerDelegate {
public:
    static constexpr double kLineSpacing = 3;

    using UITextView::UITextView;

    // Shows the text in the font (clear background, not editable, not scrolling); the frame
    // keeps x and y and takes `width` and the height the text needs at that width (one line: the
    // container insets and a line; each further line adds its height and 3 points).
    void initDataWithFixedWidthWithContentWithFont(int width, const std::string& text, UIFontRef font);
    // Fixed-height variant: content inset (-11, 0, -11, 0); the size is the text's bounding box
    // in `font` within width × height, the last visible line truncated.
    void initDataWithFixedWidthWithHeightWithContentWithFont(int width, int height, const std::string& text,
                                                             UIFontRef font);

    // Always 3.
    double layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(UITextView* textView,
                                                                                 uint64_t glyphIndex,
                                                                                 const CGRect& rect) override;
};
