/*
 * Breaks a label's text into lines by measuring it piece by piece, works out a rectangle for each
 * line and draws the lines one by one. drawTextInRect takes its rectangles from placedLines, which
 * takes its lines from stringsFromText; nothing is cached, so each draw uses the current text,
 * font, frame and line limit. Text is handled as UTF-8 bytes, and the helpers cut it only at
 * character starts.
 */
#include "TMCommon/TMUI/TMLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Text.h"
#include "platform/uikit/UIGraphics.h"

namespace {
bool isLatinLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The byte length of the UTF-8 character that starts at `at`.
size_t characterLength(const std::string& text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The high bits of the first byte give the length: 0xE4 shifted right by 4 is 0xE, so three
    // bytes. A byte that starts no character counts as one, so the caller still moves forward.
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A character cut off at the end of the text must not reach past it.
    return std::min(n, text.size() - at);
}

// Chunks from the front: Latin letters with the character that follows them, or one character.
std::vector<std::string> chunksOf(const std::string& text) {
    std::vector<std::string> chunks;
    size_t at = 0;
    while (at < text.size()) {
        // "Hi 5中" gives "Hi ", "5" and "中": the letters take the one character after them, so a
        // comma or space stays with its word. Each pass takes at least one byte, so the loop ends.
        size_t end = at;
        while (end < text.size() && isLatinLetter(static_cast<unsigned char>(text[end]))) ++end;
        if (end < text.size()) end += characterLength(text, end);
        chunks.push_back(text.substr(at, end - at));
        at = end;
    }
    return chunks;
}

std::string trimBlanks(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    // A line of blanks alone becomes an empty string, which still takes its place in the list.
    if (first == std::string::npos) return {};
    const size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

// The text without its last character (a whole code point).
std::string dropLastCharacter(const std::string& text) {
    if (text.empty()) return text;
    // Steps back over continuation bytes (10xxxxxx) to the character's first byte: for "é", C3 A9,
    // it goes from index 1 to 0 and both bytes are dropped.
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return text.substr(0, at);
}
}  // namespace

TMLabel::TMLabel() : TMLabel(CGRectZero) {}

TMLabel::TMLabel(const CGRect& frame) : UILabel(frame) { setup(); }

void TMLabel::setup() {
    lineHeight_ = 10;
    verticalAlignment_ = 1;
}

void TMLabel::setLineHeight(int32_t lineHeight) {
    if (lineHeight == lineHeight_) return;
    lineHeight_ = lineHeight;
    setNeedsDisplay();
}

double TMLabel::widthOf(const std::string& text) const {
    yv::TextStyle style;
    style.font = font();
    return yv::TextLayout::measure(text, style, CGSizeZero).width;
}

std::vector<std::string> TMLabel::stringsFromText(const std::string& text) const {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    const double w = frame().size.width;
    std::string line;
    for (const std::string& chunk : chunksOf(text)) {
        // An empty line takes any chunk unmeasured. A chunk wider than the frame therefore gets a
        // line of its own instead of leaving an empty line before it.
        if (line.empty() || widthOf(line + chunk) <= w) {
            line += chunk;
            continue;
        }
        lines.push_back(trimBlanks(line));
        line = chunk;
    }
    if (!line.empty()) lines.push_back(trimBlanks(line));
    const int64_t limit = numberOfLines();
    // With a limit of 2 and four lines, a second line "hello" becomes "hell..."; all four stay in
    // the list, and placedLines leaves out the last two.
    if (limit > 0 && static_cast<int64_t>(lines.size()) > limit) {
        std::string& last = lines[static_cast<size_t>(limit - 1)];
        last = dropLastCharacter(last) + "...";
    }
    return lines;
}

std::vector<TMLabel::PlacedLine> TMLabel::placedLines() const {
    std::vector<PlacedLine> placed;
    std::vector<std::string> lines = stringsFromText(text());
    const int64_t limit = numberOfLines();
    size_t n = lines.size();
    if (limit > 0) n = std::min(n, static_cast<size_t>(limit));
    const CGSize size = frame().size;
    const double H = size.height, w = size.width;
    const int64_t lh = lineHeight_;
    // The halving is done in integers: pitch 5 and 3 lines give 15 / 2 = 7, so a height of 50 puts
    // the first line at 25 - 7 = 18.
    const double y0 = std::trunc(H * 0.5 - static_cast<double>(lh * static_cast<int64_t>(n) / 2));
    const double fontLineHeight = font() ? font()->lineHeight() : 0;
    for (size_t i = 0; i < n; ++i) {
        const double k = static_cast<double>(i);
        double y;
        switch (verticalAlignment_) {
            case 0:
                y = lh * k;
                break;
            case 1:
                // With pitch 20 and a font line height of 16.7 the offset is trunc(3.3) = 3, so
                // the lines are at 3, 23 and 43.
                y = std::trunc(lh - fontLineHeight) + lh * k;
                break;
            case 2:
                y = std::trunc(H - lh * (k + 1));
                break;
            default:
                y = y0 + lh * k;
                break;
        }
        const double lw = widthOf(lines[i]);
        double x = 0;
        if (textAlignment() == NSTextAlignment::Center)
            x = std::floor((w - lw) * 0.5);
        else if (textAlignment() == NSTextAlignment::Right)
            x = std::trunc(w - lw);
        placed.push_back({lines[i], CGRectMake(x, y, w, fontLineHeight)});
    }
    return placed;
}

void TMLabel::drawTextInRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    yv::TextStyle style;
    style.font = font();
    style.color = textColor();
    // The style sets no alignment, because the x of each rectangle already holds it.
    style.lineBreakMode = NSLineBreakMode::ByClipping;
    style.numberOfLines = 1;
    for (const PlacedLine& line : placedLines())
        ctx->drawText(yv::AttributedText{yv::TextRun{line.text, nullptr, nullptr}}, line.rect, style);
}
