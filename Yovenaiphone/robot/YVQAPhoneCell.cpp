/*
 * Lays out one directory row: the labels, icon and selected background are made once in the
 * constructor, and later updates replace only the texts and the stored index path, so a reused
 * cell needs no new views.
 */
#include "Yovenaiphone/robot/YVQAPhoneCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVQAPhoneCell::YVQAPhoneCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // The width is read once and nothing here moves the icon later: with a width of 320 it spans
    // 273 to 290, 30 short of the right edge.
    const double w = frame().size.width;
    setClipsToBounds(true);
    nameLabel = std::make_shared<UILabel>(CGRectMake(12, 12, 240, 18));
    nameLabel->setFont(UIFont::systemFontOfSize(16));
    nameLabel->setTextColor(colorFromHexString("#666666"));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel);
    phoneLabel = std::make_shared<UILabel>(CGRectMake(12, 35, 240, 16));
    phoneLabel->setFont(UIFont::systemFontOfSize(14));
    phoneLabel->setTextColor(colorWithRGBHex(0xa8adb4));
    phoneLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(phoneLabel);
    iconImgView = std::make_shared<UIImageView>(UIImage::imageNamed("qaPhoneCall.png"));
    iconImgView->setFrame(CGRectMake(w - 47, 22, 17, 17));
    contentView()->addSubview(iconImgView);
    auto selected = std::make_shared<UIView>(frame());
    selected->setBackgroundColor(colorWithRGBHex(0xf9f9f9));
    setSelectedBackgroundView(selected);
}

void YVQAPhoneCell::updateCellWithDataIndexPath(const std::shared_ptr<YVFirm>& firm, const NSIndexPath& indexPath) {
    path = indexPath;
    // Both labels are written on every update, and a null firm or absent field becomes empty text,
    // so a reused cell cannot keep the previous firm's details.
    nameLabel->setText(firm ? firm->name.value_or("") : "");
    phoneLabel->setText(firm ? firm->tel.value_or("") : "");
}
