/*
 * Builds both labels once in the constructor, at fixed heights, so a reused cell needs nothing but
 * new text from setData.
 */
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueCell.h"

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"

YVQQGroupGuestStatueCell::YVQQGroupGuestStatueCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // Both labels run from the inset to the right edge: a width of 320 leaves them 300 points.
    const double cw = bounds().size.width;
    titleLabel = std::make_shared<UILabel>(CGRectMake(RectX, 0, cw - RectX, 30));
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    contentView()->addSubview(titleLabel);
    contentLabel = std::make_shared<UILabel>(CGRectMake(RectX, 30, cw - RectX, 50));
    contentLabel->setFont(UIFont::systemFontOfSize(12));
    // Zero lifts the line limit; the 50-point frame is then what bounds the text.
    contentLabel->setNumberOfLines(0);
    contentView()->addSubview(contentLabel);
}

std::string YVQQGroupGuestStatueCell::sampleText() {
    std::string text;
    for (int i = 0; i < 14; ++i) text += "其实没有一定的量，";
    return text;
}

void YVQQGroupGuestStatueCell::setData() {
    titleLabel->setText(kSampleTitle);
    contentLabel->setText(sampleText());
}
