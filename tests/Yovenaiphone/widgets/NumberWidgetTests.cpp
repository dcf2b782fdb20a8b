// Digit pictures, rating stars, reward badges, the bottom and flexible buttons and the empty
// list's cell, as view-tree dumps and drawings.
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVGreyNumberView.h"
#include "Yovenaiphone/widgets/YVNumberView.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "Yovenaiphone/widgets/YVScaleImgButton.h"
#include "Yovenaiphone/widgets/YVScoreView.h"
#include "Yovenaiphone/widgets/YVStarGroupView.h"
#include "Yovenaiphone/widgets/YVTextFlexibleButton.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"

// Feeds each widget a value through its setters and compares the resulting view tree, frames,
// pictures or recorded drawing with exact figures. Most of those figures are sums of picture
// widths, gaps and margins, so a changed picture or margin shows up as a shifted number. Several
// tests call a setter repeatedly on one widget, because what an earlier call left behind is part
// of what they check. Widgets are built either from a frame or through loadFromInterfaceFile, and
// the stars start with a different colour in each case.
TEST(DigitViews, GreyDigitsBecomePicturesOfTheirWidths) {
    auto view = yv::loadFromInterfaceFile<YVGreyNumberView>(CGRectMake(30, 40, 100, 50));
    // Each picture starts where the one before it ends: 11 + 11 + 4 + 11 + 14 = 51, which becomes
    // the view's width. The origin (30, 40) is kept, while the 100 by 50 size it was built with
    // gives way to the row's own size.
    view->setNumber("98.5%");
    EXPECT_EQ(view->recursiveDescription(),
              "YVGreyNumberView frame={{30, 40}, {51, 21}}\n"
              "  UIImageView frame={{0, 0}, {11, 21}} image=\"grey9.png\"\n"
              "  UIImageView frame={{11, 0}, {11, 21}} image=\"grey8.png\"\n"
              "  UIImageView frame={{22, 0}, {4, 21}} image=\"greydot.png\"\n"
              "  UIImageView frame={{26, 0}, {11, 21}} image=\"grey5.png\"\n"
              "  UIImageView frame={{37, 0}, {14, 21}} image=\"greyper.png\"\n");
    // A second number must replace the first row, since leftover pictures would appear as extra
    // lines in the dump. The 1 is narrower than the other digits, so the width is 11 + 9 = 20.
    view->setNumber("-1");
    EXPECT_EQ(view->recursiveDescription(),
              "YVGreyNumberView frame={{30, 40}, {20, 21}}\n"
              "  UIImageView frame={{0, 0}, {11, 21}} image=\"grey-.png\"\n"
              "  UIImageView frame={{11, 0}, {9, 21}} image=\"grey1.png\"\n");
    // Empty text removes the pictures and brings the width to 0, but the height stays 21.
    view->setNumber("");
    EXPECT_EQ(view->recursiveDescription(), "YVGreyNumberView frame={{30, 40}, {0, 21}}\n");
}

TEST(DigitViews, NumbersScaleAroundTheirCentreAndResetFirst) {
    auto view = std::make_shared<YVNumberView>(CGRectMake(100, 50, 10, 10));
    // The widths 9 + 9 + 11 give bounds of 29 by 21. The centre is that of the unscaled row placed
    // at (100, 50): 100 + 14.5 and 50 + 10.5.
    view->setNumber("-12", true);
    EXPECT_EQ(view->bounds().size, CGSizeMake(29, 21));
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(0.65, 0.65));
    EXPECT_EQ(view->center(), CGPointMake(114.5, 60.5));
    // Subview frames are in the view's own coordinates, which its transform does not touch, so the
    // same text serves for the scaled and the unscaled dump. The 1 is expected half a point higher
    // than its neighbours.
    const std::string pictures =
        "  UIImageView frame={{0, 0}, {9, 21}} image=\"minus.png\"\n"
        "  UIImageView frame={{9, -0.5}, {9, 21}} image=\"1.png\"\n"
        "  UIImageView frame={{18, 0}, {11, 21}} image=\"2.png\"\n";
    // The frame is the bounds shrunk around the centre: 29 * 0.65 = 18.85 wide, starting at 114.5
    // - 9.425 = 105.075.
    EXPECT_EQ(view->recursiveDescription(), "YVNumberView frame={{105.075, 53.675}, {18.85, 13.65}}\n" + pictures);
    // The same number unscaled must land on (100, 50) again. If the old scale were still in place
    // while the new frame was set, the origin or the size would come out different.
    view->setNumber("-12", false);
    EXPECT_EQ(view->transform(), CGAffineTransformIdentity);
    EXPECT_EQ(view->recursiveDescription(), "YVNumberView frame={{100, 50}, {29, 21}}\n" + pictures);
    view->setNumber("0.5%", false);
    EXPECT_EQ(view->recursiveDescription(),
              "YVNumberView frame={{100, 50}, {40, 21}}\n"
              "  UIImageView frame={{0, 0}, {11, 21}} image=\"0.png\"\n"
              "  UIImageView frame={{11, 0}, {4, 21}} image=\"dot.png\"\n"
              "  UIImageView frame={{15, 0}, {11, 21}} image=\"5.png\"\n"
              "  UIImageView frame={{26, 0}, {14, 21}} image=\"per.png\"\n");
}

