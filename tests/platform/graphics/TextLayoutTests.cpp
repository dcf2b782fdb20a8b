#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace {
yv::TextStyle styleOf(double size, NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping, int lines = 0) {
    yv::TextStyle s;
    s.font = UIFont::systemFontOfSize(size);
    s.lineBreakMode = mode;
    s.numberOfLines = lines;
    return s;
}

const char* kCJK = "悠维是一个问答社区，大家在这里提问、回答，分享知识与经验。每天都有新的问题等你来答！";
const char* kLatin = "The quick brown fox jumps over the lazy dog while the band plays on";

// Texts and constraints whose sizes the two processes compare.
struct Probe {
    const char* text;
    double fontSize;
    NSLineBreakMode mode;
    int lines;
    double width;
};
const Probe kProbes[] = {
    {"悠维", 17, NSLineBreakMode::ByWordWrapping, 0, 0},
    {"悠维是一个问答社区，大家在这里提问、回答，分享知识与经验。每天都有新的问题等你来答！", 15,
     NSLineBreakMode::ByWordWrapping, 0, 200},
    {"The quick brown fox jumps over the lazy dog", 13, NSLineBreakMode::ByWordWrapping, 0, 120},
    {"Mixed 中文 and English 混排 text, 123456789 数字", 16.5, NSLineBreakMode::ByCharWrapping, 0, 97.5},
    {"悠维是一个问答社区，大家在这里提问、回答，分享知识与经验。", 14, NSLineBreakMode::ByTruncatingTail, 2, 150},
    {"Bold? No: a plain line of text", 12, NSLineBreakMode::ByClipping, 1, 60},
};

std::string describeSizes() {
    std::ostringstream out;
    for (const auto& p : kProbes) {
        CGSize exact = yv::TextLayout::boundingSize(p.text, styleOf(p.fontSize, p.mode, p.lines), {p.width, 0});
        CGSize rounded = yv::TextLayout::measure(p.text, styleOf(p.fontSize, p.mode, p.lines), {p.width, 0});
        char line[160];
        std::snprintf(line, sizeof line, "%a %a %g %g\n", exact.width, exact.height, rounded.width, rounded.height);
        out << line;
    }
    return out.str();
}
}  // namespace

// The second process of the test below: when started with YV_MEASURE_OUT it writes its sizes
// there and exits before any test runs; with YV_MEASURE_PREPARED it first sets the fonts up in
// the background, as the application's launch does.
namespace {
const bool kMeasuringChild = [] {
    const char* out = std::getenv("YV_MEASURE_OUT");
    if (!out) return false;
    if (std::getenv("YV_MEASURE_PREPARED")) yv::TextLayout::prepareInBackground();
    std::_Exit(yv::Files::writeAtomically(out, describeSizes()) ? 0 : 1);
}();
}  // namespace

// A real second process, with another locale and a system font configuration without fonts,
// measures the same texts to the same bits, whether its fonts were set up by the first text or
// in the background beforehand.
class TextLayoutInAnotherProcess : public ::testing::TestWithParam<bool> {};

