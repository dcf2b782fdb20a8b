/*
 * Builds a chooser row and lets rows replace one another's choice mark by broadcast instead of by
 * references between them. The constructor makes the subviews; awakeFromNib then colours them and
 * subscribes the row, so a row hears the broadcast only after that second step. Selecting a row
 * posts the notification, whose handler hides the mark, and then shows the mark on that row alone.
 */
#include "Yovenaiphone/answertab/YVBoxTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/SHXSectionHeaderView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVBoxTableViewCell> YVBoxTableViewCell::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVBoxTableViewCell>(CGRectMake(0, 0, 320, kHeight), kReuseIdentifier);
}

YVBoxTableViewCell::YVBoxTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    UIView& c = *contentView();
    titleLabel = std::make_shared<UILabel>(CGRectMake(40, 0, 220, kHeight));
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    c.addSubview(titleLabel);
    // The x position is 320 - 16 - 18 = 286, so the 18-point mark ends 16 points before the right
    // edge of a 320-point row.
    chooseImg = std::make_shared<UIImageView>(CGRectMake(320 - 16 - 18, 15, 18, 14));
    chooseImg->setImage(UIImage::imageNamed("expandTableViewChoose.png"));
    chooseImg->setHidden(true);
    c.addSubview(chooseImg);
    separateLine = std::make_shared<UIView>(CGRectMake(0, kHeight - 1, 320, 1));
    c.addSubview(separateLine);
}

YVBoxTableViewCell::~YVBoxTableViewCell() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void YVBoxTableViewCell::awakeFromNib() {
    separateLine->setBackgroundColor(colorFromHexString("#eaeaea"));
    setBackgroundColor(colorFromHexString("#fbfbfb"));
    contentView()->setBackgroundColor(colorFromHexString("#fbfbfb"));
    titleLabel->setTextColor(colorFromHexString("#606060"));
    CGRect t = titleLabel->frame();
    t.origin.x = 47;
    titleLabel->setFrame(t);
    CGRect s = separateLine->frame();
    separateLine->setFrame(CGRectMake(28, s.origin.y, frame().size.width, 1));
    NSNotificationCenter::defaultCenter().addObserver(self(), SHXSectionHeaderView::kAllDeselectNotification,
                                                      yv::weakBind(this, &YVBoxTableViewCell::deSelectChooseImg));
}

void YVBoxTableViewCell::showImage(bool show) { chooseImg->setHidden(!show); }

void YVBoxTableViewCell::deSelectChooseImg() { chooseImg->setHidden(true); }

void YVBoxTableViewCell::setSelected(bool selected, bool animated) {
    // No platform selection look: a selected row marks itself, a deselection keeps the mark.
    if (!selected) return;
    // Post first, show second: this row observes the same notification, so a mark shown before the
    // post would be hidden again by its own deSelectChooseImg.
    NSNotificationCenter::defaultCenter().postNotificationName(SHXSectionHeaderView::kAllDeselectNotification);
    showImage(true);
}

// Calls the base class directly, because the override above returns early on a deselection; the
// platform's selected state is cleared while the choice mark stays as it is.
void YVBoxTableViewCell::dealWithCellChooseCancel() { UITableViewCell::setSelected(false, false); }
