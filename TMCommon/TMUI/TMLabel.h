#pragma once
// A label that breaks its text into lines itself and draws them on a fixed pitch.
//
// Breaking (stringsFromText): the text is cut into chunks — a run of Latin letters (A–Z, a–z)
// with the one character after it, or any other single character — and chunks fill a line
// while it stays within the frame's width in the label's font; a chunk that fits no line
// stands alone (clipped when drawn). Lines are trimmed of spaces and tabs; line feeds do not
// end lines. With a line limit (numberOfLines not 0) and more lines than it, the last allowed
// line ends in "..." in place of its last character; the lines after it are kept in the list
// but not drawn.
//
// Drawing (drawTextInRect), with lh = lineHeight, H and w the frame's height and width and n
// the lines drawn: by verticalAlignment, line i is at y = lh × i (0); the first at
// lh − the font's line height, each next lh lower (1, the default); the first at H − lh, each
// next lh higher (2); centred, from H / 2 − ⌊lh × n / 2⌋ on (any other value). x by the text
// alignment: centred ⌊(w − line width) / 2⌋, right w − line width, else 0. Each line is drawn
// in the text colour, clipped at the frame's width. Positions are whole points.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/uikit/UILabel.h"

class TMLabel : public UILabel {
public:
    // initWithFrame: and initWithCoder: both run setup.
    TMLabel();
    explicit TMLabel(const CGRect& frame);

    // lineHeight 10, verticalAlignment 1.
    void setup();

    int32_t lineHeight() const { return lineHeight_; }
    void setLineHeight(int32_t lineHeight);
    int32_t verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(int32_t alignment) { verticalAlignment_ = alignment; }

    std::vector<std::string> stringsFromText(const std::string& text) const;
    void drawTextInRect(const CGRect& rect) override;

    // Where each drawn line goes (its rectangle in the label, after alignment): for dumps and
    // tests, the same numbers drawTextInRect uses.
    struct PlacedLine {
        std::string text;
        CGRect rect;
    };
    std::vector<PlacedLine> placedLines() const;

private:
    double widthOf(const std::string& text) const;

    int32_t lineHeight_ = 10;
    int32_t verticalAlignment_ = 1;
};
