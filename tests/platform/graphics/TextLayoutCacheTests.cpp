// The layout cache: a text is laid out with Pango once per width and options, and every result
// (sizes, lines, pixels) is the same as from a fresh layout, also where a layout made without a
// width serves a width the text fits in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"

namespace {
// One text with its style and its room. A zero in `constraint` leaves that direction unlimited,
// and zero `lines` sets no line limit.
struct Case {
    const char* name;
    const char* text;
    NSTextAlignment alignment;
    NSLineBreakMode mode;
    int lines;
    CGSize constraint;
};

// Both tests that loop over this table run each entry through measuring, line splitting and
// drawing. Constraints must keep what is drawn inside the 320 × 60 point canvas used there: the
// widest, 300, ends at 304 once drawn from x = 4.
const Case kCases[] = {
    {"fits one line",
     "悠维用户7 回答了你的问题",
     NSTextAlignment::Left,
     NSLineBreakMode::ByTruncatingTail,
     1,
     {300, 18}},
    {"exactly its width", "悠维", NSTextAlignment::Left, NSLineBreakMode::ByTruncatingTail, 1, {34, 0}},
    {"too wide, cut",
     "悠维用户7 回答了你的问题",
     NSTextAlignment::Left,
     NSLineBreakMode::ByTruncatingTail,
     1,
     {60, 18}},
    {"wraps",
     "The quick brown fox jumps over the lazy dog",
     NSTextAlignment::Left,
     NSLineBreakMode::ByWordWrapping,
     0,
     {120, 0}},
    {"centred", "悠维", NSTextAlignment::Center, NSLineBreakMode::ByTruncatingTail, 1, {200, 0}},
    {"right", "悠维 text", NSTextAlignment::Right, NSLineBreakMode::ByTruncatingTail, 1, {200, 0}},
    {"justified",
     "a b c d e f g h i j k l m n",
     NSTextAlignment::Justified,
     NSLineBreakMode::ByWordWrapping,
     0,
     {50, 0}},
    {"paragraphs under a limit",
     "one\ntwo\nthree",
     NSTextAlignment::Left,
     NSLineBreakMode::ByTruncatingTail,
     2,
     {300, 0}},
    {"paragraphs under a height",
     "one\ntwo\nthree",
     NSTextAlignment::Left,
     NSLineBreakMode::ByTruncatingMiddle,
     0,
     {300, 30}},
    {"clipped", "Bold? No: a plain line of text", NSTextAlignment::Left, NSLineBreakMode::ByClipping, 1, {60, 0}},
    {"head",
     "悠维是一个问答社区，大家在这里提问、回答",
     NSTextAlignment::Left,
     NSLineBreakMode::ByTruncatingHead,
     1,
     {80, 0}},
    {"empty", "", NSTextAlignment::Left, NSLineBreakMode::ByTruncatingTail, 1, {80, 0}},
};

// The font size is the same for the whole table; colour and line spacing keep the defaults of
// `TextStyle`, so a case varies only by what `Case` lists.
yv::TextStyle styleOf(const Case& c) {
    yv::TextStyle s;
    s.font = UIFont::systemFontOfSize(15);
    s.alignment = c.alignment;
    s.lineBreakMode = c.mode;
    s.numberOfLines = c.lines;
    return s;
}

// All that a caller can observe of a laid-out text. The defaulted comparison covers every field,
// so two results are equal only if no pixel differs.
struct Result {
    CGSize size;
    std::vector<std::string> lines;
    std::vector<uint32_t> pixels;
    bool operator==(const Result&) const = default;
};

// Leaves the cache as it finds it: the caller decides, by clearing or filling the cache
// beforehand, whether the result comes from a fresh layout or a kept one.
Result resultOf(const Case& c) {
    Result r;
    yv::TextStyle style = styleOf(c);
    yv::AttributedText text{{c.text, nullptr, nullptr}};
    r.size = yv::TextLayout::boundingSize(text, style, c.constraint);
    r.lines = yv::TextLayout::lines(text, style, c.constraint);
    yv::CairoCanvas canvas(320, 60, 2);
    canvas.drawText(text, {{4, 4}, c.constraint}, style);
    const uint32_t* px = canvas.pixelData();
    // The canvas is 320 × 60 points at scale 2, so 640 × 120 pixels; this count has to follow the
    // canvas if its size changes. The pixels are copied because the canvas goes at the end of the
    // function.
    r.pixels.assign(px, px + 640 * 120);
    return r;
}
}  // namespace

