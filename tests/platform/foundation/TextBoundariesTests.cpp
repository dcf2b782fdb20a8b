// Where the caret stops: characters as a reader sees them and words by ICU's rules, Chinese by
// its dictionary, in UTF-16 units.
#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/foundation/TextBoundaries.h"

namespace {
namespace tb = yv::TextBoundaries;

std::u16string u(const char* utf8) { return yv::Text::toUTF16(utf8); }

TEST(TextBoundaries, CharactersKeepPairsAndMarksTogether) {
    // "a", an emoji (a surrogate pair), "e" with a combining accent, "中".
    const std::u16string text =
        u("a\xF0\x9F\x98\x80"
          "e\xCC\x81\xE4\xB8\xAD");
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(tb::nextCharacter(text, 0), 1u);
    EXPECT_EQ(tb::nextCharacter(text, 1), 3u);
    EXPECT_EQ(tb::nextCharacter(text, 3), 5u);
    EXPECT_EQ(tb::nextCharacter(text, 5), 6u);
    EXPECT_EQ(tb::nextCharacter(text, 6), 6u);
    EXPECT_EQ(tb::nextCharacter(text, 99), 6u);
    EXPECT_EQ(tb::previousCharacter(text, 6), 5u);
    EXPECT_EQ(tb::previousCharacter(text, 5), 3u);
    EXPECT_EQ(tb::previousCharacter(text, 3), 1u);
    EXPECT_EQ(tb::previousCharacter(text, 1), 0u);
    EXPECT_EQ(tb::previousCharacter(text, 0), 0u);
    EXPECT_EQ(tb::nextCharacter(u(""), 0), 0u);
}

TEST(TextBoundaries, WordsOfChineseAndLatinText) {
    const std::u16string zh = u("我想吃苹果。");
    // A double tap on "苹" or "果" takes the word; on the full stop the mark alone.
    EXPECT_EQ(tb::wordAt(zh, 3), (NSRange{3, 2}));
    EXPECT_EQ(tb::wordAt(zh, 4), (NSRange{3, 2}));
    EXPECT_EQ(tb::wordAt(zh, 5), (NSRange{5, 1}));
    // At the end the piece before the caret.
    EXPECT_EQ(tb::wordAt(zh, 6), (NSRange{5, 1}));

    const std::u16string en = u("hello, big world\nnext");
    EXPECT_EQ(tb::wordAt(en, 2), (NSRange{0, 5}));
    EXPECT_EQ(tb::wordAt(en, 7), (NSRange{7, 3}));
    EXPECT_EQ(tb::wordAt(en, 6), (NSRange{6, 1}));    // the blank
    EXPECT_EQ(tb::wordAt(en, 16), (NSRange{11, 5}));  // before the line break: "world"
    EXPECT_EQ(tb::wordAt(u(""), 0), (NSRange{0, 0}));

    // Ctrl+Right goes to the end of the next word, over blanks and marks; Ctrl+Left to the start
    // of the word before.
    EXPECT_EQ(tb::nextWordEnd(en, 0), 5u);
    EXPECT_EQ(tb::nextWordEnd(en, 5), 10u);
    EXPECT_EQ(tb::nextWordEnd(en, 8), 10u);
    EXPECT_EQ(tb::nextWordEnd(en, 16), 21u);
    EXPECT_EQ(tb::nextWordEnd(en, 21), 21u);
    EXPECT_EQ(tb::previousWordStart(en, 21), 17u);
    EXPECT_EQ(tb::previousWordStart(en, 17), 11u);
    EXPECT_EQ(tb::previousWordStart(en, 9), 7u);
    EXPECT_EQ(tb::previousWordStart(en, 7), 0u);
    EXPECT_EQ(tb::previousWordStart(en, 0), 0u);
    EXPECT_EQ(tb::nextWordEnd(zh, 2), 3u);
    EXPECT_EQ(tb::nextWordEnd(zh, 3), 5u);
    EXPECT_EQ(tb::nextWordEnd(zh, 5), 6u);
    EXPECT_EQ(tb::previousWordStart(zh, 6), 3u);
}
}  // namespace
