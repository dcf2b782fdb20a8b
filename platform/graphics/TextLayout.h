#pragma once
// Measuring and laying out text with Pango through the project's private fontconfig, so the
// same text measures the same on every machine.
#include <memory>
#include <string>
#include <vector>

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
struct TextRun {
    std::string text;
    UIFontRef font;
    UIColorRef color;
};
using AttributedText = std::vector<TextRun>;

struct TextStyle {
    UIFontRef font;              // null: system font of 17
    UIColorRef color;            // null: black
    NSTextAlignment alignment = NSTextAlignment::Left;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
    int numberOfLines = 0;       // 0: no limit
    double lineSpacing = 0;      // extra space between lines, in points
};

namespace TextLayout {
// Size of the text laid out within `constraint` (a zero or huge dimension = unlimited), with
// the style's line breaking, truncation ("…") and line limit. Widths and heights are rounded
// up to whole points, as the platform did for its measuring calls.
CGSize measure(const std::string& text, const TextStyle& style, CGSize constraint);
CGSize measure(const AttributedText& text, const TextStyle& style, CGSize constraint);
// The lines as laid out (after truncation), for tests and dumps.
std::vector<std::string> lines(const std::string& text, const TextStyle& style, double width);
// The folder of the private fontconfig setup and the bundled font file in use.
std::string fontFile();
}  // namespace TextLayout
