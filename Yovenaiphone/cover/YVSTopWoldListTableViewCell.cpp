/*
 * Builds a list row from fixed frames, colours it, then fills it from one record at a time. The
 * interface-file constructor creates the four views and adds them to the content view;
 * awakeFromNib then gives the texts and the line their colours, which the constructor leaves
 * unset. initData touches only the picture and the two labels, so it can run again on each reuse.
 */
#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVSTopWoldListTableViewCell> YVSTopWoldListTableViewCell::loadFromInterfaceFile(
    const std::string& reuseIdentifier) {
    return yv::loadFromInterfaceFile<YVSTopWoldListTableViewCell>(CGRectMake(0, 0, 320, kHeight), reuseIdentifier);
}

// Leaves all four view pointers null, which is why awakeFromNib and initData test each one before
// using it.
YVSTopWoldListTableViewCell::YVSTopWoldListTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

YVSTopWoldListTableViewCell::YVSTopWoldListTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    // The interface file: a 100 × 78 picture on the left, the title on one line and up to three
    // lines of description beside it.
    setFrame(file.frame);
    auto content = contentView();
    content->setFrame(bounds());
    // Margins are 12 points: the picture ends at x = 112, the texts start at 124 and end at 308 of
    // 320, and picture and description both end at y = 90 of 102.
    theImage = std::make_shared<YVImageView>(CGRectMake(12, 12, 100, 78));
    theImage->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Aspect fill can draw beyond the frame, so without clipping a wide picture would run under
    // the texts.
    theImage->setClipsToBounds(true);
    content->addSubview(theImage);
    titleLabel = std::make_shared<UILabel>(CGRectMake(124, 12, 184, 20));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
    content->addSubview(titleLabel);
    desLabel = std::make_shared<UILabel>(CGRectMake(124, 36, 184, 54));
    desLabel->setFont(UIFont::systemFontOfSize(13));
    desLabel->setNumberOfLines(3);
    desLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    content->addSubview(desLabel);
    seperateLine = std::make_shared<UIView>(CGRectMake(0, kHeight - 0.5, file.frame.size.width, 0.5));
    content->addSubview(seperateLine);
}

void YVSTopWoldListTableViewCell::awakeFromNib() {
    if (titleLabel) titleLabel->setTextColor(colorFromHexString("#666666"));
    if (desLabel) desLabel->setTextColor(colorFromHexString("#999999"));
    if (!seperateLine) return;
    seperateLine->setBackgroundColor(colorFromHexString("#E9E9E9"));
    // Measured from the content view's current size, replacing the constructor's fixed frame; at
    // 320 × 102 the line sits at y = 101.5.
    const CGSize size = contentView()->frame().size;
    seperateLine->setFrame(CGRectMake(0, size.height - 0.5, size.width, 0.5));
}

void YVSTopWoldListTableViewCell::initData(const YVTopWorld& record) {
    if (theImage) {
        // Cleared first so that a reused row whose new record has no address drops the earlier
        // picture.
        theImage->setImage(nullptr);
        if (record.image) theImage->setImageWithURL(record.image, UIImage::imageNamed(kPlaceholderPicture));
    }
    // Why the labels are emptied for a missing text: rows are reused, and a record without a
    // title would otherwise show the title of the record the row held before.
    if (titleLabel) titleLabel->setText(record.title.value_or(""));
    if (desLabel)
        desLabel->setAttributedText(yv::AttributedText{yv::TextRun{record.content.value_or(""), nullptr, nullptr}},
                                    kDescriptionLineSpacing);
}
