/*
 * Builds a table row in two stages: the constructor creates the subviews once from the given
 * width, and initData then measures the title and places what depends on it. initData can run
 * again on a reused cell, since it resets the title, the hidden flags and the accessory; the
 * background picture is left to the caller.
 */
#include "Yovenaiphone/usercenter/YVMoreViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVMoreViewCell> YVMoreViewCell::loadFromInterfaceFile(double width) {
    return yv::loadFromInterfaceFile<YVMoreViewCell>(CGRectMake(0, 0, width, kHeight));
}

YVMoreViewCell::YVMoreViewCell(yv::InterfaceFile file)
    : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {
    setFrame(file.frame);
    const double width = file.frame.size.width;
    bgImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, width, kHeight));
    bgImgView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(bgImgView);
    cellTitleLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(kTitleLeft, 16, 100, 16));
    cellTitleLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(cellTitleLabel);
    // The x of 0 is provisional, as the sign's place depends on the title's width.
    signImage = std::make_shared<UIImageView>(CGRectMake(0, 17.5, 35, 13));
    signImage->setImage(UIImage::imageNamed("moreViewNewSign.png"));
    contentView()->addSubview(signImage);
    // In a row 320 wide the detail spans 170 to 290, which leaves 30 points at the right for the
    // arrow.
    mDetailLabel = std::make_shared<UILabel>(CGRectMake(width - 150, 14, 120, 20));
    mDetailLabel->setBackgroundColor(UIColor::clearColor());
    mDetailLabel->setFont(UIFont::systemFontOfSize(14));
    mDetailLabel->setTextColor(colorWithRGBHex(0x999999));
    mDetailLabel->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(mDetailLabel);
}

void YVMoreViewCell::initData(const std::string& title) {
    cellTitleLabel->initDataWithFixedHeightAndContentWithFont(16, title, UIFont::systemFontOfSize(17));
    // The frame is read back after the title is set, because the sign is placed from its width: a
    // title 60 wide puts the sign at 35 + 60 + 8 = 103.
    CGRect frame = cellTitleLabel->frame();
    frame.origin.x = kTitleLeft;
    frame.origin.y = (kHeight - frame.size.height) / 2;
    cellTitleLabel->setFrame(frame);
    CGRect sign = signImage->frame();
    sign.origin.x = frame.origin.x + frame.size.width + 8;
    signImage->setFrame(sign);
    signImage->setHidden(true);
    mDetailLabel->setHidden(true);
    auto arrow = UIImage::imageNamed("cellRightArrow.png");
    // A new accessory on each call also discards an arrow that the row's earlier use had hidden.
    // Without the picture, the size falls back to 8 by 13.
    auto accessory = std::make_shared<UIImageView>(
        CGRectMake(0, 0, arrow ? arrow->size().width : 8, arrow ? arrow->size().height : 13));
    accessory->setImage(arrow);
    accessory->setContentMode(UIViewContentMode::Center);
    setAccessoryView(accessory);
}
