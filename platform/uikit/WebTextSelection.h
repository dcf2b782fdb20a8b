#pragma once
// The text of a web page as it is drawn, for selecting and copying it: the text items of the page's
// display list (yv::HTMLDisplayList) put in reading order (lines from the top, each line's items
// from the left; items whose heights overlap the line's are on it), the items of a line joined
// (with a space where a gap separates them), lines joined by line feeds. Positions in the text are
// UTF-16 indexes, as for the text inputs (UITextInput), and points are the list's coordinates.
// Glyph positions are measured with the font each item is drawn with (yv::TextLayout), so a
// selection ends between the characters drawn there. Main thread only (it measures text).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/NSRange.h"
#include "platform/graphics/Geometry.h"

namespace yv {

class HTMLDisplayList;

class WebPageText {
public:
    WebPageText() = default;
    explicit WebPageText(const HTMLDisplayList& list);

    const std::string& text() const { return text_; }
    // Whether a text item of the page is drawn at `point`.
    bool textAt(CGPoint point) const;
    // The place in the text nearest `point`: on the line at its height (the nearest line above or
    // below when between lines), before or after the character under it, whichever is nearer.
    uint64_t indexAtPoint(CGPoint point) const;
    // The caret before `index`: no width, as tall as its item.
    CGRect caretRect(uint64_t index) const;
    // The boxes `range` covers, one for each item it reaches (with the gap to the next item of its
    // row when the range goes on there); only those of items that meet `clip` when one is given
    // (what a frame draws).
    std::vector<CGRect> rangeRects(NSRange range, const CGRect* clip = nullptr) const;

private:
    struct Run {
        std::string text;
        CGRect box;
        double fontSize = 0;
        bool bold = false;
        uint64_t start = 0;   // its first UTF-16 index in text_
        uint64_t length = 0;  // its UTF-16 length
        size_t line = 0;
    };
    // The run holding `index` (the one before a separator counts it as its end).
    const Run* runFor(uint64_t index) const;
    std::vector<Run> runs_;
    std::string text_;
};

}  // namespace yv
