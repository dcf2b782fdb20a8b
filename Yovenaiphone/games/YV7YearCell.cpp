/*
 * Shows one red envelope in a table row. The constructor makes the fixed views, awakeFromNib adds
 * the value and state labels, and updateData fills them for a record. updateData can run again on
 * a reused row, as it rewrites the time, the value and the state each time.
 */
#include "Yovenaiphone/games/YV7YearCell.h"

#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YV7YearCell> YV7YearCell::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YV7YearCell>(CGRectMake(0, 0, 320, kHeight), kReuseIdentifier);
}

YV7YearCell::YV7YearCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    // The layout file: the envelope picture on the left, the title above the value line and the
    // time on the right of the title.
    setFrame(file.frame);
    auto content = contentView();
    content->setFrame(bounds());
    IconImgView = std::make_shared<UIImageView>(CGRectMake(12, 14, 32, 40));
    IconImgView->setImage(UIImage::imageNamed(kIcon));
    content->addSubview(IconImgView);
    titleLabel = std::make_shared<UILabel>(CGRectMake(53, 13, 170, 20));
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setText(kTitle);
    content->addSubview(titleLabel);
    timeLabel = std::make_shared<UILabel>(CGRectMake(230, 14, 78, 17));
    timeLabel->setFont(UIFont::systemFontOfSize(12));
    timeLabel->setTextColor(colorFromHexString("#A8ADB4"));
    timeLabel->setTextAlignment(NSTextAlignment::Right);
    content->addSubview(timeLabel);
}

void YV7YearCell::awakeFromNib() {
    setBackgroundColor(UIColor::whiteColor());
    // The look both labels share; each one adds its own colour and frame.
    const yv::LabelOptions yearValueLabelLook{.font = UIFont::systemFontOfSize(13),
                                              .background = UIColor::clearColor()};
    QBNumber = yv::makeLabel(yearValueLabelLook,
                             {.color = colorFromHexString("#E4005B"), .frame = CGRectMake(53, 40, 40, 17)});
    addSubview(QBNumber);
    QBCopies = yv::makeLabel(yearValueLabelLook,
                             {.color = colorFromHexString("#A8ADB4"), .frame = CGRectMake(99, 40, 142, 17)});
    addSubview(QBCopies);
}

void YV7YearCell::updateData(const YV7YearLuckyItemObject& record) {
    if (timeLabel) timeLabel->setText(YVDateFormatter::getTimeString(record.ctime));
    // Before awakeFromNib has run these labels don't exist, and only the time is filled in.
    if (!QBNumber || !QBCopies) return;
    QBNumber->setText(record.qb.value_or("") + "Q币");
    CGRect value = QBNumber->frame();
    // Measured after the text is set and with no limit on the width, so a long amount is not cut.
    // The height stays at 17.
    value.size.width = QBNumber->sizeThatFits(CGSizeMake(std::numeric_limits<double>::max(), value.size.height)).width;
    QBNumber->setFrame(value);

    // Five inviters and three users leave 2, shown as "/还需2人拆开". Five or six users give 0 or -1,
    // and both show "/可提现".
    const int64_t needed = record.inviters - record.users;
    QBCopies->setText(needed <= 0 ? std::string("/可提现") : "/还需" + std::to_string(needed) + "人拆开");
    CGRect state = QBCopies->frame();
    // The state begins where the measured value ends: a value 30 wide starting at x = 53 puts it
    // at 83, replacing the starting position of 99.
    state.origin.x = CGRectGetMaxX(value);
    QBCopies->setFrame(state);
}
