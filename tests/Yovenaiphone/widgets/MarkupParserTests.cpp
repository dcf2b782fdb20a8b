// The markup parser: styles from font tags (colour, outline, face, size) that last until the next
// one, pictures reserved by img tags, tags that count for nothing, and malformed markup shown as
// text without a crash.
#include <gtest/gtest.h>

#include <random>

#include "Yovenaiphone/widgets/MarkupParser.h"
#include "platform/graphics/UIFont.h"

namespace {
// One run as "text|font size|colour hex|stroke width|stroke colour hex".
std::string hex(const UIColorRef& c) {
    // Picture runs carry no colours, so a null reference needs a printable form of its own.
    if (!c) return "none";
    char buf[16];
    // Maps a channel from 0 to 1 onto 0 to 255, rounding to nearest: 0.5 gives 127.5 + 0.5 = 128,
    // printed as 80. Channels in that range need six digits and the terminator, which fit the
    // buffer.
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", static_cast<int>(c->red * 255 + 0.5),
                  static_cast<int>(c->green * 255 + 0.5), static_cast<int>(c->blue * 255 + 0.5));
    return buf;
}

// Prints the string run by run, so an expected value fixes where the style changes as well as what
// it is. Sizes are cut to whole numbers, so fractions do not show.
std::string describe(const NSAttributedString& s) {
    std::string out;
    for (const auto& run : s.runs()) {
        const auto& a = run.attributes;
        out += "[" + s.attributedSubstringFromRange(run.range).string() + "|";
        out += (a.font ? a.font->fontName() + " " + std::to_string(static_cast<int>(a.font->pointSize())) : "-") + "|";
        out += hex(a.foregroundColor) + "|";
        // An absent stroke width prints as 0, the same as an explicit zero; the colour beside it
        // tells them apart when it is absent too.
        out += std::to_string(static_cast<int>(a.strokeWidth.value_or(0))) + " " + hex(a.strokeColor);
        // Added for pictures alone, as width x ascent + descent, the space that the run reserves
        // in the line.
        if (a.runDelegate)
            out += "|box " + std::to_string(static_cast<int>(a.runDelegate->width())) + "x" +
                   std::to_string(static_cast<int>(a.runDelegate->ascent())) + "+" +
                   std::to_string(static_cast<int>(a.runDelegate->descent()));
        out += "]";
    }
    return out;
}
}  // namespace

