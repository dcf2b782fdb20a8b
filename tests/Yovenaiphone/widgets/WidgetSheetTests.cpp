// One golden of the shared widgets as they draw: digit numbers, star rows, reward badges,
// buttons, framed pictures, an input box, the in-house label and the empty list's cell.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMLabel.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/UIImageResize.h"
#include "Yovenaiphone/widgets/YVAvatarView.h"
#include "Yovenaiphone/widgets/YVGreyNumberView.h"
#include "Yovenaiphone/widgets/YVImageFrameButton.h"
#include "Yovenaiphone/widgets/YVImageInfoFrameButton.h"
#include "Yovenaiphone/widgets/YVImageRoundFrameButton.h"
#include "Yovenaiphone/widgets/YVNumberView.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "Yovenaiphone/widgets/YVScaleImgButton.h"
#include "Yovenaiphone/widgets/YVScoreView.h"
#include "Yovenaiphone/widgets/YVStarGroupView.h"
#include "Yovenaiphone/widgets/YVTextField.h"
#include "Yovenaiphone/widgets/YVTextFlexibleButton.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"

// All widgets share one sheet, so a change in the look of any of them fails the same picture.
// Places are fixed numbers in window points; moving one block means checking that it doesn't run
// into its neighbours.
TEST(WidgetSheet, Golden) {
    auto window = widgets::keyWindow();
    auto sheet = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    sheet->setBackgroundColor(colorWithRGBHex(0xF1F1F1));
    window->addSubview(sheet);

    // Numbers: white digits on the user header's blue, grey ones below.
    auto header = std::make_shared<UIView>(CGRectMake(0, 20, 320, 44));
    header->setBackgroundColor(colorWithRGBHex(0x0C82DA));
    sheet->addSubview(header);
    // The digit views get a place only, with zero width and height, so what shows doesn't come
    // from a size given here.
    auto big = std::make_shared<YVNumberView>(CGRectMake(12, 11, 0, 0));
    big->setNumber("2016", false);
    header->addSubview(big);
    auto small = std::make_shared<YVNumberView>(CGRectMake(80, 11, 0, 0));
    // The one call that passes true; the two others on the header pass false, so the picture holds
    // both settings.
    small->setNumber("-12", true);
    header->addSubview(small);
    auto percent = std::make_shared<YVNumberView>(CGRectMake(130, 11, 0, 0));
    // A text with a point and a percent sign, beyond plain digits and the minus of the view before
    // it.
    percent->setNumber("98.5%", false);
    header->addSubview(percent);
    auto grey = yv::loadFromInterfaceFile<YVGreyNumberView>(CGRectMake(12, 74, 0, 0));
    grey->setNumber("98.5%");
    sheet->addSubview(grey);
    auto greyCount = yv::loadFromInterfaceFile<YVGreyNumberView>(CGRectMake(90, 74, 0, 0));
    greyCount->setNumber("1024");
    sheet->addSubview(greyCount);

    // Stars for 0, 2.5 and 5.
    double y = 106;
    // The rows lie at y 106, 122 and 138: each is 9 high with a gap of 7. The middle rate falls
    // between two whole stars.
    for (double rate : {0.0, 2.5, 5.0}) {
        auto stars = std::make_shared<YVStarGroupView>(CGRectMake(12, y, 0, 9));
        stars->setStarRate(rate);
        sheet->addSubview(stars);
        y += 16;
    }

    // Reward badges: the number on the stretchable badge, and the reward pictures.
    auto badge = std::make_shared<YVScoreView>(CGRectMake(90, 106, 0, 0));
    // The short and the long number show how the badge adapts. The second starts at x 130, so the
    // first has 40 points before they would touch.
    badge->setNumber("20");
    sheet->addSubview(badge);
    auto wide = std::make_shared<YVScoreView>(CGRectMake(130, 106, 0, 0));
    wide->setNumber("1500");
    sheet->addSubview(wide);
    double x = 90;
    for (int reward : {5, 10, 20, 50, 100}) {
        // The name is dereferenced right away, so only rewards that have a picture belong in this
        // list.
        auto picture = std::make_shared<UIImageView>(UIImage::imageNamed(*YVScoreView::offerScoreImageName(reward)));
        // An image view made from a picture takes the picture's size, so only the origin is
        // replaced.
        CGRect f = picture->frame();
        f.origin = CGPointMake(x, 128);
        picture->setFrame(f);
        sheet->addSubview(picture);
        // Each picture starts 4 points after the right edge of the one before it, whatever its
        // width.
        x += f.size.width + 4;
    }

    // Framed pictures and the default avatar.
    auto avatar = std::make_shared<YVAvatarView>(CGRectMake(230, 66, 74, 68));
    // No picture to load is named, so the golden doesn't wait for a download.
    avatar->startLoad(std::nullopt);
    sheet->addSubview(avatar);
    // Pictures of the buttons' own size, as the screens give them.
    auto fitted = [](const char* name, double w, double h) {
        // The picture is resized in pixels and then declared to be at scale 2, which makes it w ×
        // h points. For the 39 × 42 button that is 78 × 84 pixels, matching the scale 2 at which
        // the screen is rendered.
        return resizedImageInterpolationQuality(UIImage::imageNamed(name), CGSizeMake(w * 2, h * 2),
                                                CGInterpolationQuality::High)
            ->imageWithScaleAndOrientation(2, UIImageOrientation::Up);
    };
    auto framed = yv::loadFromInterfaceFile<YVImageFrameButton>(CGRectMake(14, 160, 39, 42));
    framed->setImage(fitted("photoDefault.png", 39, 42), UIControlStateNormal);
    sheet->addSubview(framed);
    auto info = yv::loadFromInterfaceFile<YVImageInfoFrameButton>(CGRectMake(78, 166, 47, 40));
    info->setImage(fitted("photoDefault.png", 47, 40), UIControlStateNormal);
    sheet->addSubview(info);
    auto round = yv::loadFromInterfaceFile<YVImageRoundFrameButton>(CGRectMake(150, 168, 27, 28));
    round->setImage(fitted("defaultAvatarLarge.png", 27, 28), UIControlStateNormal);
    sheet->addSubview(round);

    // Buttons.
    auto festival = std::make_shared<YVTextFlexibleButton>(CGRectMake(200, 166, 0, 30));
    festival->setTitleAndImage("元宵节", UIImage::imageNamed("bottomBtnNormal.png"));
    sheet->addSubview(festival);
    auto enabled = std::make_shared<YVScaleImgButton>(CGRectMake(12, 216, 140, 44));
    // Both buttons have the same size and title, so the two adjust calls alone account for a
    // difference in their look.
    enabled->doAdjustCouldClick();
    enabled->setTitle("提交", UIControlStateNormal);
    sheet->addSubview(enabled);
    auto disabled = std::make_shared<YVScaleImgButton>(CGRectMake(168, 216, 140, 44));
    disabled->doAdjustCouldNotClick();
    disabled->setTitle("提交", UIControlStateNormal);
    sheet->addSubview(disabled);

    // An input box with a text over its limit, and the in-house label.
    auto field = YVTextField::createWithFrame(CGRectMake(0, 270, 320, 90));
    field->setBackgroundColor(UIColor::whiteColor());
    // The limit is set before the text. The text has 15 characters with its comma, five over the
    // limit.
    field->setMaxWordNumber(10);
    field->textView->setText("我喜欢钓鱼和登山，周末常去郊外");
    sheet->addSubview(field);
    auto label = std::make_shared<TMLabel>(CGRectMake(12, 366, 296, 60));
    label->setNumberOfLines(2);
    // Two lines of 24 take 48 of the label's 60 points, which leaves 12 where the vertical
    // alignment can be seen.
    label->setLineHeight(24);
    label->setVerticalAlignment(0);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(colorWithRGBHex(0x222222));
    label->setText("Yovena answers questions about weather, idioms, poems and places nearby 悠维帮你找答案");
    sheet->addSubview(label);

    // The empty list's cell.
    auto cell = std::make_shared<YVPlaceholderCell>(UITableViewCellStyle::Default, "empty");
    cell->setFrame(CGRectMake(0, 360, 320, 208));
    // The cell covers y 360 to 568 and is added after the label at 366 to 426, so a filled
    // background would hide the label.
    cell->setBackgroundColor(UIColor::clearColor());
    cell->initInfoLabelWith("暂无提问记录");
    sheet->addSubview(cell);
    CGRect f = cell->contentView()->frame();
    // Only y changes; x and the size stay as the cell set them. This comes after the frame and the
    // text are set, so those calls can't undo the shift.
    f.origin.y = -20;
    cell->contentView()->setFrame(f);

    // Finishes pending layout before the screen is rendered.
    window->layoutIfNeeded();
    // The result is text rather than a bool, so a mismatch prints its reason.
    EXPECT_EQ(widgets::compareScreenWithGolden("widget_sheet"), "");
}
