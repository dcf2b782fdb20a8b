/*
 * Shows a world record as a compact list row: picture on the left, title and short text on the
 * right. The constructor fixes positions and widths once, and updateContent refills the same views
 * for each record, then refits the text's height. Texts pass through the large panel's
 * cleanContent, so both forms drop line breaks alike.
 */
#include "Yovenaiphone/robot/YVWTListCell.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVWTCellView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVWTListCell::YVWTListCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // The text column starts at 81 and keeps 16 free at the right: a width of 320 gives labels 223
    // wide, ending at 304. Later changes of the cell's width do not reach them.
    const double C = frame().size.width;
    iconImageView = std::make_shared<YVImageButton>(CGRectMake(10, 11, 65, 52));
    iconImageView->imageView()->setContentMode(UIViewContentMode::ScaleAspectFill);
    iconImageView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    iconImageView->setUserInteractionEnabled(false);
    iconImageView->setClipsToBounds(true);
    addSubview(iconImageView);
    titleLabel = std::make_shared<UILabel>(CGRectMake(81, 11, C - 97, 16));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    titleLabel->setTextColor(colorFromHexString("#666666"));
    titleLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(titleLabel);
    infoLabel = std::make_shared<UILabel>(CGRectMake(81, 33, C - 97, 35));
    // The limit also caps the height measured in updateContent; longer text ends in an ellipsis.
    infoLabel->setNumberOfLines(2);
    infoLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    infoLabel->setFont(UIFont::systemFontOfSize(13));
    infoLabel->setTextColor(colorFromHexString("#999999"));
    infoLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(infoLabel);
}

void YVWTListCell::updateContent(const std::shared_ptr<YVTopWorldItem>& record) {
    // Every field is written on each fill, so a reused row keeps nothing of its last record.
    // An empty address is no address: the placeholder stays.
    iconImageView->setImageWithURL(record && YVRobotHasText(record->image) ? record->image : std::nullopt,
                                   UIImage::imageNamed("qahotwt.png"));
    // A null record empties both texts, and a record lacking one of them empties just that label.
    titleLabel->setText(record ? record->title.value_or("") : "");
    infoLabel->setText(YVWTCellView::cleanContent(record ? record->content : std::nullopt));
    // The width stays and the height is measured anew, so a short text does not keep the height of
    // a longer one before it. A label centres its text vertically, so a single line in a box for
    // two would sit too low.
    CGRect f = infoLabel->frame();
    f.size.height = std::ceil(infoLabel->sizeThatFits(CGSizeMake(f.size.width, 10000)).height);
    infoLabel->setFrame(f);
}
