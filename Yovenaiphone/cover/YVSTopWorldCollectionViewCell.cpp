/*
 * Builds the grid's category cell in code. The factory hands its fixed frame to the interface-file
 * initializer, which creates both outlets and adds them to the content view, while the frame
 * initializer adds nothing.
 */
#include "Yovenaiphone/cover/YVSTopWorldCollectionViewCell.h"

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVSTopWorldCollectionViewCell> YVSTopWorldCollectionViewCell::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVSTopWorldCollectionViewCell>(CGRectMake(0, 0, kWidth, kHeight));
}

YVSTopWorldCollectionViewCell::YVSTopWorldCollectionViewCell(const CGRect& frame) : UICollectionViewCell(frame) {}

YVSTopWorldCollectionViewCell::YVSTopWorldCollectionViewCell(yv::InterfaceFile file)
    : UICollectionViewCell(file.frame) {
    // The interface file: the picture fills the cell above a 24-point band with the name.
    auto content = contentView();
    imageView = std::make_shared<UIImageView>(CGRectMake(0, 0, kWidth, kHeight - 24));
    imageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Aspect fill keeps the picture's proportions and lets it overflow its 145 × 88 frame, so
    // without clipping it would spill into the name's band.
    imageView->setClipsToBounds(true);
    content->addSubview(imageView);
    titleLabel = std::make_shared<UILabel>(CGRectMake(0, kHeight - 24, kWidth, 24));
    titleLabel->setFont(UIFont::systemFontOfSize(14));
    titleLabel->setTextAlignment(NSTextAlignment::Center);
    content->addSubview(titleLabel);
}
