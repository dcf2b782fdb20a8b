#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"

namespace {
struct MappingCase {
    const char* label;
    UIFontRef font;
    bool bold;
};
}  // namespace

// Whatever the application asks for, fontconfig hands back the bundled face (never the
// monospaced face of the same file, never a system font).
TEST(UIFont, EveryNameMapsToTheBundledFont) {
    const MappingCase cases[] = {
        {"system", UIFont::systemFontOfSize(17), false},
        {"bold system", UIFont::boldSystemFontOfSize(13), true},
        {"Helvetica", UIFont::fontWithName("Helvetica", 16.5), false},
        {"Arial", UIFont::fontWithName("Arial", 20), false},
        {"Helvetica-Bold", UIFont::fontWithName("Helvetica-Bold", 14), true},
        {"Courier", UIFont::fontWithName("Courier", 12), false},
        {"unknown name", UIFont::fontWithName("NoSuchFontAnywhere", 12), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.font) << c.label;
        EXPECT_EQ(c.font->resolvedFontFile(), yv::TextLayout::fontFile()) << c.label;
        EXPECT_EQ(c.font->resolvedFamily(), "WenQuanYi Micro Hei") << c.label;
        EXPECT_EQ(c.font->isBold(), c.bold) << c.label;
    }
    EXPECT_EQ(yv::TextLayout::fontFile(), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    EXPECT_EQ(UIFont::fontWithName("", 12), nullptr);
}

TEST(UIFont, PrivateConfigurationNamesNoFolders) {
    std::string conf = yv::TextLayout::fontConfiguration();
    EXPECT_NE(conf.find("<fontconfig>"), std::string::npos);
    for (const char* forbidden : {"<dir", "<include", "<cachedir"})
        EXPECT_EQ(conf.find(forbidden), std::string::npos) << forbidden;
    for (const char* option : {"hintnone", "\"antialias\"", "\"rgba\""})
        EXPECT_NE(conf.find(option), std::string::npos) << option;
}

TEST(UIFont, MetricsComeFromTheBundledFontAndScaleWithSize) {
    auto f17 = UIFont::systemFontOfSize(17);
    auto f34 = f17->fontWithSize(34);
    EXPECT_GT(f17->ascender(), 0);
    EXPECT_LT(f17->descender(), 0);
    EXPECT_NEAR(f17->lineHeight(), f17->ascender() - f17->descender(), 0.01);
    // WenQuanYi Micro Hei: ascent 0.9365 em, descent 0.2358 em.
    EXPECT_NEAR(f17->ascender(), 15.92, 0.01);
    EXPECT_NEAR(f17->descender(), -4.01, 0.01);
    EXPECT_NEAR(f34->lineHeight(), 2 * f17->lineHeight(), 1e-6);
    // The line height of the metrics is the height of a laid-out line.
    yv::TextStyle style;
    style.font = f17;
    EXPECT_NEAR(yv::TextLayout::boundingSize("Ag中", style, {}).height, f17->lineHeight(), 0.01);
    EXPECT_EQ(*f34, *UIFont::systemFontOfSize(34));
    EXPECT_FALSE(*f17 == *UIFont::boldSystemFontOfSize(17));
}

// Sizes are pixels at scale 1: a CJK character of the bundled font is exactly one em wide.
TEST(UIFont, PointSizeIsPixelSize) {
    for (double size : {9.0, 13.0, 16.5, 17.0, 20.0}) {
        yv::TextStyle style;
        style.font = UIFont::systemFontOfSize(size);
        EXPECT_DOUBLE_EQ(yv::TextLayout::boundingSize("中文字体", style, {}).width, 4 * size) << size;
    }
}