TEST(TextLayoutCache, CachedLayoutsGiveWhatFreshLayoutsGive) {
    for (const auto& c : kCases) {
        yv::TextLayout::clearCache();
        Result fresh = resultOf(c);
        // No clearing between the two calls: the second finds what the first left in the cache.
        EXPECT_EQ(resultOf(c), fresh) << c.name << ": laid out again from the cache";
        // A layout made without a width first (a one-line label measuring itself).
        yv::TextLayout::clearCache();
        // Without a width the text gets its natural layout. It must stay in the cache for the next
        // call, which asks for the same text at the width of the case; clearing in between would
        // make this a second fresh run.
        yv::TextLayout::measure(c.text, styleOf(c), {0, 0});
        Result afterNatural = resultOf(c);
        EXPECT_EQ(afterNatural.size.width, fresh.size.width) << c.name;
        EXPECT_EQ(afterNatural.size.height, fresh.size.height) << c.name;
        EXPECT_EQ(afterNatural.lines, fresh.lines) << c.name;
        // Compared inside EXPECT_TRUE, so a failure names the case without printing the pixel
        // vectors.
        EXPECT_TRUE(afterNatural.pixels == fresh.pixels) << c.name << ": other pixels";
    }
}

TEST(TextLayoutCache, ATextIsLaidOutOncePerTextWidthAndOptions) {
    yv::TextLayout::clearCache();
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(15);
    style.numberOfLines = 2;
    style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    const std::string text = "悠维是一个问答社区，大家在这里提问、回答，分享知识与经验。每天都有新的问题等你来答！";
    const CGRect rect{{0, 0}, {120, 60}};
    yv::CairoCanvas canvas(320, 100, 2);
    // The counter only matters as a difference, so layouts made by earlier tests do not disturb
    // it.
    auto layoutsFor = [&](const auto& step) {
        uint64_t before = yv::TextLayout::layoutsMade();
        step();
        return yv::TextLayout::layoutsMade() - before;
    };
    // The first measure lays the text out, and its cut last line (shortened by Pango, then again
    // with its one "…"); nothing after that does.
    EXPECT_EQ(layoutsFor([&] { yv::TextLayout::measure(text, style, rect.size); }), 3u);
    // The first drawing gets the measured height instead of 60, so a height that leaves the same
    // two lines must be served from the cache too.
    EXPECT_EQ(layoutsFor([&] {
                  CGSize s = yv::TextLayout::measure(text, style, rect.size);
                  canvas.drawText({{text, nullptr, nullptr}}, {rect.origin, {rect.size.width, s.height}}, style);
                  canvas.drawText({{text, nullptr, nullptr}}, rect, style);
                  yv::TextLayout::boundingSize(text, style, rect.size);
                  yv::TextLayout::lines({{text, nullptr, nullptr}}, style, rect.size);
              }),
              0u);
    // Any change that matters lays out again; each change only once.
    struct Change {
        const char* name;
        // Gets copies of the style, the text and the size, and alters one of them in place.
        std::function<void(yv::TextStyle&, std::string&, CGSize&)> apply;
    };
    const Change changes[] = {
        {"text", [](auto&, std::string& t, auto&) { t += "！"; }},
        {"font", [](yv::TextStyle& s, auto&, auto&) { s.font = UIFont::boldSystemFontOfSize(15); }},
        {"font size", [](yv::TextStyle& s, auto&, auto&) { s.font = UIFont::systemFontOfSize(16); }},
        {"colour", [](yv::TextStyle& s, auto&, auto&) { s.color = UIColor::redColor(); }},
        {"width", [](auto&, auto&, CGSize& c) { c.width = 130; }},
        {"alignment", [](yv::TextStyle& s, auto&, auto&) { s.alignment = NSTextAlignment::Center; }},
        {"line breaks", [](yv::TextStyle& s, auto&, auto&) { s.lineBreakMode = NSLineBreakMode::ByTruncatingHead; }},
        {"line spacing", [](yv::TextStyle& s, auto&, auto&) { s.lineSpacing = 2; }},
    };
    for (const auto& change : changes) {
        // Fresh copies each time, so changes do not add up: each differs from the base, which is
        // already laid out, in one respect only.
        yv::TextStyle s = style;
        std::string t = text;
        CGSize c = rect.size;
        change.apply(s, t, c);
        // At least one, not an exact number, because a cut last line adds layouts of its own to
        // that of the text. The repeat must then make none.
        EXPECT_GE(layoutsFor([&] { yv::TextLayout::measure(t, s, c); }), 1u) << change.name;
        EXPECT_EQ(layoutsFor([&] { yv::TextLayout::measure(t, s, c); }), 0u) << change.name;
    }
    // A line limit shares the text's layout: only the new cut last line is made (twice, as above).
    yv::TextStyle three = style;
    // The text needs more than three lines at this width, so its third line is cut as the second
    // was. Of the three layouts made at first, the one of the whole text is reused, which leaves
    // two.
    three.numberOfLines = 3;
    EXPECT_EQ(layoutsFor([&] { yv::TextLayout::measure(text, three, rect.size); }), 2u);
}

