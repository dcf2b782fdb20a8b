/*
 * Runs regular expressions over UTF-8 text by converting it to ICU's UTF-16 strings, so match
 * positions come out in UTF-16 units. The pattern is compiled once by
 * regularExpressionWithPattern; each search makes its own matcher for the changing search state,
 * so calls on several threads can share the pattern. enumerateMatchesInString is the loop behind
 * the listing, counting and first-match methods. Replacement has a loop of its own, which must
 * keep the same range and anchoring rules.
 */
#include "platform/foundation/NSRegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/Text.h"

struct NSRegularExpression::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {
// The platform's bits and ICU's have different values (case-insensitive is 1 here and 2 in ICU),
// so they are mapped one by one. Bits not listed are ignored.
uint32_t icuFlags(NSRegularExpressionOptions o) {
    uint32_t f = 0;
    if (o & NSRegularExpressionCaseInsensitive) f |= UREGEX_CASE_INSENSITIVE;
    if (o & NSRegularExpressionAllowCommentsAndWhitespace) f |= UREGEX_COMMENTS;
    if (o & NSRegularExpressionIgnoreMetacharacters) f |= UREGEX_LITERAL;
    if (o & NSRegularExpressionDotMatchesLineSeparators) f |= UREGEX_DOTALL;
    if (o & NSRegularExpressionAnchorsMatchLines) f |= UREGEX_MULTILINE;
    if (o & NSRegularExpressionUseUnixLineSeparators) f |= UREGEX_UNIX_LINES;
    if (o & NSRegularExpressionUseUnicodeWordBoundaries) f |= UREGEX_UWORD;
    return f;
}

// Malformed UTF-8 becomes U+FFFD, so text that goes through here and back through utf8() may
// differ from its input bytes.
icu::UnicodeString unicode(const std::string& s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string utf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// The range clamped to a text of `length` units.
std::pair<int32_t, int32_t> clamp(NSRange range, int32_t length) {
    auto start = static_cast<int32_t>(std::min<uint64_t>(range.location, static_cast<uint64_t>(length)));
    // The length is cut before the addition so that a huge one cannot wrap around. For {2,
    // UINT64_MAX} on 5 units the sum is 2 + 5 = 7, cut to 5, giving 2 to 5; uncut, it would wrap
    // to 1 and the range would come out empty.
    auto end = static_cast<int32_t>(
        std::min<uint64_t>(range.location + std::min<uint64_t>(range.length, length), static_cast<uint64_t>(length)));
    return {start, std::max(start, end)};
}

NSRange nsRange(int32_t start, int32_t end) {
    // ICU gives -1 for a group that took no part: matching "a|(b)" against "a" leaves group 1 as
    // {NSNotFound, 0}.
    if (start < 0) return {NSNotFound, 0};
    return {static_cast<uint64_t>(start), static_cast<uint64_t>(end - start)};
}
}  // namespace

NSRegularExpression::NSRegularExpression(std::string pattern, NSRegularExpressionOptions options,
                                         std::unique_ptr<Impl> impl)
    : pattern_(std::move(pattern)), options_(options), impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
NSRegularExpression::~NSRegularExpression() = default;

std::shared_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(
    const std::string& pattern, NSRegularExpressionOptions options, NSError* error) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    auto impl = std::make_unique<Impl>();
    impl->pattern.reset(icu::RegexPattern::compile(unicode(pattern), icuFlags(options), parseError, status));
    // On failure the error's userInfo holds the pattern under "NSInvalidValue" and the name of
    // ICU's status under "reason".
    if (U_FAILURE(status) || !impl->pattern) {
        if (error)
            *error = NSError(NSCocoaErrorDomain, NSFormattingError,
                             "The value \xE2\x80\x9C" + pattern + "\xE2\x80\x9D is invalid.",
                             nlohmann::json{{"NSInvalidValue", pattern}, {"reason", u_errorName(status)}});
        return nullptr;
    }
    return std::make_shared<NSRegularExpression>(pattern, options, std::move(impl));
}

// ICU reports the group count on a matcher, so one is made without any text. The whole match is
// not counted: "(a)(b)" gives 2.
uint64_t NSRegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(status));
    return U_SUCCESS(status) && m ? static_cast<uint64_t>(m->groupCount()) : 0;
}