TEST(DigitViews, EveryDigitPictureIsThere) {
    // The two families name their signs differently: the minus is minus.png in one and grey-.png
    // in the other.
    for (const char* name :
         {"0.png",     "1.png",     "2.png",     "3.png",       "4.png",      "5.png",     "6.png",
          "7.png",     "8.png",     "9.png",     "dot.png",     "per.png",    "minus.png", "grey0.png",
          "grey1.png", "grey2.png", "grey3.png", "grey4.png",   "grey5.png",  "grey6.png", "grey7.png",
          "grey8.png", "grey9.png", "grey-.png", "greydot.png", "greyper.png"}) {
        auto picture = UIImage::imageNamed(name);
        // This has to be an ASSERT, because the next line dereferences the picture.
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->size().height, 21) << name;
    }
    // The row widths expected in the tests above rest on these narrower and wider pictures.
    EXPECT_EQ(UIImage::imageNamed("grey1.png")->size().width, 9);
    EXPECT_EQ(UIImage::imageNamed("greyper.png")->size().width, 14);
    EXPECT_EQ(UIImage::imageNamed("minus.png")->size().width, 9);
}

TEST(Stars, ARateLightsFullAndPartialStars) {
    struct Case {
        double rate;
        // The five stars' dump attributes joined with "|". An unlit star also reports value=1, so
        // it is the word "lit" that tells a full star from an empty one: 3.5 gives three full
        // stars, one at 0.5 and one without "lit".
        std::string stars;
    } cases[] = {
        {0, "value=1|value=1|value=1|value=1|value=1"},
        {2.5, "value=1 lit|value=1 lit|value=0.5 lit|value=1|value=1"},
        {5, "value=1 lit|value=1 lit|value=1 lit|value=1 lit|value=1 lit"},
        {3.5, "value=1 lit|value=1 lit|value=1 lit|value=0.5 lit|value=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto group = std::make_shared<YVStarGroupView>(CGRectMake(60, 8, 100, 9));
        group->setStarRate(c.rate);
        std::string stars;
        for (auto& star : group->starGroupArray) {
            std::string line;
            star->appendDumpAttributes(line);
            // The attributes begin with a separating space, which substr(1) drops. It would throw
            // on an empty line, so each star has to write something.
            stars += (stars.empty() ? "" : "|") + line.substr(1);
        }
        EXPECT_EQ(stars, c.stars);
    }
    auto group = std::make_shared<YVStarGroupView>(CGRectMake(60, 8, 100, 9));
    group->setStarRate(2.5);
    // Five stars of 10 points with four gaps of 1 make 54, so star i starts at 11 * i. The width
    // of 100 given at construction is not kept.
    EXPECT_EQ(group->recursiveDescription(),
              "YVStarGroupView frame={{60, 8}, {54, 9}}\n"
              "  YVStarView frame={{0, 0}, {10, 9}} value=1 lit\n"
              "  YVStarView frame={{11, 0}, {10, 9}} value=1 lit\n"
              "  YVStarView frame={{22, 0}, {10, 9}} value=0.5 lit\n"
              "  YVStarView frame={{33, 0}, {10, 9}} value=1\n"
              "  YVStarView frame={{44, 0}, {10, 9}} value=1\n");
    // A lower rate later keeps the stars lit: a value of 0 changes nothing.
    auto four = std::make_shared<YVStarGroupView>(CGRectMake(0, 0, 54, 9));
    four->setStarRate(4);
    four->setStarRate(2);
    // Indexes 2 and 3 are the stars that a rate of 4 lit and a rate of 2 no longer reaches.
    EXPECT_EQ(four->starGroupArray[2]->value(), 1);
    EXPECT_EQ(hexRGB(four->starGroupArray[3]->startColor), 0xFF7E00u);
}

TEST(Stars, ANewTotalReplacesTheRow) {
    auto group = yv::loadFromInterfaceFile<YVStarGroupView>(CGRectMake(5, 5, 80, 9));
    EXPECT_EQ(group->maxStarNum, 5);
    // Three stars and two gaps make 3 * 10 + 2 = 32. Both the array and the subviews are counted,
    // since old stars left in either one would still be drawn or still be given values.
    group->setStarTotal(3);
    EXPECT_EQ(group->maxStarNum, 3);
    EXPECT_EQ(group->starGroupArray.size(), 3u);
    EXPECT_EQ(group->subviews().size(), 3u);
    EXPECT_EQ(group->frame(), CGRectMake(5, 5, 32, 9));
}

TEST(Stars, AStarIsDrawnAsAFivePointedPathFilledFromTheLeft) {
    auto star = std::make_shared<YVStarView>(CGRectMake(0, 0, 10, 9));
    // The radius is half the height of 9, which puts the star's centre at (5, 4.5).
    EXPECT_EQ(star->radius, 4.5);
    EXPECT_EQ(hexRGB(star->startColor), hexRGB(UIColor::grayColor()));
    star->setValue(0.5);
    auto drawn = widgets::recordDrawing(*star);
    ASSERT_EQ(drawn.strokedPolygons.size(), 1u);
    const auto& path = drawn.strokedPolygons[0];
    // Five outer and five inner points alternate, so even indexes are outer ones. They run from
    // the top towards the left in steps of 72 degrees: 90, 162, 234, 306 and 18.
    ASSERT_EQ(path.size(), 10u);
    EXPECT_NEAR(path[0].x, 5, 1e-9);  // O0, the top point
    EXPECT_NEAR(path[0].y, 0, 1e-9);
    const double left = 5 + 4.5 * std::cos(162 * M_PI / 180);
    const double right = 5 + 4.5 * std::cos(18 * M_PI / 180);
    // The sine is subtracted because y grows downwards. This is the height of the two lowest
    // points, about 8.14.
    const double lower = 4.5 - 4.5 * std::sin(234 * M_PI / 180);
    EXPECT_NEAR(path[2].x, left, 1e-9);                                                        // O1
    EXPECT_NEAR(path[8].x, right, 1e-9);                                                       // O4
    // The inner points lie on a circle of about 0.382 times the outer radius, here about 1.72.
    EXPECT_NEAR(std::hypot(path[1].x - 5, path[1].y - 4.5), 4.5 * 0.309017 / 0.809017, 1e-9);  // I1, inner
    EXPECT_EQ(drawn.clipPolygons.size(), 1u);
    ASSERT_EQ(drawn.filledRects.size(), 1u);
    EXPECT_NEAR(drawn.filledRects[0].origin.x, left, 1e-9);
    // The value is a share of the distance between the leftmost and rightmost points, not of the
    // view's width: half of about 8.56 is 4.28. The clip to the star's path keeps the rectangle
    // inside the outline.
    EXPECT_NEAR(drawn.filledRects[0].size.width, (right - left) * 0.5, 1e-9);
    EXPECT_NEAR(drawn.filledRects[0].size.height, lower, 1e-9);
    EXPECT_EQ(drawn.fillColors[0], *colorWithRGBHex(0xFF7E00));
    EXPECT_EQ(drawn.strokeColors[0], *colorWithRGBHex(0xFF7E00));

    // From an interface file: yellow, lit in the star orange.
    auto loaded = yv::loadFromInterfaceFile<YVStarView>(CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(hexRGB(loaded->startColor), hexRGB(UIColor::yellowColor()));
    // A value above 1 is cut down to 1.
    loaded->setValue(2);
    EXPECT_EQ(loaded->value(), 1);
    EXPECT_EQ(hexRGB(loaded->startColor), 0xFF7E00u);
}

TEST(ScoreBadge, WidensToItsNumberAndNamesRewardPictures) {
    auto badge = std::make_shared<YVScoreView>(CGRectMake(200, 12, 10, 10));
    badge->setNumber("20");
    // The text's size depends on the font, so it is read from the label instead of being written
    // as a number.
    const CGSize number = badge->numLabel->frame().size;
    // The 11 extra points are the label's left offset of 8 and 3 more on the right. The height is
    // 14 whatever frame the badge was built with.
    EXPECT_EQ(badge->frame(), CGRectMake(200, 12, number.width + 11, 14));
    EXPECT_EQ(badge->numLabel->frame().origin.x, 8);
    EXPECT_NEAR(badge->numLabel->frame().origin.y, 1.3, 1e-9);
    EXPECT_TRUE(badge->clipsToBounds());
    EXPECT_TRUE(badge->image()->isResizable());
    EXPECT_EQ(badge->image()->capInsets().left, 10);
    EXPECT_EQ(badge->numLabel->font()->pointSize(), 9);
    EXPECT_EQ(badge->recursiveDescription(), "YVScoreView frame={{200, 12}, " +
                                                 NSStringFromCGSize(badge->frame().size) +
                                                 "} image=\"score_x.png\"\n"
                                                 "  UILabel frame={{8, 1.3}, " +
                                                 NSStringFromCGSize(number) + "} text=\"20\"\n");
    // One badge takes shorter and longer texts in turn, which shows that its width is worked out
    // afresh and does not add up from call to call.
    for (const char* text : {"5", "100", "1000"}) {
        badge->setNumber(text);
        EXPECT_EQ(badge->frame().size, CGSizeMake(badge->numLabel->frame().size.width + 11, 14)) << text;
    }

    struct Case {
        int64_t score;
        // Empty where a score has no picture. Only exact scores match, so 15 does not fall back to
        // the picture for 10.
        std::optional<std::string> name;
    } cases[] = {{5, "score5.png"},     {10, "score10.png"}, {20, "score20.png"}, {50, "score50.png"},
                 {100, "score100.png"}, {15, std::nullopt},  {0, std::nullopt},   {200, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(YVScoreView::offerScoreImageName(c.score), c.name) << c.score;
        if (c.name) {
            EXPECT_TRUE(UIImage::imageNamed(*c.name)) << *c.name;
        }
    }
}

TEST(Buttons, TheBottomButtonHasThreeLooks) {
    auto button = std::make_shared<YVScaleImgButton>(CGRectMake(20, 500, 280, 44));
    button->doAdjustCouldClick();
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal)->name(), "bottomBtnNormal.png");
    EXPECT_EQ(button->backgroundImageForState(UIControlStateHighlighted)->name(), "bottomBtnClick.png");
    // The 15-point caps keep the ends of the picture unstretched when it is drawn 280 points wide.
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal)->capInsets(), UIEdgeInsetsMake(0, 15, 0, 15));
    EXPECT_TRUE(button->isEnabled());
    button->doAdjustCouldNotClick();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal)->name(), "bottomBtnGray.png");
    // The grey picture is set for the normal state as well as the disabled one, so the look does
    // not depend on the enabled flag alone.
    EXPECT_EQ(button->backgroundImageForState(UIControlStateDisabled)->name(), "bottomBtnGray.png");
}

