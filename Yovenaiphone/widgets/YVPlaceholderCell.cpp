/*
 * Builds the row for an empty list once, in the constructor, from fixed frames; afterwards only
 * the text changes.
 */
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

YVPlaceholderCell::YVPlaceholderCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    selectionStyle = UITableViewCellSelectionStyle::None;
    // The margins of 99 on both sides of 122 centre the box in a 320-point width. It ends at 167,
    // 22 points above the text.
    auto box = std::make_shared<UIImageView>(CGRectMake(99, 45, 122, 122));
    box->setImage(UIImage::imageNamed("newMsgBoxEmpty.png"));
    contentView()->addSubview(box);
    infoLabel = std::make_shared<UILabel>(CGRectMake(99, 189, 122, 15));
    infoLabel->setText(YVLocalizedString("暂无消息记录哦!"));
    infoLabel->setFont(UIFont::systemFontOfSize(15));
    infoLabel->setShadowColor(UIColor::colorWithWhite(1, 0.75));
    infoLabel->setShadowOffset(CGSizeMake(0, 1));
    infoLabel->setTextColor(colorWithRGBHex(0x999999));
    infoLabel->setTextAlignment(NSTextAlignment::Center);
    infoLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(infoLabel);
}

void YVPlaceholderCell::initInfoLabelWith(const std::string& key) {
    // Font, colours and shadow stay as built. A reused cell keeps its last text until this is
    // called again.
    if (infoLabel) infoLabel->setText(YVLocalizedString(key));
}