TEST_P(TextLayoutInAnotherProcess, SameSizes) {
    std::string here = describeSizes();
    std::string outPath = testenv::sandbox() + (GetParam() ? "/child-sizes-prepared.txt" : "/child-sizes.txt");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("LANG=", 0) == 0 || v.rfind("LC_ALL=", 0) == 0 || v.rfind("FONTCONFIG_FILE=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("YV_MEASURE_OUT=" + outPath);
    if (GetParam()) env.push_back("YV_MEASURE_PREPARED=1");
    env.push_back("LANG=en_US.UTF-8");
    env.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    // The system's configuration for the child knows no font at all.
    std::string emptyConf = testenv::sandbox() + "/empty-fonts.conf";
    ASSERT_TRUE(yv::Files::writeAtomically(emptyConf, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"));
    env.push_back("FONTCONFIG_FILE=" + emptyConf);
    std::string exe = "/proc/self/exe";
    char* argv[] = {exe.data(), nullptr};

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    auto there = yv::Files::read(outPath);
    ASSERT_TRUE(there.has_value());
    EXPECT_EQ(*there, here);
    EXPECT_EQ(std::count(here.begin(), here.end(), '\n'), static_cast<long>(std::size(kProbes)));
}

INSTANTIATE_TEST_SUITE_P(FontsSetUp, TextLayoutInAnotherProcess, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InTheBackgroundFirst" : "ByTheFirstText";
                         });

TEST(TextLayout, SameSizesOnSeveralThreads) {
    std::string expected = describeSizes();
    std::vector<std::string> got(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 5; ++k) got[i] = describeSizes();
        });
    for (auto& t : threads) t.join();
    for (const auto& g : got) EXPECT_EQ(g, expected);
}

// CJK text breaks between any two characters but keeps closing punctuation on the line it
// closes; Latin text breaks between words.
TEST(TextLayout, CJKAndLatinLineBreaking) {
    auto cjk = yv::TextLayout::lines("你好世界，这是一个测试。你好世界。", styleOf(17), 100);
    EXPECT_EQ(cjk, (std::vector<std::string>{"你好世界，", "这是一个测", "试。你好世", "界。"}));
    for (const auto& l : cjk) EXPECT_NE(l.rfind("，", 0), 0u) << "a line starts with a comma: " << l;

    auto latin = yv::TextLayout::lines("hello world foo bar", styleOf(17), 80);
    EXPECT_EQ(latin, (std::vector<std::string>{"hello", "world foo", "bar"}));

    // Character wrapping cuts words; word wrapping only cuts a word that fills a line alone.
    auto byChar = yv::TextLayout::lines("hello world", styleOf(17, NSLineBreakMode::ByCharWrapping), 30);
    ASSERT_GT(byChar.size(), 2u);
    EXPECT_LT(byChar.front().size(), 5u) << byChar.front();
    EXPECT_EQ(std::string("hello").rfind(byChar.front(), 0), 0u) << byChar.front();
    auto longWord = yv::TextLayout::lines("supercalifragilistic", styleOf(17), 60);
    EXPECT_GT(longWord.size(), 1u);
    std::string joined;
    for (const auto& l : longWord) joined += l;
    EXPECT_EQ(joined, "supercalifragilistic");

    // Mixed text: a Latin word stays whole next to CJK characters.
    auto mixed = yv::TextLayout::lines("我喜欢Yovena社区", styleOf(17), 90);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0], "我喜欢");
    EXPECT_EQ(mixed[1], "Yovena社区");

    // Every wrapped line fits the width.
    for (double w : {60.0, 100.0, 150.0, 233.0}) {
        for (const char* t : {kCJK, kLatin}) {
            CGSize s = yv::TextLayout::boundingSize(t, styleOf(15), {w, 0});
            EXPECT_LE(s.width, w) << t << " at " << w;
        }
    }
}

TEST(TextLayout, HeightGrowsLineByLineWidthStaysWithin) {
    auto style = styleOf(15);
    double lineHeight = style.font->lineHeight();
    CGSize one = yv::TextLayout::measure("悠维", style, {200, 0});
    EXPECT_EQ(one.height, std::ceil(lineHeight));
    for (double w : {300.0, 200.0, 120.0, 80.0}) {
        auto lines = yv::TextLayout::lines(kCJK, style, w);
        CGSize exact = yv::TextLayout::boundingSize(kCJK, style, {w, 0});
        EXPECT_NEAR(exact.height, lines.size() * lineHeight, 0.01 * lines.size()) << w;
        EXPECT_LE(exact.width, w);
    }
}

namespace {
struct TruncationCase {
    NSLineBreakMode mode;
    const char* name;
    // What the last of two lines shows.
    bool endsWithEllipsis, startsWithEllipsis, ellipsisInside;
};
}  // namespace