TEST(Buttons, TheFlexibleButtonWidensToItsTitle) {
    for (const char* version : {"8.1", "6.1"}) {
        SCOPED_TRACE(version);
        yv::DeviceProfile::current().systemVersion = version;
        auto button = std::make_shared<YVTextFlexibleButton>(CGRectMake(10, 300, 40, 32));
        yv::TextStyle style;
        // The text must be measured in the button's own title font, or the expected width would
        // belong to another font.
        style.font = button->titleLabel()->font();
        auto background = UIImage::imageNamed("bottomBtnNormal.png");
        button->setTitleAndImage("元宵节", background);
        // The two system versions measure through different calls. The result for 8.1 is also
        // rounded to float, and without the same cast here EXPECT_DOUBLE_EQ would notice the
        // difference.
        const double title = std::string(version) == "8.1"
                                 ? static_cast<float>(yv::TextLayout::boundingSize("元宵节", style, {}).width)
                                 : yv::TextLayout::measure("元宵节", style, {}).width;
        EXPECT_DOUBLE_EQ(button->frame().size.width, title + 20);
        EXPECT_EQ(button->frame().origin, CGPointMake(10, 300));
        EXPECT_EQ(button->frame().size.height, 32);
        EXPECT_EQ(button->titleForState(UIControlStateNormal), "元宵节");
        // Each cap takes 0.4 of the picture's width, leaving the middle fifth to stretch.
        const double cap = 0.4 * background->size().width;
        EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal)->capInsets(), UIEdgeInsetsMake(0, cap, 0, cap));
    }
}

