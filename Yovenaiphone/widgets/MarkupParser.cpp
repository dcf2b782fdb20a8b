/*
 * Walks the markup from left to right in stretches of text that each end in a tag or at the end of
 * the input. The text of a stretch is appended in the style held by the parser's fields before its
 * tag is looked at, so a font tag affects just what follows it. An img tag appends a placeholder
 * space and records where it lies. Attributes are picked out of a tag by small lookbehind
 * patterns.
 */
#include "Yovenaiphone/widgets/MarkupParser.h"

#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/NSRegularExpression.h"
#include "platform/graphics/UIFont.h"

namespace {
const NSRegularExpression& expression(const char* pattern, NSRegularExpressionOptions options = 0) {
    // The patterns are fixed texts known to compile; one compiled copy of each serves every call.
    struct Compiled {
        std::string pattern;
        NSRegularExpressionOptions options;
        std::shared_ptr<NSRegularExpression> regex;
    };
    // One cache per thread needs no lock. The regex sits behind a shared_ptr, so a reference
    // returned earlier stays valid when the vector grows: attrStringFromMarkup holds one while the
    // tag methods add patterns.
    static thread_local std::vector<Compiled> cache;
    for (const auto& c : cache)
        if (c.pattern == pattern && c.options == options) return *c.regex;
    cache.push_back({pattern, options, NSRegularExpression::regularExpressionWithPattern(pattern, options)});
    return *cache.back().regex;
}

// Each match of the pattern in the tag, in order.
std::vector<std::string> values(const std::string& tag, const char* pattern) {
    std::vector<std::string> found;
    const auto& regex = expression(pattern);
    for (const auto& m : regex.matchesInString(tag))
        found.push_back(NSRegularExpression::substringWithRange(tag, m.range()));
    return found;
}

// The platform's intValue / floatValue: leading blanks, a number, anything after it ignored;
// 0 when there is no number.
int64_t markupIntValue(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }
double floatValue(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
}  // namespace

MarkupParser::MarkupParser() : color(UIColor::blackColor()), strokeColor(UIColor::whiteColor()) {}

// Built afresh for each run of text from the current fields, so runs already appended keep their
// look.
NSTextAttributes MarkupParser::currentStyle() const {
    NSTextAttributes a;
    a.foregroundColor = color;
    a.font = UIFont::fontWithName(font, size);
    a.strokeColor = strokeColor;
    a.strokeWidth = strokeWidth;
    return a;
}

NSAttributedString MarkupParser::attrStringFromMarkup(const std::string& markup) {
    NSAttributedString result;
    // For example, a<font size="20">b gives the stretch a<font size="20"> and then b. An empty
    // match at the end adds nothing: it has no text and no tag.
    const auto& chunks = expression("(.*?)(<[^>]+>|\\Z)",
                                    NSRegularExpressionCaseInsensitive | NSRegularExpressionDotMatchesLineSeparators);
    for (const auto& match : chunks.matchesInString(markup)) {
        const std::string chunk = NSRegularExpression::substringWithRange(markup, match.range());
        const size_t open = chunk.find('<');
        const std::string text = chunk.substr(0, open);
        if (!text.empty()) result.appendString(text, currentStyle());
        if (open == std::string::npos) continue;
        // The tag is what lies between the first "<" and the next one (or the chunk's end).
        const size_t next = chunk.find('<', open + 1);
        const std::string tag = chunk.substr(open + 1, next == std::string::npos ? std::string::npos : next - open - 1);
        if (tag.starts_with("font"))
            applyFontTag(tag);
        else if (tag.starts_with("img"))
            appendPicture(tag, result);
    }
    return result;
}

void MarkupParser::applyFontTag(const std::string& tag) {
    for (const auto& value : values(tag, "(?<=strokeColor=\")\\w+")) {
        if (value == "none") {
            strokeWidth = 0;
            continue;
        }
        // The width is set before the name is looked up, so an unknown name still gives an
        // outline, in the colour held so far.
        strokeWidth = -3;
        if (auto named = UIColor::namedColor(value + "Color")) strokeColor = named;
    }
    // Matching is case-sensitive, so the small c keeps this pattern from also picking up the value
    // of strokeColor.
    for (const auto& value : values(tag, "(?<=color=\")\\w+"))
        if (auto c = colorFromHexString(value)) color = c;
    for (const auto& value : values(tag, "(?<=face=\")[^\"]+")) font = value;
    for (const auto& value : values(tag, "(?<=size=\")[^\"]+")) size = floatValue(value);
}

void MarkupParser::appendPicture(const std::string& tag, NSAttributedString& result) {
    yv::MarkupImage picture;
    for (const auto& value : values(tag, "(?<=width=\")[^\"]+")) picture.width = markupIntValue(value);
    for (const auto& value : values(tag, "(?<=height=\")[^\"]+")) picture.height = markupIntValue(value);
    for (const auto& value : values(tag, "(?<=src=\")[^\"]+")) picture.fileName = value;
    // Read before the space is appended, so it is that space's index: after the text "ab" it is 2.
    // It counts within this call's result, although the records of several calls share one list.
    picture.location = static_cast<int64_t>(result.length());
    images.push_back(picture);
    NSTextAttributes reserve;
    reserve.runDelegate =
        CTRunDelegate::withSize(static_cast<double>(picture.height), 0, static_cast<double>(picture.width));
    result.appendString(" ", reserve);
}