TEST(TextLayout, LineLimitAndTruncation) {
    const TruncationCase cases[] = {
        {NSLineBreakMode::ByWordWrapping, "word", false, false, false},
        {NSLineBreakMode::ByCharWrapping, "char", false, false, false},
        {NSLineBreakMode::ByClipping, "clip", false, false, false},
        {NSLineBreakMode::ByTruncatingTail, "tail", true, false, false},
        {NSLineBreakMode::ByTruncatingHead, "head", false, true, false},
        {NSLineBreakMode::ByTruncatingMiddle, "middle", false, false, true},
    };
    const std::string ellipsis = "…";
    auto all = yv::TextLayout::lines(kCJK, styleOf(15), 150);
    ASSERT_GT(all.size(), 3u);
    for (const auto& c : cases) {
        auto style = styleOf(15, c.mode, 2);
        auto lines = yv::TextLayout::lines(kCJK, style, 150);
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], all[0]) << c.name;
        const std::string& last = lines[1];
        bool ends = last.size() >= ellipsis.size() &&
                    last.compare(last.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
        bool starts = last.rfind(ellipsis, 0) == 0;
        bool inside = !ends && !starts && last.find(ellipsis) != std::string::npos;
        EXPECT_EQ(ends, c.endsWithEllipsis) << c.name << ": " << last;
        EXPECT_EQ(starts, c.startsWithEllipsis) << c.name << ": " << last;
        EXPECT_EQ(inside, c.ellipsisInside) << c.name << ": " << last;

        CGSize size = yv::TextLayout::boundingSize(kCJK, style, {150, 0});
        EXPECT_NEAR(size.height, 2 * style.font->lineHeight(), 0.02) << c.name;
        EXPECT_LE(size.width, 150) << c.name;
    }
    // The head of the text stays with tail truncation, its end with head truncation.
    auto tail = yv::TextLayout::lines(kCJK, styleOf(15, NSLineBreakMode::ByTruncatingTail, 2), 150);
    EXPECT_EQ(tail[1].rfind(all[1].substr(0, 6), 0), 0u) << tail[1];
    auto head = yv::TextLayout::lines(kCJK, styleOf(15, NSLineBreakMode::ByTruncatingHead, 2), 150);
    EXPECT_NE(head[1].find("等你来答！"), std::string::npos) << head[1];
    // Clipping keeps the rest of the paragraph on the last line (cut when drawn).
    auto clip = yv::TextLayout::lines(kCJK, styleOf(15, NSLineBreakMode::ByClipping, 2), 150);
    EXPECT_GT(clip[1].size(), all[1].size());
}

TEST(TextLayout, TailTruncationSaysWhenLaterParagraphsAreCut) {
    auto one = yv::TextLayout::lines("第一行\n第二行", styleOf(15, NSLineBreakMode::ByTruncatingTail, 1), 300);
    EXPECT_EQ(one, (std::vector<std::string>{"第一行…"}));
    auto unlimitedWidth = yv::TextLayout::lines("a\nb\nc", styleOf(15, NSLineBreakMode::ByTruncatingTail, 2), 0);
    EXPECT_EQ(unlimitedWidth, (std::vector<std::string>{"a", "b…"}));
    // Enough lines: nothing is cut.
    auto all = yv::TextLayout::lines("a\nb\nc", styleOf(15, NSLineBreakMode::ByTruncatingTail, 3), 0);
    EXPECT_EQ(all, (std::vector<std::string>{"a", "b", "c"}));
    // A single line that fits stays as it is.
    EXPECT_EQ(yv::TextLayout::lines("短", styleOf(15, NSLineBreakMode::ByTruncatingTail, 1), 100),
              (std::vector<std::string>{"短"}));
}

