/*
 * Stacks a picture and a line of text, both centred across the width the view has when it is
 * constructed. The constructor creates the two children and places the text from the picture's
 * final frame, so the picture has to be positioned first. Later changes replace the words alone
 * and leave the layout as it was.
 */
#include "Yovenaiphone/answertab/YVDataContentMsgGetFailedView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVDataContentMsgGetFailedView::YVDataContentMsgGetFailedView(const CGRect& frame) : UIView(frame) {
    const double width = bounds().size.width;
    imageView = std::make_shared<UIImageView>(CGRectMake(99, 45, 122, 122));
    imageView->setImage(UIImage::imageNamed("newMsgBoxEmpty.png"));
    const double imageHeight = imageView->frame().size.height;
    // For the 122-point picture the centre is at y = 122 / 2 + 50 = 111, which replaces the origin
    // given at creation.
    imageView->setCenter(CGPointMake(width / 2, imageHeight / 2 + 50));
    addSubview(imageView);

    infoLabel = std::make_shared<UILabel>(CGRectMake(99, 189, 122, 15));
    infoLabel->setText(YVLocalizedString(kDefaultText));
    infoLabel->setFont(UIFont::systemFontOfSize(15));
    infoLabel->setTextColor(colorWithRGBHex(0x999999));
    infoLabel->setTextAlignment(NSTextAlignment::Center);
    infoLabel->setBackgroundColor(UIColor::clearColor());
    infoLabel->setShadowColor(UIColor::colorWithWhite(1, 0.75));
    infoLabel->setShadowOffset(CGSizeMake(0, 1));
    const CGRect image = imageView->frame();
    // With the picture ending at 172, the centre is at 172 + 20 + 7.5 = 199.5.
    infoLabel->setCenter(
        CGPointMake(width / 2, image.origin.y + image.size.height + 20 + infoLabel->frame().size.height / 2));
    addSubview(infoLabel);
}

void YVDataContentMsgGetFailedView::initInfoLabelWith(const std::string& text) {
    infoLabel->setText(YVLocalizedString(text));
}