TEST(PlaceholderCell, ShowsTheEmptyBoxOverItsText) {
    auto cell = std::make_shared<YVPlaceholderCell>(UITableViewCellStyle::Default, "empty");
    cell->setFrame(CGRectMake(0, 0, 320, 300));
    // Layout has to run before the dump. The picture is centred, (320 - 122) / 2 = 99, and the
    // label starts 22 points below it: 45 + 122 + 22 = 189.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->selectionStyle, UITableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->contentView()->recursiveDescription(),
              "UIView frame={{0, 0}, {320, 300}}\n"
              "  UIImageView frame={{99, 45}, {122, 122}} image=\"newMsgBoxEmpty.png\"\n"
              "  UILabel frame={{99, 189}, {122, 15}} text=\"暂无消息记录哦!\"\n");
    EXPECT_EQ(hexRGB(cell->infoLabel->textColor()), 0x999999u);
    EXPECT_EQ(cell->infoLabel->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(cell->infoLabel->shadowOffset(), CGSizeMake(0, 1));
    EXPECT_DOUBLE_EQ(cell->infoLabel->shadowColor()->alpha, 0.75);
    // The text can also be replaced after the cell has been laid out.
    cell->initInfoLabelWith("暂无提问记录");
    EXPECT_EQ(cell->infoLabel->text(), "暂无提问记录");
}
