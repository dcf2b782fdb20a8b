/*
 * Lays a label over a picture of the same size, so that a new number rewrites only the label's
 * text.
 */
#include "Yovenaiphone/widgets/YVHintMessageView.h"

#include <string>

#include "platform/graphics/UIImage.h"

YVHintMessageView::YVHintMessageView(const CGRect& frame) : UIView(frame) {
    imageView = std::make_shared<UIImageView>(bounds());
    imageView->setImage(UIImage::imageNamed("hintImage.png"));
    addSubview(imageView);
    numberLabel = std::make_shared<UILabel>(bounds());
    numberLabel->setBackgroundColor(UIColor::clearColor());
    numberLabel->setTextAlignment(NSTextAlignment::Center);
    numberLabel->setTextColor(UIColor::whiteColor());
    addSubview(numberLabel);
}

// The number is printed as given: 0 reads "0条新消息" and a negative one keeps its sign.
void YVHintMessageView::setNumberLabelNumber(int64_t n) { numberLabel->setText(std::to_string(n) + "条新消息"); }