TEST(TextLayout, HeightConstraintLimitsLines) {
    auto style = styleOf(15);
    double lh = style.font->lineHeight();
    CGSize twoLines = yv::TextLayout::boundingSize(kCJK, style, {150, 2 * lh + 3});
    EXPECT_NEAR(twoLines.height, 2 * lh, 0.02);
    // At least one line, however low the room.
    CGSize tiny = yv::TextLayout::boundingSize(kCJK, style, {150, 5});
    EXPECT_NEAR(tiny.height, lh, 0.02);
    // Zero and huge mean unlimited.
    EXPECT_EQ(yv::TextLayout::boundingSize(kCJK, style, {150, 0}),
              yv::TextLayout::boundingSize(kCJK, style, {150, 3.4e38}));
    EXPECT_EQ(yv::TextLayout::boundingSize(kCJK, style, {0, 0}), yv::TextLayout::boundingSize(kCJK, style, {1e30, 0}));
    EXPECT_EQ(yv::TextLayout::lines(kCJK, style, 0).size(), 1u);
}

TEST(TextLayout, LineSpacingGoesBetweenLines) {
    auto style = styleOf(15);
    double lh = style.font->lineHeight();
    style.lineSpacing = 5;
    CGSize single = yv::TextLayout::boundingSize("悠维", style, {300, 0});
    EXPECT_NEAR(single.height, lh, 0.02);
    auto lines = yv::TextLayout::lines(kCJK, style, 150);
    CGSize many = yv::TextLayout::boundingSize(kCJK, style, {150, 0});
    EXPECT_NEAR(many.height, lines.size() * lh + (lines.size() - 1) * 5, 0.02 * lines.size());
}

TEST(TextLayout, SizesRoundUpToWholePoints) {
    for (const char* t : {"A", "hello world", kCJK, kLatin}) {
        for (double w : {0.0, 97.0, 150.5}) {
            auto style = styleOf(13);
            CGSize exact = yv::TextLayout::boundingSize(t, style, {w, 0});
            CGSize rounded = yv::TextLayout::measure(t, style, {w, 0});
            EXPECT_EQ(rounded.width, std::ceil(exact.width)) << t;
            EXPECT_EQ(rounded.height, std::ceil(exact.height)) << t;
        }
    }
    EXPECT_EQ(yv::TextLayout::measure("", styleOf(13), {100, 0}), CGSizeZero);
}

TEST(TextLayout, AttributedRunsMeasureWithTheirOwnFonts) {
    yv::TextStyle style = styleOf(12);
    yv::AttributedText plain = {{"悠维七周年", nullptr, nullptr}};
    yv::AttributedText coloured = {{"悠维", nullptr, UIColor::redColor()}, {"七周年", nullptr, nullptr}};
    yv::AttributedText bigger = {{"悠维", UIFont::boldSystemFontOfSize(24), nullptr}, {"七周年", nullptr, nullptr}};
    CGSize a = yv::TextLayout::boundingSize(plain, style, {});
    EXPECT_EQ(yv::TextLayout::boundingSize(coloured, style, {}), a);
    CGSize b = yv::TextLayout::boundingSize(bigger, style, {});
    EXPECT_DOUBLE_EQ(b.width, 2 * 24 + 3 * 12);
    EXPECT_GT(b.height, a.height);
    EXPECT_NEAR(b.height, UIFont::boldSystemFontOfSize(24)->lineHeight(), 0.02);
}

TEST(TextLayout, BrokenUTF8IsMeasuredNotRejected) {
    std::string broken =
        "ab\xff\xfe"
        "cd";
    CGSize s = yv::TextLayout::measure(broken, styleOf(15), {100, 0});
    EXPECT_GT(s.width, 0);
    EXPECT_GT(s.height, 0);
}

