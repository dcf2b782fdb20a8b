/*
 * Puts one indicator view on a table row, then swaps, resizes or hides it on request. The
 * constructor and later style changes share one path, setIndicatorStyle, which drops the old views
 * and builds new ones. The other setters act on whatever views that left behind, so they do
 * nothing while no indicator is set.
 */
#include "Yovenaiphone/usercenter/YVIndicatorCell.h"

#include <algorithm>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr double kBadgeMaxLabelWidth = 60;

// The picture stretched around its horizontal centre, as the badge and the sign grow.
std::shared_ptr<UIImage> stretchedAroundCentre(const char* name) {
    auto image = UIImage::imageNamed(name);
    if (!image) return nullptr;
    // The cap is half the width cut to a whole number: a picture 17 wide gets 8, so its ends keep
    // their shape while the middle stretches. The 0 sets no cap from the top.
    return image->stretchableImageWithLeftCapWidth(static_cast<int>(image->size().width / 2), 0);
}
}  // namespace

YVIndicatorCell::YVIndicatorCell(UITableViewCellStyle style, const std::string& reuseIdentifier, int64_t indicatorStyle)
    : UITableViewCell(style, reuseIdentifier) {
    setIndicatorStyle(indicatorStyle);
}

void YVIndicatorCell::setIndicatorStyle(int64_t style) {
    if (style != kNumberBadge && style != kNewSign && style != kNoIndicator) return;
    // The row's view tree holds the old view as well, so resetting the pointer alone would leave
    // it on screen.
    if (indicatorImgView) indicatorImgView->removeFromSuperview();
    indicatorImgView.reset();
    indicatorLabel.reset();
    if (style == kNumberBadge) {
        indicatorImgView = std::make_shared<UIImageView>(CGRectMake(130, 14, 16, 16));
        indicatorImgView->setImage(stretchedAroundCentre("iconMsgIndicator.png"));
        indicatorLabel = std::make_shared<UILabel>(CGRectMake(1, 1, 14, 14));
        indicatorLabel->setBackgroundColor(UIColor::clearColor());
        indicatorLabel->setTextColor(UIColor::whiteColor());
        indicatorLabel->setFont(UIFont::systemFontOfSize(10));
        indicatorLabel->setTextAlignment(NSTextAlignment::Center);
        indicatorImgView->addSubview(indicatorLabel);
        addSubview(indicatorImgView);
    } else if (style == kNewSign) {
        indicatorImgView = std::make_shared<UIImageView>(CGRectMake(90, 16, 35, 13));
        indicatorImgView->setImage(stretchedAroundCentre("moreViewNewSign.png"));
        addSubview(indicatorImgView);
    }
}

void YVIndicatorCell::setMsgCount(int64_t count) {
    if (!indicatorImgView) return;
    indicatorImgView->setHidden(count == 0);
    // With the sign there is no label, so a count merely shows or hides it.
    if (count == 0 || !indicatorLabel) return;
    indicatorLabel->setText(std::to_string(count));
    const double fitting = indicatorLabel->sizeThatFits(CGSizeMake(kBadgeMaxLabelWidth, 14)).width;
    CGRect label = indicatorLabel->frame();
    // From the starting widths, label 14 and badge 16, a count measuring 15 leaves the label at
    // 14, while one measuring 20 makes it 20 and the badge 22.
    if (fitting > indicatorImgView->frame().size.width) label.size.width = std::min(fitting, kBadgeMaxLabelWidth);
    indicatorLabel->setFrame(label);
    indicatorLabel->setTextAlignment(NSTextAlignment::Center);
    CGRect badge = indicatorImgView->frame();
    badge.size.width = label.size.width + 2;
    indicatorImgView->setFrame(badge);
}

void YVIndicatorCell::setNewIconHidden(bool hidden) {
    if (indicatorImgView) indicatorImgView->setHidden(hidden);
}

void YVIndicatorCell::setIndicatorViewHidden(bool hidden) {
    if (indicatorImgView) indicatorImgView->setHidden(hidden);
}
