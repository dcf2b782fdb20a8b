/*
 * Sizes the frame picture from the button's width and height at the moment it is added, each
 * judged separately.
 */
#include "Yovenaiphone/widgets/YVImageRoundFrameButton.h"

#include "platform/uikit/UIImageView.h"

void YVImageRoundFrameButton::addFrame() {
    const CGSize size = frame().size;
    addSubview(makeFramePicture("messageTypeImage5.png",
                                CGRectMake(-1, -1, size.width == 0 ? 0 : 29, size.height == 0 ? 0 : 30)));
}