// A laid-out text kept by its caller measures and draws as a fresh layout does, also once the
// cache has let it go, and without laying anything out again.
TEST(TextLayoutCache, AKeptLaidOutTextOutlivesTheCache) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        yv::TextLayout::clearCache();
        const Result fresh = resultOf(c);
        const yv::TextStyle style = styleOf(c);
        const yv::AttributedText text{{c.text, nullptr, nullptr}};
        const CGSize measured = yv::TextLayout::measure(text, style, c.constraint);
        // The cache is still filled here, so the kept text may share its layout with the cache;
        // the clearing that follows shows that it does not depend on it.
        auto kept = yv::TextLayout::layOut(text, style, c.constraint);
        ASSERT_TRUE(kept);
        yv::TextLayout::clearCache();
        // Read after the clearing and before the first use of `kept`, so any layout made by
        // measuring or drawing it shows up in the last check.
        const uint64_t before = yv::TextLayout::layoutsMade();
        EXPECT_EQ(yv::TextLayout::boundingSize(*kept), fresh.size);
        EXPECT_EQ(yv::TextLayout::measure(*kept), measured);
        // Same canvas size, scale and origin as in `resultOf`, or the pixels could not be
        // compared.
        yv::CairoCanvas canvas(320, 60, 2);
        canvas.drawLaidText(text, {{4, 4}, c.constraint}, style, *kept);
        const uint32_t* px = canvas.pixelData();
        EXPECT_TRUE(std::vector<uint32_t>(px, px + 640 * 120) == fresh.pixels) << "other pixels";
        EXPECT_EQ(yv::TextLayout::layoutsMade(), before) << "nothing laid out again";
    }
}

// The cache holds 512 texts and lets the least recently used go first.
TEST(TextLayoutCache, TheLeastRecentlyUsedTextLeavesFirst) {
    // Starts empty, since texts left by other tests would take up places among the 512.
    yv::TextLayout::clearCache();
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(15);
    auto text = [](int i) { return "第" + std::to_string(i) + "行"; };
    // Asking is also a use: a text found becomes the most recent, and a missing one is laid out
    // and pushes another out. The order of the checks below is therefore part of the test.
    auto layoutsFor = [&](int i) {
        const uint64_t before = yv::TextLayout::layoutsMade();
        yv::TextLayout::measure(text(i), style, {0, 0});
        return yv::TextLayout::layoutsMade() - before;
    };
    // Stops at the first failure, because everything below relies on exactly these 512 texts
    // filling the cache, oldest first.
    for (int i = 0; i < 512; ++i) ASSERT_EQ(layoutsFor(i), 1u) << i;
    EXPECT_EQ(layoutsFor(0), 0u) << "all held; the first is now the most recently used";
    EXPECT_EQ(layoutsFor(512), 1u) << "one more: the least recently used (the second) leaves";
    EXPECT_EQ(layoutsFor(0), 0u);
    EXPECT_EQ(layoutsFor(2), 0u);
    // By now the order from oldest is 3, 4, … 511, 512, 0, 2. Laying out 1 again drops 3, and
    // asking for 3 next drops 4, so 2 is still held at the end.
    EXPECT_EQ(layoutsFor(1), 1u) << "the second left";
    EXPECT_EQ(layoutsFor(3), 1u) << "and made room for the second by letting the next oldest go";
    EXPECT_EQ(layoutsFor(2), 0u);
}
