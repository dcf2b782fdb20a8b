#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/graphics/NSAttributedString.h"

namespace {
NSTextAttributes colored(UIColorRef c) {
    NSTextAttributes a;
    a.foregroundColor = std::move(c);
    return a;
}
std::string describe(const NSAttributedString& s) {
    std::string out;
    for (const auto& r : s.runs()) {
        out += "[" + std::to_string(r.range.location) + "+" + std::to_string(r.range.length) + " ";
        out += r.attributes.foregroundColor ? r.attributes.foregroundColor->hexString() : "-";
        out += r.attributes.font ? " " + std::to_string(int(r.attributes.font->pointSize())) : "";
        out += "]";
    }
    return out;
}
}  // namespace

TEST(AttributedString, RunsSplitMergeAndCountUTF16) {
    NSMutableAttributedString s("悠维\xF0\x9F\x98\x80问答", colored(UIColor::blackColor()));
    EXPECT_EQ(s.length(), 6u);  // the emoji is two units
    NSTextAttributes big;
    big.font = UIFont::systemFontOfSize(20);
    s.addAttributes(big, NSMakeRange(1, 3));
    EXPECT_EQ(describe(s), "[0+1 #000000][1+3 #000000 20][4+2 #000000]");
    s.addAttributes(colored(UIColor::redColor()), NSMakeRange(0, 100));  // clamped
    EXPECT_EQ(describe(s), "[0+1 #FF0000][1+3 #FF0000 20][4+2 #FF0000]");
    s.setAttributes(colored(UIColor::redColor()), NSMakeRange(1, 3));  // equal neighbours join
    EXPECT_EQ(describe(s), "[0+6 #FF0000]");

    NSRange effective;
    s.appendString("!", colored(UIColor::blueColor()));
    EXPECT_EQ(s.attributesAtIndex(6, &effective).foregroundColor->hexString(), "#0000FF");
    EXPECT_EQ(effective, NSMakeRange(6, 1));
    EXPECT_EQ(s.attributedSubstringFromRange(NSMakeRange(2, 2)).string(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(s.byteOffset(4), 10u);
    EXPECT_EQ(s.utf16Index(10), 4u);

    s.replaceCharactersInRange(NSMakeRange(0, 2), "你");
    EXPECT_EQ(s.string(), "你\xF0\x9F\x98\x80问答!");
    EXPECT_EQ(describe(s), "[0+5 #FF0000][5+1 #0000FF]");
}

TEST(AttributedString, MalformedTextIsKeptAsReplacementCharacters) {
    // Cut or stray sequences (outside text) are one U+FFFD each, counted and indexed alike, and
    // texts joined count as the sum of their parts.
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text, kept;
    };
    const Case cases[] = {
        {std::string("\xE7\xBA") + "a", kReplacement + "a"},  // a three-byte character cut after two
        {std::string("\xF7") + "iff", kReplacement + "iff"},  // no lead byte of any character
        {std::string("\xF0\x9F\x98") + "b\xF0\x9F\x98\x80", kReplacement + "b\xF0\x9F\x98\x80"},
        {std::string("\xBA\xBA") + "问", kReplacement + kReplacement + "问"},  // continuation bytes alone
    };
    for (const auto& c : cases) {
        const NSAttributedString s(c.text);
        EXPECT_EQ(s.string(), c.kept);
        EXPECT_EQ(s.length(), yv::Text::utf16Length(c.text));
    }
    // "红" cut after two bytes, then its last byte: two replacement characters, not one "红".
    NSMutableAttributedString joined("\xE7\xBA");
    joined.appendString("\xA2 ");
    EXPECT_EQ(joined.length(), 3u);
    EXPECT_EQ(joined.string(), kReplacement + kReplacement + " ");
    for (uint64_t i = 0; i <= joined.length(); ++i)
        EXPECT_EQ(joined.byteOffset(i), yv::Text::utf16IndexToByteOffset(joined.string(), i)) << i;
    EXPECT_EQ(joined.string()[joined.byteOffset(2)], ' ');
}

TEST(AttributedString, RunDelegatesKeepWhatTheyCapture) {
    auto size = std::make_shared<std::pair<double, double>>(40, 30);
    auto d = CTRunDelegate::create([size] { return size->second; }, [] { return 0.0; }, [size] { return size->first; });
    std::weak_ptr<std::pair<double, double>> weak = size;
    size.reset();
    EXPECT_FALSE(weak.expired());  // the delegate owns its copy
    EXPECT_EQ(d->width(), 40);
    EXPECT_EQ(d->ascent(), 30);
    d.reset();
    EXPECT_TRUE(weak.expired());  // and lets it go with the run
}
