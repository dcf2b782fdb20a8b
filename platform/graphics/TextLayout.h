#pragma once
// Measuring and laying out text with Pango through the project's private fontconfig, so the
// same text measures the same on every machine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSRange.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

enum class NSLineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle
};
enum class NSTextAlignment { Left = 0, Center, Right, Justified, Natural };

// A run of attributed text: its characters, font and colour (null = the default of the view).
namespace yv {

struct TextRun {
    std::string text;
    UIFontRef font;
    UIColorRef color;
};
using AttributedText = std::vector<TextRun>;

// A text laid out for a style within a size (TextLayout::layOut): its lines, ready to be measured
// and drawn again without being looked up. Whoever keeps one (a label keeps its own until its
// text, font, width or attributes change) may drop it on any thread. Its contents are the text
// layout's own.
class LaidText {
protected:
    LaidText() = default;
    ~LaidText() = default;
};

struct TextStyle {
    UIFontRef font;    // null: system font of 17
    UIColorRef color;  // null: black
    NSTextAlignment alignment = NSTextAlignment::Left;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
    int numberOfLines = 0;   // 0: no limit
    double lineSpacing = 0;  // extra space between lines, in points
};

}  // namespace yv

namespace yv::TextLayout {
// The text laid out within `constraint` exactly as measure and drawing lay it out (never null).
std::shared_ptr<const yv::LaidText> layOut(const yv::AttributedText& text, const yv::TextStyle& style,
                                           CGSize constraint);
// Its size, as measure and boundingSize give it for the text, style and constraint it was laid
// out for.
CGSize measure(const yv::LaidText& text);
CGSize boundingSize(const yv::LaidText& text);
// Size of the text laid out within `constraint` (a zero or huge dimension = unlimited), with
// the style's line breaking, truncation ("…") and line limit. Lines wrap at the width in every
// mode (by character for ByCharWrapping, by word otherwise, a word too long for a line breaking
// between characters); the line limit is numberOfLines and the lines that fit the height (at
// least one). When text is left over, the last line shown ends as the mode says: cut at the
// wrap (word and character wrapping), the rest of its paragraph on one line cut at the width
// (clipping), or the rest of the text shortened with "…" at its end, start or middle. An empty
// text measures zero. Blanks at the end of a wrapped line do not count. Widths and heights
// are rounded up to whole points, as the platform did for its measuring calls.
CGSize measure(const std::string& text, const yv::TextStyle& style, CGSize constraint);
CGSize measure(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint);
// The same size without rounding (the bounding rectangle's fractional size).
CGSize boundingSize(const std::string& text, const yv::TextStyle& style, CGSize constraint);
CGSize boundingSize(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint);
// The lines as laid out (after truncation, with the "…" that replaced text), for tests and
// dumps. Line feeds that end lines are not part of them.
std::vector<std::string> lines(const std::string& text, const yv::TextStyle& style, double width);
std::vector<std::string> lines(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint);
// Editing: where the caret and a selection of `text` are once it is laid out within
// `constraint`'s width (zero or huge: one line a paragraph) as drawing it there lays it out,
// every line shown (the style's line limit and truncation do not apply). Points are from the
// top-left corner of the rectangle the text is drawn in; indexes count UTF-16 units.
// The caret before the character at `index` (the text's end: after the last one), a rectangle
// of no width as tall as its line; at a line that wraps, the end of one line is the start of
// the next. An empty text puts it where its alignment would start a line.
CGRect caretRect(const std::string& text, const yv::TextStyle& style, CGSize constraint, uint64_t index);
// The caret place nearest `point`: on the line at its height (the first above the text, the
// last below it), before or after the character under it, whichever is nearer.
uint64_t indexAtPoint(const std::string& text, const yv::TextStyle& style, CGSize constraint, CGPoint point);
// The boxes `range` covers, one for each line it reaches (none for an empty range).
std::vector<CGRect> rangeRects(const std::string& text, const yv::TextStyle& style, CGSize constraint, NSRange range);
// Laying out is cached: a text is laid out with Pango once per width and options, and measuring
// or drawing it again (in the next frame, or right after measuring) reuses that layout until
// the text has not been used for a while. Results are the same as without the cache.
// How many Pango layouts were made so far (tests and benchmarks), and forgetting every cached
// layout (only for measuring the cost of a first layout).
uint64_t layoutsMade();
void clearCache();
// The bundled font file in use, and the fonts.conf text of the private fontconfig (made at
// start; it adds no folder, only that file).
std::string fontFile();
std::string fontConfiguration();
// Starts setting the private font configuration up beside the caller's other work, and returns
// at once: Pango's start of fontconfig and reading the bundled font file take milliseconds,
// which the first text measured would otherwise wait for. Call once, early at launch, on the
// thread that lays text out first, before any thread starts loading a library (it starts
// threads). Text laid out later waits for what is not ready yet.
void prepareInBackground();
}  // namespace TextLayout