TEST(MarkupParser, FontTagsStyleAllLaterText) {
    // Each row pairs markup with its expected runs. For a<font strokeColor="red">b the letter a
    // keeps the starting style and b gets stroke width -3; in Apple's text attributes a negative
    // width strokes the outline and fills the glyph as well.
    struct Case {
        const char* name;
        const char* markup;
        const char* runs;
    } cases[] = {
        {"plain", "你好 world", "[你好 world|Arial 16|000000|0 ffffff]"},
        {"every attribute", R"(<font face="Helvetica" size="20" color="ff0000">红色</font>还是红色)",
         "[红色还是红色|Helvetica 20|ff0000|0 ffffff]"},
        {"a later match wins", R"(<font color="ff0000" color="0000ff">x)", "[x|Arial 16|0000ff|0 ffffff]"},
        {"outline by colour name", R"(a<font strokeColor="red">b)",
         "[a|Arial 16|000000|0 ffffff][b|Arial 16|000000|-3 ff0000]"},
        {"none keeps the outline colour", R"(<font strokeColor="blue">a<font strokeColor="none">b)",
         "[a|Arial 16|000000|-3 0000ff][b|Arial 16|000000|0 0000ff]"},
        {"an unknown colour name keeps the colour", R"(<font strokeColor="sky">a)", "[a|Arial 16|000000|-3 ffffff]"},
        {"a number sign hides the colour", R"(<font color="#00ff00">a)", "[a|Arial 16|000000|0 ffffff]"},
        {"closing tags change nothing", R"(<font size="30">a</font><font>b</b>c)", "[abc|Arial 30|000000|0 ffffff]"},
        {"tag names are case sensitive", R"(<FONT color="ff0000">a<Font color="ff0000">b)",
         "[ab|Arial 16|000000|0 ffffff]"},
        {"attribute names too", R"(<font COLOR="ff0000" Size="30">a)", "[a|Arial 16|000000|0 ffffff]"},
        {"a size that is no number", R"(<font size="big">a)", "[a|Arial 0|000000|0 ffffff]"},
        {"line breaks", "a\n<font\ncolor=\"00ff00\">b\nc",
         "[a\n|Arial 16|000000|0 ffffff][b\nc|Arial 16|00ff00|0 ffffff]"},
    };
    for (const auto& c : cases) {
        // The style persists inside a parser, so each row needs a new one to start from Arial 16
        // in black.
        MarkupParser parser;
        EXPECT_EQ(describe(parser.attrStringFromMarkup(c.markup)), c.runs) << c.name;
        EXPECT_TRUE(parser.images.empty()) << c.name;
    }
}

TEST(MarkupParser, ALooseOpeningBracketHidesTextUpToTheNextClosingOne) {
    // A tag reaches from an opening bracket to the next closing one, whatever lies between. In a <
    // b <font color="ff0000">c the first bracket swallows the font tag, leaving "a c" and the
    // colour black.
    struct Case {
        const char* name;
        const char* markup;
        const char* text;
        const char* color;
    } cases[] = {
        {"comparison", "1 < 2 and 3 > 2", "1  2", "000000"},
        {"swallows a font tag", R"(a < b <font color="ff0000">c)", "a c", "000000"},
        {"runs to the end", "tail < no close", "tail ", "000000"},
        {"a tag left open at the end applies", R"(x<font color="ff0000")", "x", "ff0000"},
        {"empty brackets open a tag to the end", "<>a", "", "000000"},
        {"only brackets", "<<<>>>", ">>", "000000"},
    };
    for (const auto& c : cases) {
        MarkupParser parser;
        auto s = parser.attrStringFromMarkup(c.markup);
        EXPECT_EQ(s.string(), c.text) << c.name;
        // Asks the parser itself, because a tag left open at the end has no text after it that
        // could carry the new colour.
        EXPECT_EQ(hex(parser.color), c.color) << c.name;
    }
}

TEST(MarkupParser, PictureTagsReserveTheirSizeAndAreRecorded) {
    MarkupParser parser;
    auto s = parser.attrStringFromMarkup(
        R"(图<img src="a.png" width="40" height="30">文😀<img src="http://127.0.0.1/p.png" height="12" width="20.7"><img>)");
    // Each picture stands in the text as a single space, so the string ends in two of them, one
    // for each of the last two tags.
    EXPECT_EQ(s.string(), "图 文😀  ");
    ASSERT_EQ(parser.images.size(), 3u);
    // The one character before it takes position 0, so the picture sits at 1.
    EXPECT_EQ(parser.images[0], (yv::MarkupImage{40, 30, "a.png", 1}));
    // UTF-16 locations: the emoji is two units.
    EXPECT_EQ(parser.images[1], (yv::MarkupImage{20, 12, "http://127.0.0.1/p.png", 5}));
    // An img tag without attributes is still recorded, with zero size and no source, and still
    // takes its place in the text.
    EXPECT_EQ(parser.images[2], (yv::MarkupImage{0, 0, "", 6}));
    // Picture runs have no font or colours, and their whole height lies above the baseline with a
    // descent of 0.
    EXPECT_EQ(describe(s),
              "[图|Arial 16|000000|0 ffffff][ |-|none|0 none|box 40x30+0][文😀|Arial 16|000000|0 ffffff]"
              "[ |-|none|0 none|box 20x12+0][ |-|none|0 none|box 0x0+0]");

    // The style and the records outlive a call; locations count in each result.
    auto second = parser.attrStringFromMarkup(R"(<font size="24">再<img src="b.png" width="5" height="6">)");
    auto third = parser.attrStringFromMarkup("接着");
    // Three from the first call and one from the second: records are added and never cleared
    // between calls, so whoever reuses a parser sees the earlier pictures as well.
    ASSERT_EQ(parser.images.size(), 4u);
    // The location is 1, not continued from the first string, because it counts within the result
    // of its own call.
    EXPECT_EQ(parser.images[3], (yv::MarkupImage{5, 6, "b.png", 1}));
    EXPECT_EQ(describe(third), "[接着|Arial 24|000000|0 ffffff]");
}

TEST(MarkupParser, ArbitraryMarkupNeverCrashes) {
    // Fragments of tags, attributes with odd numbers and multi-byte characters, which join at
    // random into unclosed quotes, nested brackets and half tags.
    const std::vector<std::string> pieces = {
        "<",  ">", "font", "img",       " color=\"", "ff00ff", "\"",  " size=\"",       "1e9",  "-5", " src=\"",
        "中", "😀", "\n",   " width=\"", "x",         "</",     "\\Z", "strokeColor=\"", "none", "red"};
    // The fixed seed makes the run repeatable: the standard defines this generator's sequence, and
    // taking remainders avoids the library's own distributions, which may differ.
    std::mt19937 random(20161214);
    // One parser serves all rounds, so the styles left by one string also meet the next.
    MarkupParser parser;
    for (int i = 0; i < 400; ++i) {
        std::string markup;
        // From 0 to 23 pieces, so empty markup is possible too.
        const int n = static_cast<int>(random() % 24);
        for (int k = 0; k < n; ++k) markup += pieces[random() % pieces.size()];
        auto s = parser.attrStringFromMarkup(markup);
        for (const auto& picture : parser.images) EXPECT_GE(picture.location, 0);
        // Holds because UTF-16 units never outnumber the UTF-8 bytes of the same text (an emoji is
        // two units but four bytes), and a tag is longer than the one space it may leave.
        EXPECT_LE(s.length(), markup.size());
    }
    // Bytes that are not UTF-8 come out as text as well.
    auto broken = parser.attrStringFromMarkup(std::string("a\xff<font>\xc3"));
    // The byte ff never occurs in UTF-8, and c3 opens a two-byte sequence that the string cuts
    // short.
    EXPECT_GE(broken.length(), 1u);
}