void NSRegularExpression::enumerateMatchesInString(
    const std::string& string, NSMatchingOptions options, NSRange range,
    const std::function<void(const NSTextCheckingResult& result, bool* stop)>& block) const {
    // The matcher refers to this string without copying it, so the string must outlive the
    // matcher.
    icu::UnicodeString text = unicode(string);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(text, status));
    if (U_FAILURE(status) || !m) return;
    auto [start, end] = clamp(range, text.length());
    // Setting the region resets the matcher, so the first find() starts at the range's start. A
    // range that begins past the end of the text becomes an empty region there, where a pattern
    // can still match emptily.
    m->region(start, end, status);
    m->useTransparentBounds((options & NSMatchingWithTransparentBounds) != 0);
    m->useAnchoringBounds((options & NSMatchingWithoutAnchoringBounds) == 0);
    int32_t expected = start;
    const int32_t groups = m->groupCount();
    bool stop = false;
    // ICU's find() moves one character on after an empty match, as the platform's enumeration did.
    while (!stop && m->find(status) && U_SUCCESS(status)) {
        NSTextCheckingResult r;
        // Anchored matches must follow one another without a gap from the range's start. For "ab"
        // in "ababxab" the matches at 0 and 2 are reported; the next is found at 5 while 4 was
        // expected, so the loop ends.
        if ((options & NSMatchingAnchored) && m->start(status) != expected) break;
        expected = m->end(status);
        // Group 0 is the whole match, hence the loop up to and including the group count.
        for (int32_t g = 0; g <= groups; ++g) r.ranges.push_back(nsRange(m->start(g, status), m->end(g, status)));
        block(r, &stop);
    }
}

std::vector<NSTextCheckingResult> NSRegularExpression::matchesInString(const std::string& string,
                                                                       NSMatchingOptions options, NSRange range) const {
    std::vector<NSTextCheckingResult> out;
    enumerateMatchesInString(string, options, range, [&](const NSTextCheckingResult& r, bool*) { out.push_back(r); });
    return out;
}

std::vector<NSTextCheckingResult> NSRegularExpression::matchesInString(const std::string& string) const {
    // The range must count UTF-16 units, not bytes: "é" is two bytes in UTF-8 but one unit.
    return matchesInString(string, 0, NSMakeRange(0, yv::Text::utf16Length(string)));
}

uint64_t NSRegularExpression::numberOfMatchesInString(const std::string& string, NSMatchingOptions options,
                                                      NSRange range) const {
    uint64_t n = 0;
    enumerateMatchesInString(string, options, range, [&](const NSTextCheckingResult&, bool*) { ++n; });
    return n;
}

std::optional<NSTextCheckingResult> NSRegularExpression::firstMatchInString(const std::string& string,
                                                                            NSMatchingOptions options,
                                                                            NSRange range) const {
    std::optional<NSTextCheckingResult> first;
    // Setting stop ends the loop before another find(), so the rest of the text is not searched.
    enumerateMatchesInString(string, options, range, [&](const NSTextCheckingResult& r, bool* stop) {
        first = r;
        *stop = true;
    });
    return first;
}

NSRange NSRegularExpression::rangeOfFirstMatchInString(const std::string& string, NSMatchingOptions options,
                                                       NSRange range) const {
    auto r = firstMatchInString(string, options, range);
    // An empty match is still a match: it gives a real location with length 0, unlike NSNotFound.
    return r ? r->range() : NSRange{NSNotFound, 0};
}

std::string NSRegularExpression::stringByReplacingMatchesInString(const std::string& string, NSMatchingOptions options,
                                                                  NSRange range, const std::string& templ) const {
    icu::UnicodeString text = unicode(string);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(text, status));
    if (U_FAILURE(status) || !m) return string;
    auto [start, end] = clamp(range, text.length());
    m->region(start, end, status);
    m->useTransparentBounds((options & NSMatchingWithTransparentBounds) != 0);
    m->useAnchoringBounds((options & NSMatchingWithoutAnchoringBounds) == 0);
    icu::UnicodeString replacement = unicode(templ), out;
    int32_t expected = start;
    while (m->find(status) && U_SUCCESS(status)) {
        if ((options & NSMatchingAnchored) && m->start(status) != expected) break;
        expected = m->end(status);
        // Also copies the text between the previous match and this one, starting from the
        // beginning of the whole text, so what lies before the range is kept.
        m->appendReplacement(out, replacement, status);
        // A template naming a group the pattern lacks fails here, and the caller gets the input
        // back unchanged rather than half replaced.
        if (U_FAILURE(status)) return string;
    }
    // Adds everything after the last replacement, including text beyond the range. With "-" for
    // "ab", an anchored replacement turns "ababxab" into "--xab".
    m->appendTail(out);
    return utf8(out);
}

std::string NSRegularExpression::escapedPatternForString(const std::string& string) {
    static const std::string special = "\\*?+[(){}^$|./";
    std::string out;
    // Going byte by byte is enough for UTF-8, since the special characters are ASCII and no byte
    // of a longer sequence is.
    for (char c : string) {
        if (special.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string NSRegularExpression::escapedTemplateForString(const std::string& string) {
    std::string out;
    for (char c : string) {
        // Only these two characters have a meaning in a template: "$5" becomes "\$5" and is
        // inserted as written.
        if (c == '\\' || c == '$') out += '\\';
        out += c;
    }
    return out;
}

std::string NSRegularExpression::substringWithRange(const std::string& string, NSRange range) {
    // Lets callers pass the range of a group that took no part in the match without testing it
    // first.
    if (range.location == NSNotFound) return {};
    return yv::Text::utf16Substring(string, range.location, range.length);
}
