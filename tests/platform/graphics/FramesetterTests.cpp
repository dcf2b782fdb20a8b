/*
 * Lays out attributed strings with CTFramesetter and compares the resulting lines, runs and
 * origins with positions worked out from the font's own metrics. Most tests build a string with
 * text(), make a frame in a rectangle and read its lines; boxes() flattens them where ranges and
 * origins are compared together. Expected heights come from ascentOf and lineHeightOf, which
 * measure a one-character frame, so no font height is written into the cases. Origins are y up
 * from the bottom of the rectangle until the frame is drawn onto a canvas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/Canvas.h"

namespace {
// CJK characters of the bundled font are one em wide, so n characters of size s take n × s.
const std::string kTwenty = "一二三四五六七八九十一二三四五六七八九十";

NSAttributedString text(const std::string& s, double size, double lineSpacing = 0) {
    NSTextAttributes a;
    a.font = UIFont::systemFontOfSize(size);
    // With a spacing of 0 the string carries no paragraph style at all, so those cases also cover
    // text without one.
    if (lineSpacing > 0) {
        NSParagraphStyle p;
        p.lineSpacing = lineSpacing;
        a.paragraphStyle = p;
    }
    return NSAttributedString(s, a);
}

// One laid-out line. The range counts characters, not UTF-8 bytes: "一二三" has length 3.
struct LineBox {
    uint64_t location, length;
    double x, y;
};
// Pairs each line with the origin at the same index, so the frame must hold as many origins as
// lines.
std::vector<LineBox> boxes(const CTFrame& f) {
    std::vector<LineBox> out;
    for (size_t i = 0; i < f.lines().size(); ++i)
        out.push_back({f.lines()[i].stringRange().location, f.lines()[i].stringRange().length, f.lineOrigins()[i].x,
                       f.lineOrigins()[i].y});
    return out;
}

// Measures the ascent from a real one-character frame. The size must fit the 100 × 100 box: a box
// too low for a line yields no lines, and lines()[0] would then have nothing to read.
double ascentOf(double size) {
    auto f = CTFramesetter::createWithAttributedString(text("一", size))->createFrame({}, CGRectMake(0, 0, 100, 100));
    double a = 0;
    f->lines()[0].typographicBounds(&a, nullptr, nullptr);
    return a;
}
// Ascent plus descent without the leading, which is the distance between baselines when no line
// spacing is set.
double lineHeightOf(double size) {
    auto f = CTFramesetter::createWithAttributedString(text("一", size))->createFrame({}, CGRectMake(0, 0, 100, 100));
    double a = 0, d = 0;
    f->lines()[0].typographicBounds(&a, &d, nullptr);
    return a + d;
}
}  // namespace

TEST(Framesetter, LineOriginsFollowWidthsAndLineSpacing) {
    struct Case {
        const char* name;
        std::string s;
        double size, spacing, width;
        std::vector<uint64_t> lengths;  // characters per line
    };
    // At size 16 a width of 160 holds exactly 10 characters, while 159 holds 9, so twenty break as
    // 9, 9 and 2. A line feed counts in the line it ends ("一二" and the feed make 3), and so does
    // the space after a word: "hello " and "world " are 6 each, "again" is 5.
    const Case cases[] = {
        {"one line", "一二三", 16, 0, 200, {3}},
        {"ten per line", kTwenty, 16, 0, 160, {10, 10}},
        {"a little narrower", kTwenty, 16, 0, 159, {9, 9, 2}},
        {"line spacing 8", kTwenty, 16, 8, 160, {10, 10}},
        {"line feed ends a line", "一二\n三四五", 16, 0, 200, {3, 3}},
        {"words stay whole", "hello world again", 16, 0, 60, {6, 6, 5}},
    };
    for (const auto& c : cases) {
        const double height = 1000;
        auto frame = CTFramesetter::createWithAttributedString(text(c.s, c.size, c.spacing))
                         ->createFrame({}, CGRectMake(0, 0, c.width, height));
        auto b = boxes(*frame);
        ASSERT_EQ(b.size(), c.lengths.size()) << c.name;
        // The spacing goes between baselines, not above the first line: with i = 0 the expected y
        // is the height less one ascent.
        const double ascent = ascentOf(c.size), step = lineHeightOf(c.size) + c.spacing;
        // Where the next line must start. Each line has to begin where the one before ended, so no
        // character is skipped or laid out twice, and the final sum must equal the visible range.
        uint64_t at = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_EQ(b[i].location, at) << c.name << " line " << i;
            EXPECT_EQ(b[i].length, c.lengths[i]) << c.name << " line " << i;
            EXPECT_DOUBLE_EQ(b[i].x, 0) << c.name;
            // y up from the rectangle's bottom: the first baseline one ascent below the top.
            EXPECT_NEAR(b[i].y, height - ascent - i * step, 1e-9) << c.name << " line " << i;
            at += b[i].length;
        }
        EXPECT_EQ(frame->visibleStringRange().length, at) << c.name;
    }
}

TEST(Framesetter, ExclusionRectanglesTakeRoomFromTheLinesTheyCross) {
    // 40 characters of 16 in a 200-wide box; the exclusion sits in the top right corner (y up:
    // its top is the box's top) and is 2 lines high.
    const std::string forty = kTwenty + kTwenty;
    // The exclusions below are 1 point lower than the lines they cover, so that they do not touch
    // the line underneath and narrow it as well.
    const double height = 400, lh = lineHeightOf(16);
    struct Case {
        const char* name;
        CGRect exclusion;
        std::vector<uint64_t> lengths;
        std::vector<double> xs;
    };
    // A free line holds 12 characters (12 × 16 = 192 of 200), so forty break as 12, 12, 12 and 4.
    // With 100 left, 6 fit; with 136 left, 8 fit. The middle exclusion leaves 80 on both sides,
    // which gives two lines of 5 at x 0 and 120. The last case leaves 10, less than one character,
    // so that stretch yields no line and the text begins below it.
    const Case cases[] = {
        {"none", CGRectZero, {12, 12, 12, 4}, {0, 0, 0, 0}},
        {"right part of the first two lines",
         CGRectMake(100, height - 2 * lh + 1, 100, 2 * lh - 1),
         {6, 6, 12, 12, 4},
         {0, 0, 0, 0, 0}},
        {"left part: lines start after it", CGRectMake(0, height - lh + 1, 64, lh - 1), {8, 12, 12, 8}, {64, 0, 0, 0}},
        {"middle: both stretches in reading order",
         CGRectMake(80, height - lh + 1, 40, lh - 1),
         {5, 5, 12, 12, 6},
         {0, 120, 0, 0, 0}},
        {"too narrow a stretch stays empty",
         CGRectMake(10, height - lh + 1, 190, lh - 1),
         {12, 12, 12, 4},
         {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<CGRect> exclusions;
        // The "none" case passes an empty list, not a rectangle of no size.
        if (!CGRectIsEmpty(c.exclusion)) exclusions.push_back(c.exclusion);
        auto frame = CTFramesetter::createWithAttributedString(text(forty, 16))
                         ->createFrame({}, CGRectMake(0, 0, 200, height), exclusions);
        auto b = boxes(*frame);
        std::vector<uint64_t> lengths;
        std::vector<double> xs;
        for (const auto& l : b) {
            lengths.push_back(l.length);
            xs.push_back(l.x);
        }
        EXPECT_EQ(lengths, c.lengths) << c.name;
        EXPECT_EQ(xs, c.xs) << c.name;
    }
}

TEST(Framesetter, RunDelegatesReserveRoomForPictures) {
    // "ab" + one placeholder 40 wide reaching 30 above the baseline + "cd"
    NSMutableAttributedString s = text("ab", 16);
    NSTextAttributes picture;
    // The arguments are ascent, descent and width, as the run's bounds further down confirm.
    picture.runDelegate = CTRunDelegate::withSize(30, 0, 40);
    s.appendString(" ", picture);
    s.appendAttributedString(text("cd", 16));
    auto frame = CTFramesetter::createWithAttributedString(s)->createFrame({}, CGRectMake(0, 0, 300, 200));
    ASSERT_EQ(frame->lines().size(), 1u);
    const CTLine& line = frame->lines()[0];
    // The placeholder has its own attributes and so splits the text into three runs; index 1 is
    // the picture, over character 2.
    ASSERT_EQ(line.glyphRuns().size(), 3u);
    const CTRun& run = line.glyphRuns()[1];
    EXPECT_EQ(run.stringRange(), NSMakeRange(2, 1));
    double ascent = 0, descent = 0;
    EXPECT_DOUBLE_EQ(run.typographicBounds(&ascent, &descent, nullptr), 40);
    EXPECT_DOUBLE_EQ(ascent, 30);
    EXPECT_DOUBLE_EQ(descent, 0);
    // The picture starts where "ab" ends and "cd" 40 points later; the line is as tall as the picture.
    EXPECT_DOUBLE_EQ(run.offsetInLine(), line.offsetForStringIndex(2));
    EXPECT_NEAR(line.glyphRuns()[2].offsetInLine() - run.offsetInLine(), 40, 1e-6);
    double lineAscent = 0;
    line.typographicBounds(&lineAscent, nullptr, nullptr);
    // The taller of picture and text sets the line's ascent. Here the picture's 30 wins over text
    // of 16, so the baseline lies at 200 − 30 = 170.
    EXPECT_DOUBLE_EQ(lineAscent, std::max(30.0, ascentOf(16)));
    EXPECT_DOUBLE_EQ(frame->lineOrigins()[0].y, 200 - lineAscent);
}

TEST(Framesetter, OutsizedFontsAndPicturesAreLaidOutWithinWhatPangoHolds) {
    // Sizes read from outside markup: a font of 1e308 points, pictures of absurd or negative room.
    NSMutableAttributedString s = text("a", 16);
    NSTextAttributes huge;
    huge.font = UIFont::systemFontOfSize(1e308);
    s.appendString("大大", huge);
    NSTextAttributes picture;
    picture.runDelegate = CTRunDelegate::withSize(9.2e18, 0, -5);
    s.appendString(" ", picture);
    picture.runDelegate = CTRunDelegate::withSize(30, 0, 1e20);
    s.appendString(" ", picture);
    s.appendAttributedString(text("b", 16));
    auto setter = CTFramesetter::createWithAttributedString(s);
    // A height of 0 sets no limit; only the width constrains the lines.
    const CGSize size = setter->suggestFrameSizeWithConstraints({}, CGSizeMake(300, 0));
    EXPECT_TRUE(std::isfinite(size.width) && std::isfinite(size.height));
    auto frame = setter->createFrame({}, CGRectMake(0, 0, 300, 1e6));
    ASSERT_FALSE(frame->lines().empty());
    for (const CTLine& line : frame->lines()) {
        // Starts below zero so that a first offset of 0 passes the comparison.
        double previous = -1;
        // Runs up to and including the end of the range, so the trailing edge of the last
        // character is checked too.
        for (uint64_t i = line.stringRange().location; i <= NSMaxRange(line.stringRange()); ++i) {
            const double x = line.offsetForStringIndex(i);
            EXPECT_TRUE(std::isfinite(x) && x >= 0 && x <= 2 * 10000) << i << ": " << x;
            // Equal offsets are allowed, but none may step back, which a picture of width −5 would
            // cause if its width were taken as given.
            EXPECT_GE(x, previous) << i;  // characters of one line follow each other
            previous = x;
        }
    }
}

TEST(Framesetter, HeightForAWidthAndFrameSize) {
    // The encyclopedia card's rule: laid out 10000 high, 10001 − last origin y + last descent.
    auto setter = CTFramesetter::createWithAttributedString(text(kTwenty, 16, 8));
    auto frame = setter->createFrame({}, CGRectMake(0, 0, 160, 10000));
    ASSERT_EQ(frame->lines().size(), 2u);
    double descent = 0;
    frame->lines().back().typographicBounds(nullptr, &descent, nullptr);
    // The last origin is 10000 − ascent − line height − 8, so the sum comes to 1 + two line
    // heights + 8. Each truncation shifts it by less than 1, in opposite directions, which the
    // tolerance of 1.5 covers.
    double height = 10001 - std::trunc(frame->lineOrigins().back().y) + std::trunc(descent);
    EXPECT_NEAR(height, 1 + 2 * lineHeightOf(16) + 8, 1.5);
    CGSize fit = setter->suggestFrameSizeWithConstraints({}, {160, 0});
    EXPECT_NEAR(fit.width, 160, 0.01);
    // Two lines have one gap between them: the spacing of 8 counts once and is not added after the
    // last line.
    EXPECT_NEAR(fit.height, 2 * lineHeightOf(16) + 8, 1e-6);
    // A box too low for the second line shows the first only.
    auto low = setter->createFrame({}, CGRectMake(0, 0, 160, lineHeightOf(16) + 1));
    EXPECT_EQ(low->visibleStringRange(), NSMakeRange(0, 10));
    // A box lower than a single line gives a frame without lines, as does the empty string below.
    EXPECT_TRUE(setter->createFrame({}, CGRectMake(0, 0, 160, 5))->lines().empty());
    EXPECT_TRUE(CTFramesetter::createWithAttributedString(NSAttributedString())
                    ->createFrame({}, CGRectMake(0, 0, 160, 100))
                    ->lines()
                    .empty());
}

TEST(Framesetter, DrawsRunsInTheFlippedSpace) {
    NSTextAttributes red;
    red.font = UIFont::boldSystemFontOfSize(20);
    red.foregroundColor = UIColor::redColor();
    NSAttributedString s("悠维", red);
    auto frame = CTFramesetter::createWithAttributedString(s)->createFrame({}, CGRectMake(0, 0, 100, 40));
    yv::CairoCanvas canvas(100, 40, 1);
    // The 40 is the height of both the box and the canvas, which makes their tops coincide.
    frame->draw(canvas, 40);
    // The text sits at the top of the canvas (the y-up box's top is its top): red pixels in the
    // upper half, nothing in the bottom rows.
    auto at = [&](int x, int y) { return canvas.pixelData()[y * canvas.pixelWidth() + x]; };
    int redTop = 0, anyBottom = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            uint32_t p = at(x, y);
            // Pixels are ARGB with alpha in the top byte. The thresholds count solid red and pass
            // over faint edge pixels.
            if (y < 24 && (p >> 24) > 0x80 && ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x40) ++redTop;
            // Any ink counts here, however faint. Rows 24 to 29 are left unchecked as a margin
            // between the two areas.
            if (y >= 30 && (p >> 24) != 0) ++anyBottom;
        }
    EXPECT_GT(redTop, 20);
    EXPECT_EQ(anyBottom, 0);
}
