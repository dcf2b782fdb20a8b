/*
 * Runs small patterns over UTF-8 texts and pins the matches, ranges, replacements and errors that
 * come back. The first two tests compare whole lists of captured groups through one helper, while
 * the others call the expression directly. Ranges count UTF-16 units although the texts are byte
 * strings, so a location can't index the std::string itself and substringWithRange has to do the
 * cutting.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSRegularExpression.h"

namespace {
// The texts of every match's groups, "|" between groups, one entry per match.
std::vector<std::string> groupsOf(const std::string& pattern, NSRegularExpressionOptions options,
                                  const std::string& text) {
    auto re = NSRegularExpression::regularExpressionWithPattern(pattern, options);
    EXPECT_NE(re, nullptr) << pattern;
    std::vector<std::string> out;
    // A refused pattern returns the same empty list as a text without matches, so only the failed
    // expectation above tells the two apart.
    if (!re) return out;
    for (const auto& m : re->matchesInString(text)) {
        std::string s;
        // Range 0 is the whole match and is left out, so a pattern without groups would give one
        // empty string per match.
        for (uint64_t g = 1; g < m.numberOfRanges(); ++g) {
            if (g > 1) s += "|";
            // A group that took no part has no range to cut, so it is tested first and marked,
            // which keeps it distinct from a group that matched the empty string.
            s += m.rangeAtIndex(g).location == NSNotFound
                     ? "<none>"
                     : NSRegularExpression::substringWithRange(text, m.rangeAtIndex(g));
        }
        out.push_back(s);
    }
    return out;
}

constexpr auto kMarkupOptions = NSRegularExpressionCaseInsensitive | NSRegularExpressionDotMatchesLineSeparators;
}  // namespace

TEST(RegularExpression, MarkupSplitsIntoTextAndTagChunks) {
    // The markup parser's chunking: every chunk is text followed by a tag or by the end.
    const std::string markup = "标题<font color=\"ff0000\">红字\n第二行<img src=\"a.png\" width=\"10\">尾";
    // The lazy first group stops at the nearest tag, and it can cross the line end before the
    // second tag only because the dot matches line ends. The third match ends at the end of the
    // text with an empty second group. The search then matches once more at that same place with
    // both groups empty, which gives the final "|".
    EXPECT_EQ(groupsOf("(.*?)(<[^>]+>|\\Z)", kMarkupOptions, markup),
              (std::vector<std::string>{"标题|<font color=\"ff0000\">", "红字\n第二行|<img src=\"a.png\" width=\"10\">",
                                        "尾|", "|"}));
}

TEST(RegularExpression, OptionsAndPatternFeatures) {
    struct Case {
        const char* name;
        const char* pattern;
        NSRegularExpressionOptions options;
        const char* text;
        std::vector<std::string> groups;
    };
    // An empty group list means that the pattern compiles but matches nowhere. In the number sign
    // case the quote must be followed directly by a word character, and "#" is none, so the match
    // fails instead of starting after it.
    const Case cases[] = {
        {"case-insensitive tag", "<(font)", NSRegularExpressionCaseInsensitive, "<FONT face=\"x\">", {"FONT"}},
        {"case matters without the option", "<(font)", 0, "<FONT face=\"x\">", {}},
        {"dot stops at a line end", "a(.)b", 0, "a\nb", {}},
        {"dot-all crosses line ends", "a(.)b", NSRegularExpressionDotMatchesLineSeparators, "a\nb", {"\n"}},
        {"\\w takes CJK and digits", "color=\"(\\w+)\"", 0, "color=\"红色12\"", {"红色12"}},
        {"\\w stops at the number sign", "color=\"(\\w+)\"", 0, "color=\"#ff0000\"", {}},
        {"\\Z before a final line end", "(x)\\Z", 0, "ax\n", {"x"}},
        {"\\Z not before an inner line end", "(x)\\Z", 0, "x\ny", {}},
        {"stroke colour",
         "strokeColor=\"(\\w+)\"",
         kMarkupOptions,
         "font strokeColor=\"red\" color=\"00ff00\"",
         {"red"}},
        {"face up to the quote",
         "face=\"([^\"]+)\"",
         kMarkupOptions,
         "font face=\"Helvetica Neue\" size=\"16\"",
         {"Helvetica Neue"}},
        {"group that took no part", "(a)|(b)", 0, "b", {"<none>|b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(groupsOf(c.pattern, c.options, c.text), c.groups) << c.name;
}

TEST(RegularExpression, RangesCountUTF16Units) {
    auto re = NSRegularExpression::regularExpressionWithPattern("a", 0);
    ASSERT_NE(re, nullptr);
    // The literal is split because a hex escape takes as many hex digits as follow it, and the "a"
    // would be read as part of the last one. In UTF-16 units the pair takes 0 and 1, the first "a"
    // 2, the Chinese character 3 and the last "a" 4.
    const std::string text =
        "\xF0\x9F\x98\x80"
        "a红a";  // a surrogate pair, "a", one BMP character, "a"
    auto matches = re->matchesInString(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range(), NSMakeRange(2, 1));
    EXPECT_EQ(matches[1].range(), NSMakeRange(4, 1));
    // A search range limits the matches; anchors meet the range's edges.
    EXPECT_EQ(re->numberOfMatchesInString(text, 0, NSMakeRange(3, 2)), 1u);
    auto start = NSRegularExpression::regularExpressionWithPattern("^a", 0);
    EXPECT_EQ(start->rangeOfFirstMatchInString(text, 0, NSMakeRange(4, 1)), NSMakeRange(4, 1));
    // Without anchoring bounds "^" holds only at the real start of the text, so the same range
    // that matched above now finds nothing.
    EXPECT_EQ(start->rangeOfFirstMatchInString(text, NSMatchingWithoutAnchoringBounds, NSMakeRange(4, 1)),
              (NSRange{NSNotFound, 0}));
    // A range beyond the text is clamped.
    EXPECT_EQ(re->numberOfMatchesInString(text, 0, NSMakeRange(0, 100)), 2u);
}

TEST(RegularExpression, ReplacingWithTemplates) {
    auto re = NSRegularExpression::regularExpressionWithPattern("(\\w+)@(\\w+)", 0);
    ASSERT_NE(re, nullptr);
    const std::string text = "ann@host, 王@主机";
    // The text is only 14 units long, so the length of 100 relies on clamping to reach its end.
    EXPECT_EQ(re->stringByReplacingMatchesInString(text, 0, NSMakeRange(0, 100), "$2:$1"), "host:ann, 主机:王");
    // Only inside the range; the rest is kept.
    EXPECT_EQ(re->stringByReplacingMatchesInString(text, 0, NSMakeRange(0, 8), "[$0]"), "[ann@host], 王@主机");
    // Escaping keeps "$1" from being read as a group reference, so each match becomes those two
    // characters.
    EXPECT_EQ(re->stringByReplacingMatchesInString(text, 0, NSMakeRange(0, 100),
                                                   NSRegularExpression::escapedTemplateForString("$1")),
              "$1, $1");
    auto literal =
        NSRegularExpression::regularExpressionWithPattern(NSRegularExpression::escapedPatternForString("a.b(c)"), 0);
    // Unescaped, the parentheses would form a group and the pattern would need "bc" side by side,
    // which this text lacks. The escaped dot matches only a dot, so "axb(c)" isn't counted.
    EXPECT_EQ(literal->numberOfMatchesInString("xa.b(c)y axb(c)", 0, NSMakeRange(0, 100)), 1u);
}

TEST(RegularExpression, EnumerationStopsWhenAsked) {
    auto re = NSRegularExpression::regularExpressionWithPattern("\\d", 0);
    int seen = 0;
    re->enumerateMatchesInString("1 2 3 4", 0, NSMakeRange(0, 7), [&](const NSTextCheckingResult&, bool* stop) {
        // Setting the flag at the second of four digits leaves the count at 2; an enumeration that
        // ignored it would reach 4.
        if (++seen == 2) *stop = true;
    });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(re->numberOfCaptureGroups(), 0u);
}

TEST(RegularExpression, BadPatternIsRefusedWithAnError) {
    NSError error;
    EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("(unclosed", 0, &error), nullptr);
    EXPECT_EQ(error.domain, NSCocoaErrorDomain);
    EXPECT_EQ(error.code, NSFormattingError);
    EXPECT_EQ(error.userInfo["NSInvalidValue"], "(unclosed");
    // The error argument may be left out, and a bad pattern still comes back as null.
    EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("[a-", 0), nullptr);
}
