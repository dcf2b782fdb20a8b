#pragma once
// Regular expressions on ICU, with the platform's options and match results. Texts are UTF-8;
// ranges count UTF-16 units, as the platform did (see NSRange.h). Patterns are ICU's syntax:
// `\w` matches Unicode word characters, `\Z` the end of the text (before a final line end),
// `(?i)` and the other inline flags work as well as the options below.
//
// An expression is immutable once made and may be used from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSRange.h"

using NSRegularExpressionOptions = uint32_t;
inline constexpr NSRegularExpressionOptions NSRegularExpressionCaseInsensitive = 1 << 0;
inline constexpr NSRegularExpressionOptions NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1;
inline constexpr NSRegularExpressionOptions NSRegularExpressionIgnoreMetacharacters = 1 << 2;
inline constexpr NSRegularExpressionOptions NSRegularExpressionDotMatchesLineSeparators = 1 << 3;
inline constexpr NSRegularExpressionOptions NSRegularExpressionAnchorsMatchLines = 1 << 4;
inline constexpr NSRegularExpressionOptions NSRegularExpressionUseUnixLineSeparators = 1 << 5;
inline constexpr NSRegularExpressionOptions NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6;

using NSMatchingOptions = uint32_t;
inline constexpr NSMatchingOptions NSMatchingAnchored = 1 << 2;                // matches only at the range's start
inline constexpr NSMatchingOptions NSMatchingWithTransparentBounds = 1 << 3;   // look-around sees past the range
inline constexpr NSMatchingOptions NSMatchingWithoutAnchoringBounds = 1 << 4;  // ^ and $ ignore the range's edges

// The error domain and code of a pattern that does not compile.
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr int64_t NSFormattingError = 2048;

// One match: the whole match (range at index 0) and each capture group; a group that took part
// in no match has the range {NSNotFound, 0}.
struct NSTextCheckingResult {
    std::vector<NSRange> ranges;

    NSRange range() const { return rangeAtIndex(0); }
    uint64_t numberOfRanges() const { return ranges.size(); }
    NSRange rangeAtIndex(uint64_t index) const {
        return index < ranges.size() ? ranges[index] : NSRange{NSNotFound, 0};
    }
};

class NSRegularExpression {
public:
    // Null when the pattern does not compile; `error` (when given) then holds
    // NSCocoaErrorDomain / NSFormattingError with ICU's reason in userInfo["NSInvalidValue"].
    static std::shared_ptr<NSRegularExpression> regularExpressionWithPattern(const std::string& pattern,
                                                                             NSRegularExpressionOptions options,
                                                                             NSError* error = nullptr);
    ~NSRegularExpression();

    const std::string& pattern() const { return pattern_; }
    NSRegularExpressionOptions options() const { return options_; }
    uint64_t numberOfCaptureGroups() const;

    // Every match in `range` of `string` (UTF-16 units; clamped to the text), in order. An empty
    // match is reported once and the search goes on one character later, so "(.*?)(<[^>]+>|\Z)"
    // splits a text into runs each ending in a tag or at the end.
    std::vector<NSTextCheckingResult> matchesInString(const std::string& string, NSMatchingOptions options,
                                                      NSRange range) const;
    // The same over the whole text.
    std::vector<NSTextCheckingResult> matchesInString(const std::string& string) const;
    uint64_t numberOfMatchesInString(const std::string& string, NSMatchingOptions options, NSRange range) const;
    std::optional<NSTextCheckingResult> firstMatchInString(const std::string& string, NSMatchingOptions options,
                                                           NSRange range) const;
    // {NSNotFound, 0} when there is no match.
    NSRange rangeOfFirstMatchInString(const std::string& string, NSMatchingOptions options, NSRange range) const;
    // Calls `block` for each match until it sets *stop.
    void enumerateMatchesInString(
        const std::string& string, NSMatchingOptions options, NSRange range,
        const std::function<void(const NSTextCheckingResult& result, bool* stop)>& block) const;
    // Each match in the range replaced by the template ("$1" inserts group 1, "\$" a dollar sign).
    std::string stringByReplacingMatchesInString(const std::string& string, NSMatchingOptions options, NSRange range,
                                                 const std::string& templ) const;

    // The text matched literally as a pattern / inserted literally as a template.
    static std::string escapedPatternForString(const std::string& string);
    static std::string escapedTemplateForString(const std::string& string);

    // The part of a UTF-8 text that a range (UTF-16 units) covers; empty for {NSNotFound, 0}.
    static std::string substringWithRange(const std::string& string, NSRange range);

    struct Impl;
    NSRegularExpression(std::string pattern, NSRegularExpressionOptions options, std::unique_ptr<Impl> impl);

private:
    std::string pattern_;
    NSRegularExpressionOptions options_;
    std::unique_ptr<Impl> impl_;
};
