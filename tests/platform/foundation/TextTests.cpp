#include <gtest/gtest.h>

#include "platform/foundation/Text.h"

// "😀" is one code point outside the BMP: two UTF-16 units, four UTF-8 bytes.
struct LengthCase {
    const char* text;
    size_t units;
};

TEST(Text, UTF16LengthCountsUnits) {
    for (auto c : {LengthCase{"", 0}, LengthCase{"abc", 3}, LengthCase{"中文", 2}, LengthCase{"😀", 2},
                   LengthCase{"a😀中", 4}, LengthCase{"\xff", 1}}) {
        EXPECT_EQ(yv::Text::utf16Length(c.text), c.units) << c.text;
    }
}

struct CutCase {
    const char* text;
    size_t start, length;
    const char* expected;
};

TEST(Text, SubstringNeverSplitsASurrogatePair) {
    for (auto c : {CutCase{"abcdef", 1, 3, "bcd"}, CutCase{"abc", 2, 100, "c"}, CutCase{"abc", 5, 1, ""},
                   CutCase{"中文字", 1, 1, "文"}, CutCase{"a😀b", 0, 2, "a"}, CutCase{"a😀b", 0, 3, "a😀"},
                   CutCase{"a😀b", 2, 2, "b"}, CutCase{"😀😀", 1, 2, ""}, CutCase{"😀😀", 0, 4, "😀😀"}}) {
        EXPECT_EQ(yv::Text::utf16Substring(c.text, c.start, c.length), c.expected)
            << c.text << " " << c.start << "+" << c.length;
    }
    EXPECT_EQ(yv::Text::utf16Prefix("ab😀", 3), "ab");
    EXPECT_EQ(yv::Text::utf16Prefix("ab😀", 4), "ab😀");
}

TEST(Text, IndexConversionRoundTrips) {
    std::string s = "a中😀b";
    EXPECT_EQ(yv::Text::utf16IndexToByteOffset(s, 0), 0u);
    EXPECT_EQ(yv::Text::utf16IndexToByteOffset(s, 1), 1u);
    EXPECT_EQ(yv::Text::utf16IndexToByteOffset(s, 2), 4u);
    EXPECT_EQ(yv::Text::utf16IndexToByteOffset(s, 3), 4u);  // inside the pair: its start
    EXPECT_EQ(yv::Text::utf16IndexToByteOffset(s, 4), 8u);
    EXPECT_EQ(yv::Text::utf16IndexToByteOffset(s, 99), s.size());
    EXPECT_EQ(yv::Text::byteOffsetToUTF16Index(s, 8), 4u);
    EXPECT_EQ(yv::Text::fromUTF16(yv::Text::toUTF16(s)), s);
    EXPECT_EQ(yv::Text::toUTF16(s).size(), 5u);
}

TEST(Text, PercentEscaping) {
    struct Case {
        const char* in;
        const char* leave;
        const char* extra;
        const char* out;
    };
    for (auto c : {Case{"a b", "", "", "a%20b"}, Case{"中", "", "", "%E4%B8%AD"},
                   Case{"!*'();:@&=+$,/?#[]", "", "", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
                   Case{"a/b", "/", "", "a/b"}, Case{"a.b", "", ".", "a%2Eb"}, Case{"-._~", "", "", "-._~"}}) {
        EXPECT_EQ(yv::Text::percentEscape(c.in, c.leave, c.extra), c.out) << c.in;
    }
    EXPECT_EQ(yv::Text::percentUnescape("a%20b%E4%B8%AD%zz%4"), "a b中%zz%4");
}

TEST(Text, AsciiAndValidity) {
    EXPECT_TRUE(yv::Text::canBeConvertedToASCIILossless("plain text 123"));
    EXPECT_FALSE(yv::Text::canBeConvertedToASCIILossless("café"));
    EXPECT_TRUE(yv::Text::isValidUTF8("中文😀"));
    EXPECT_FALSE(yv::Text::isValidUTF8("\xe4\xb8"));
}
