// Relative luminance and contrast ratio as the accessibility guidelines define them, for colours
// and for canvas pixels alike.
#include <gtest/gtest.h>

#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIColor.h"

TEST(Luminance, MeasuresColoursAndPixelsAsTheGuidelinesDo) {
    struct Case {
        const char* name;
        UIColor color;
        uint32_t pixel;
        double luminance;
    } cases[] = {
        {"black", UIColor(0, 0, 0), 0xFF000000, 0},
        {"white", UIColor(1, 1, 1), 0xFFFFFFFF, 1},
        {"grey #767676", UIColor(0x76 / 255.0, 0x76 / 255.0, 0x76 / 255.0), 0xFF767676, 0.1812},
        {"pure green", UIColor(0, 1, 0), 0xFF00FF00, 0.7152},
        {"dark red #800000", UIColor(0x80 / 255.0, 0, 0), 0xFF800000, 0.0458},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(yv::relativeLuminance(c.color), c.luminance, 1e-4);
        EXPECT_NEAR(yv::pixelLuminance(c.pixel), c.luminance, 1e-4);
    }
    // A pixel half covered by white shows over black as the premultiplied channels say.
    EXPECT_NEAR(yv::pixelLuminance(0x80808080),
                yv::relativeLuminance(UIColor(0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0)), 1e-9);
}

TEST(Luminance, ContrastRatiosRunFromOneToTwentyOneInEitherOrder) {
    EXPECT_DOUBLE_EQ(yv::contrastRatio(0, 1), 21);
    EXPECT_DOUBLE_EQ(yv::contrastRatio(1, 0), 21);
    EXPECT_DOUBLE_EQ(yv::contrastRatio(0.3, 0.3), 1);
    // The lightest grey that still reads 4.5:1 on white.
    EXPECT_NEAR(yv::contrastRatio(1, yv::relativeLuminance(UIColor(0x76 / 255.0, 0x76 / 255.0, 0x76 / 255.0))), 4.54,
                0.01);
}
