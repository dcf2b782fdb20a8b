/*
 * Works in two stages: the constructor makes three subviews with placeholder frames, and
 * initWithUserObject fills them and gives them their real places. The layout is a running y on a
 * fixed width of 320, so each item's position depends on the height of those above it.
 */
#include "Yovenaiphone/usercenter/YVOpenPlatformView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

std::shared_ptr<YVOpenPlatformView> YVOpenPlatformView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVOpenPlatformView>(CGRectMake(0, 0, 320, 460));
}

YVOpenPlatformView::YVOpenPlatformView(yv::InterfaceFile file) : UIView(file.frame) {
    backGroundImg = std::make_shared<UIImageView>(CGRectMake(0, 0, 0, 0));
    addSubview(backGroundImg);
    openName = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 0, 20));
    addSubview(openName);
    openIntroduction = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 250, 0));
    addSubview(openIntroduction);
}

void YVOpenPlatformView::initWithUserObject(const std::shared_ptr<YVUserObject>& user) {
    setBackgroundColor(colorFromHexString("#f1f1f1"));
    auto picture = UIImage::imageNamed("openPlatformBgNew.png");
    // Without the picture a 120 × 120 space is still reserved. With top at 65 the name then starts
    // at 65 + 120 + 20 = 205 and the introduction at 205 + 32 = 237.
    const CGSize size = picture ? picture->size() : CGSizeMake(120, 120);
    const double top = YVGuestStatueViewController::isTallScreen() ? 81 : 65;
    backGroundImg->setImage(picture);
    backGroundImg->setFrame(CGRectMake((320 - size.width) / 2, top, size.width, size.height));
    double y = top + size.height + 20;

    // The text goes in before the frame is read, because the centring below uses the width the
    // label has after taking its content.
    openName->initDataWithFixedHeightAndContentWithFont(20, user ? user->name.value_or("") : "",
                                                        UIFont::systemFontOfSize(19));
    CGRect n = openName->frame();
    openName->setFrame(CGRectMake((320 - n.size.width) / 2, y, n.size.width, 20));
    y += 20 + 12;

    // Zero lifts the line limit, so a long introduction can wrap within the 250 points.
    openIntroduction->setNumberOfLines(0);
    // A missing user or introduction leaves just the pair of quotation marks.
    openIntroduction->initDataWithFixedWidthAndContentWithFont(
        250, "“" + (user ? user->introduction.value_or("") : std::string()) + "”", UIFont::systemFontOfSize(17));
    CGRect i = openIntroduction->frame();
    openIntroduction->setFrame(CGRectMake((320 - i.size.width) / 2, y, i.size.width, i.size.height));
}
