// The label, button and picture-view makers: what an option names is set, what it leaves out
// keeps the view's default, and the options of a call win over the look they start from.
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// Options go into a maker as a struct with named members, and the finished view is read back
// through its own getters. A maker called with empty options shows the defaults that unnamed
// members must leave alone. Labels and buttons also take two structs, a shared look and the
// options of one call, merged member by member with the call's value first.
TEST(ViewMakers, ALabelTakesWhatIsNamedAndKeepsTheRest) {
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    auto plain = yv::makeLabel({});
    // Designated initialisers must follow the order in which the struct declares its members. The
    // centre is applied to the sized frame: 160 − 100 / 2 = 110 and 40 − 20 / 2 = 30 give the
    // origin checked below.
    auto label = yv::makeLabel({.text = "已加载全部",
                                .font = UIFont::systemFontOfSize(14),
                                .color = colorFromHexString("#666666"),
                                .frame = CGRectMake(0, 0, 100, 20),
                                .lines = 0,
                                .alignment = NSTextAlignment::Center,
                                .center = CGPointMake(160, 40),
                                .parent = parent.get()});
    EXPECT_EQ(label->text(), "已加载全部");
    EXPECT_EQ(label->font()->pointSize(), 14);
    // Colours are dereferenced so that their values are compared, not the pointers.
    EXPECT_EQ(*label->textColor(), *colorFromHexString("#666666"));
    EXPECT_EQ(label->frame(), CGRectMake(110, 30, 100, 20)) << "the centre moves the frame";
    // Zero is a named value here, not an absent one: a maker that skipped zeros would leave the
    // default of 1.
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(label->superview(), parent);

    EXPECT_EQ(plain->font()->pointSize(), 17) << "an unnamed option keeps the label's own";
    EXPECT_EQ(*plain->textColor(), *UIColor::blackColor());
    EXPECT_EQ(plain->numberOfLines(), 1);
    EXPECT_EQ(plain->textAlignment(), NSTextAlignment::Left);
    EXPECT_EQ(plain->frame(), CGRectZero);
    EXPECT_EQ(plain->superview(), nullptr);
}

TEST(ViewMakers, TheCallWinsOverTheLook) {
    const yv::LabelOptions look{.font = UIFont::systemFontOfSize(13), .color = UIColor::whiteColor(), .lines = 2};
    // Only the colour is named on both sides, so red replaces white, while the font and the two
    // lines come through from the look.
    auto label = yv::makeLabel(look, {.text = "财富", .color = UIColor::redColor(), .frame = CGRectMake(1, 2, 3, 4)});
    EXPECT_EQ(label->font()->pointSize(), 13);
    EXPECT_EQ(*label->textColor(), *UIColor::redColor());
    EXPECT_EQ(label->numberOfLines(), 2);
    EXPECT_EQ(label->text(), "财富");

    const yv::ButtonOptions buttonLook{.font = UIFont::systemFontOfSize(14),
                                       .color = colorFromHexString("#333333"),
                                       .selectedColor = colorFromHexString("#0c82da")};
    auto button = yv::makeButton(buttonLook, {.title = "图片", .frame = CGRectMake(0, 0, 64, 44), .tag = 1});
    // Neither struct names a type, so Custom is what the maker uses by itself.
    EXPECT_EQ(button->buttonType(), UIButtonType::Custom);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "图片");
    EXPECT_EQ(*button->titleColorForState(UIControlStateSelected), *colorFromHexString("#0c82da"));
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 14);
    EXPECT_EQ(button->tag(), 1);
    EXPECT_EQ(button->frame(), CGRectMake(0, 0, 64, 44));
}

TEST(ViewMakers, APictureViewWithoutAPictureKeepsItsFrame) {
    auto view = yv::makeImageView({.frame = CGRectMake(0, 36, 320, 0.5), .background = colorFromHexString("#dadada")});
    // The half-point height must survive unrounded, and with no picture the size comes from the
    // frame option alone.
    EXPECT_EQ(view->frame(), CGRectMake(0, 36, 320, 0.5));
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(*view->backgroundColor(), *colorFromHexString("#dadada"));
    EXPECT_EQ(yv::makeImageView({})->frame(), CGRectZero);
}
