/*
 * Draws one row of a list of meanings, in which a small mark and the text colour show the current
 * one.
 */
#include "Yovenaiphone/robot/YVQAMultiMeansCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVQAMultiMeansCell::YVQAMultiMeansCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    selectImgView = std::make_shared<UIImageView>(UIImage::imageNamed("baikeMultiSelect.png"));
    selectImgView->setFrame(CGRectMake(10, 14, 4, 4));
    selectImgView->setHidden(true);
    contentView()->addSubview(selectImgView);
}

// Sets colour and mark for either state, so a reused row loses its earlier look as long as this is
// called each time it is filled.
void YVQAMultiMeansCell::setCurrent(bool current) {
    textLabel()->setTextColor(colorFromHexString(current ? "#0c82da" : "#666666"));
    selectImgView->setHidden(!current);
}

void YVQAMultiMeansCell::layoutSubviews() {
    // The base class runs first because it positions the text label; moving the label earlier
    // would be undone. At x 18 the text clears the mark, which ends at 14.
    UITableViewCell::layoutSubviews();
    CGRect f = textLabel()->frame();
    f.origin.x = 18;
    textLabel()->setFrame(f);
}
