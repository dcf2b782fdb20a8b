// Text measuring at a fixed width and the system-version helper.
#include <gtest/gtest.h>

#include "Yovenaiphone/widgets/Contans.h"
#include "Yovenaiphone/widgets/UIFontTextSize.h"
#include "platform/foundation/Bundle.h"

TEST(TextMeasuring, LongTextWrapsLineByLineWithinTheWidth) {
    auto font = UIFont::systemFontOfSize(15);
    // The height of this short text serves as the height of one line for all the checks below.
    CGSize one = sizeOfString(*font, "谜语", 200);
    EXPECT_GT(one.width, 0);
    EXPECT_LT(one.width, 200);
    double previous = one.height;
    std::string text = "谜语";
    for (int lines = 2; lines <= 4; ++lines) {
        while (sizeOfString(*font, text, 200).height <= previous + 1) text += "猜一猜";
        // The loop above stops as soon as the text grows one line taller, so this measures a text
        // that has just wrapped. The + 1 there ignores differences below a point.
        CGSize s = sizeOfString(*font, text, 200);
        EXPECT_LE(s.width, 200);
        // Half a line of tolerance allows for leading between lines, yet still tells neighbouring
        // line counts apart.
        EXPECT_NEAR(s.height, one.height * lines, one.height * 0.5) << lines;
        previous = s.height;
    }
}

TEST(TextMeasuring, SizesAreNotRoundedUp) {
    auto font = UIFont::systemFontOfSize(13);
    CGSize s = sizeOfString(*font, "Hello, 悠维", 300);
    yv::TextStyle style;
    style.font = font;
    CGSize rounded = yv::TextLayout::measure("Hello, 悠维", style, CGSizeMake(300, 0));
    // The layout helper rounds up, while sizeOfString returns the exact width.
    EXPECT_EQ(std::ceil(s.width), rounded.width);
    // Guards the check above: with a whole-number width, both would agree and prove nothing.
    EXPECT_NE(s.width, std::floor(s.width));
}

TEST(TextMeasuring, AttributesDecideTheFontNotTheReceiver) {
    auto small = UIFont::systemFontOfSize(10);
    yv::TextStyle big;
    big.font = UIFont::systemFontOfSize(20);
    const std::string text = "成语接龙的规则是什么";
    CGSize withAttributes = sizeOfStringwithAttribute(*small, text, 320, big);
    // The font of size 10 that the call is made on has no effect; the size 20 in the attributes
    // decides.
    EXPECT_EQ(withAttributes, sizeOfString(*big.font, text, 320));
    EXPECT_GT(withAttributes.width, sizeOfString(*small, text, 320).width);

    // Line spacing in the attributes adds to every line break.
    yv::TextStyle spaced = big;
    spaced.lineSpacing = 6;
    // Three copies at a width of 120 are sure to wrap, giving the spacing line breaks to act on.
    CGSize a = sizeOfStringwithAttribute(*small, text + text + text, 120, big);
    CGSize b = sizeOfStringwithAttribute(*small, text + text + text, 120, spaced);
    EXPECT_GT(b.height, a.height);
}

TEST(SystemVersion, SevenItselfIsNotAboveSeven) {
    struct Case {
        const char* version;
        bool above7;
        double height;
    } cases[] = {{"6.1.3", false, 44}, {"7.0", false, 44},  {"7.0.6", false, 44},
                 {"7.1", true, 64},    {"8.1.2", true, 64}, {"10", true, 64}};
    for (const auto& c : cases) {
        yv::DeviceProfile::current().systemVersion = c.version;
        // Built after the version is set, so it reads the row's value. The comparison is strict
        // and ignores the third part: 7.0.6 reads as 7.0 and is not above 7.
        Contans contans;
        EXPECT_EQ(contans.isSystemVersionAbove(7.0f), c.above7) << c.version;
        EXPECT_EQ(contans.navigationBarHeight(), c.height) << c.version;
    }
    yv::DeviceProfile::current().systemVersion = "8.1.2";
    EXPECT_TRUE(Contans().isSystemVersionAbove(8.0f));
    EXPECT_FALSE(Contans().isSystemVersionAbove(8.1f));  // reads as 8.1
}
