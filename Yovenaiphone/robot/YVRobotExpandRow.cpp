/*
 * Builds the fixed header of an expandable row and settles the row's height after its fields are
 * placed. A subclass creates detailButton, calls connectTaps, lays out its fields, then passes the
 * y it reached to finishUpdate. Opening and closing changes only the height: the row clips to its
 * bounds, so a closed row hides what lies under the header. Header taps go out through the weak
 * delegate with the row's current indexPath.
 */
#include "Yovenaiphone/robot/YVRobotExpandRow.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/robot/YVRobotRowLayout.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVRobotExpandRow::YVRobotExpandRow(UITableViewCellStyle style, const std::string& reuseIdentifier, const char* icon,
                                   const CGRect& iconFrame, double nameWidth)
    : UITableViewCell(style, reuseIdentifier) {
    const double W = frame().size.width;
    setClipsToBounds(true);
    cellHeaderView = std::make_shared<UIView>(CGRectMake(0, 0, W, kHeaderHeight));
    iconImgView = std::make_shared<UIImageView>(UIImage::imageNamed(icon));
    iconImgView->setFrame(iconFrame);
    nameLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(16),
                               .color = colorFromHexString("#0c82da"),
                               .frame = CGRectMake(32, 11, nameWidth, 18),
                               .background = UIColor::clearColor()});
    dicArrowImgView = std::make_shared<UIImageView>(UIImage::imageNamed("qaDictionaryArrow.png"));
    dicArrowImgView->setFrame(CGRectMake(W - 30, 17, 8, 4));
    for (auto& v : std::initializer_list<std::shared_ptr<UIView>>{iconImgView, nameLabel, dicArrowImgView})
        cellHeaderView->addSubview(v);
    addSubview(cellHeaderView);
}

// detailButton must exist by now, as it is used without a check. The flag matters because rows are
// updated repeatedly: a second recognizer on the header would report one tap twice.
void YVRobotExpandRow::connectTaps() {
    if (connected_) return;
    connected_ = true;
    cellHeaderView->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVRobotExpandRow>(), &YVRobotExpandRow::tapGuesture));
    detailButton->addTarget(self<YVRobotExpandRow>(), &YVRobotExpandRow::detailBtnClick, UIControlEventTouchUpInside);
}

// Example with fields and details, y = 70, open: the button sits at 70, y becomes 85 and the
// height is 95. Every state is set both ways, so a reused row keeps nothing from its last record.
double YVRobotExpandRow::finishUpdate(double y, bool hasFields, bool hasDetails, bool open, bool single) {
    using namespace yv::robotrow;
    detailButton->setHidden(!hasDetails);
    if (hasDetails) {
        moveTop(*detailButton, y);
        y += 15;
    }
    if (hasFields) {
        nameLabel->setTextColor(colorFromHexString("#0c82da"));
    } else {
        // Without fields the incoming y is dropped, including the 15 just added for the button. y
        // becomes 40 - 12 = 28, so an open row is 38 high.
        nameLabel->setTextColor(colorFromHexString("#999999"));
        if (hasDetails) moveTop(*detailButton, nameLabel->frame().origin.y);
        y = kHeaderHeight - 12;
    }
    const double height = open ? y + 10 : kHeaderHeight;
    setRowHeight(*this, height);
    dicArrowImgView->setHidden(single);
    cellHeaderView->setUserInteractionEnabled(!single);
    return height;
}

void YVRobotExpandRow::tapGuesture() {
    // Once the delegate is gone, lock gives null and the tap does nothing.
    if (auto d = delegate.lock()) d->cellHeaderViewClick(indexPath);
}
