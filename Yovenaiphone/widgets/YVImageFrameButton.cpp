/*
 * Builds the frame picture in a static function, so that another button class can lay the same
 * frame over itself.
 */
#include "Yovenaiphone/widgets/YVImageFrameButton.h"

#include "platform/uikit/UIImageView.h"

std::shared_ptr<UIImageView> YVImageFrameButton::makeFrameView(const YVImageButton& button) {
    const double height = button.frame().size.height == 0 ? 0 : 44;
    return button.makeFramePicture("imageframe.png", CGRectMake(-2, -1, 43, height));
}

void YVImageFrameButton::addFrame() { addSubview(makeFrameView(*this)); }