namespace {
// The editing geometry agrees with what is drawn: the caret after a prefix stands where the
// prefix ends, a point maps back to the nearest caret place, a selection's boxes cover its lines.
TEST(TextLayout, CaretPlacesAndSelectionBoxes) {
    const yv::TextStyle s = styleOf(17);
    const std::string text = "悠维问答";  // four characters of one width
    const double w = yv::TextLayout::boundingSize("悠", s, {0, 0}).width;
    for (uint64_t i = 0; i <= 4; ++i) {
        const CGRect c = yv::TextLayout::caretRect(text, s, {0, 0}, i);
        EXPECT_NEAR(c.origin.x, w * static_cast<double>(i), 0.01) << i;
        EXPECT_EQ(c.origin.y, 0);
        EXPECT_GT(c.size.height, 17);
        // A click just left or right of a caret place finds it; beyond the ends, the ends.
        EXPECT_EQ(yv::TextLayout::indexAtPoint(text, s, {0, 0}, {c.origin.x - w * 0.3, 5}), i);
        EXPECT_EQ(yv::TextLayout::indexAtPoint(text, s, {0, 0}, {c.origin.x + w * 0.3, 5}), std::min<uint64_t>(i, 4));
    }
    EXPECT_EQ(yv::TextLayout::indexAtPoint(text, s, {0, 0}, {-50, -50}), 0u);
    EXPECT_EQ(yv::TextLayout::indexAtPoint(text, s, {0, 0}, {500, 50}), 4u);
    auto boxes = yv::TextLayout::rangeRects(text, s, {0, 0}, {1, 2});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].origin.x, w, 0.01);
    EXPECT_NEAR(boxes[0].size.width, 2 * w, 0.01);
    EXPECT_TRUE(yv::TextLayout::rangeRects(text, s, {0, 0}, {2, 0}).empty());

    // Centred in a width, an empty text's caret is in the middle.
    yv::TextStyle centred = s;
    centred.alignment = NSTextAlignment::Center;
    EXPECT_EQ(yv::TextLayout::caretRect("", centred, {200, 0}, 0).origin.x, 100);
    EXPECT_EQ(yv::TextLayout::caretRect("", s, {200, 0}, 0).origin.x, 0);
}

TEST(TextLayout, CaretPlacesAcrossWrappedAndBrokenLines) {
    const yv::TextStyle s = styleOf(17);
    const double w = yv::TextLayout::boundingSize("悠", s, {0, 0}).width;
    // Three characters a line; then a line break and a line of its own.
    const std::string text = "一二三四五\n六";
    const CGSize box{w * 3 + 1, 0};
    ASSERT_EQ(yv::TextLayout::lines(text, s, box.width).size(), 3u);
    const CGRect third = yv::TextLayout::caretRect(text, s, box, 3);  // wraps: the next line's start
    EXPECT_EQ(third.origin.x, 0);
    EXPECT_GT(third.origin.y, 0);
    const CGRect beforeBreak = yv::TextLayout::caretRect(text, s, box, 5);
    EXPECT_EQ(beforeBreak.origin.y, third.origin.y);
    EXPECT_NEAR(beforeBreak.origin.x, 2 * w, 0.01);
    const CGRect last = yv::TextLayout::caretRect(text, s, box, 7);
    EXPECT_GT(last.origin.y, beforeBreak.origin.y);
    // Clicking right of a line's end stays on that line.
    EXPECT_EQ(yv::TextLayout::indexAtPoint(text, s, box, {box.width - 1, third.origin.y + 2}), 5u);
    EXPECT_EQ(yv::TextLayout::indexAtPoint(text, s, box, {0, last.origin.y + 2}), 6u);
    // A selection over the break covers a box on each line.
    EXPECT_EQ(yv::TextLayout::rangeRects(text, s, box, {2, 5}).size(), 3u);
    // The empty line after a final line break takes the caret at the end.
    const std::string ended = "一\n";
    EXPECT_GT(yv::TextLayout::caretRect(ended, s, {0, 0}, 2).origin.y, 0);
    EXPECT_EQ(yv::TextLayout::caretRect(ended, s, {0, 0}, 2).origin.x, 0);
}
}  // namespace
