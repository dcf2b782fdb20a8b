/*
 * Tags the frame picture when adding it, so that makeToFrameButton can find and replace it without
 * a member for it.
 */
#include "Yovenaiphone/widgets/YVImageInfoFrameButton.h"

#include "Yovenaiphone/widgets/YVImageFrameButton.h"
#include "platform/uikit/UIImageView.h"

void YVImageInfoFrameButton::addFrame() {
    const CGSize size = frame().size;
    auto view =
        makeFramePicture("imageInfoFrame.png", CGRectMake(-6, -6, size.width == 0 ? 0 : 59, size.height == 0 ? 0 : 52));
    view->setTag(kInfoFrameTag);
    addSubview(view);
}

void YVImageInfoFrameButton::makeToFrameButton() {
    for (const auto& sub : std::vector(subviews()))
        if (sub->tag() == kInfoFrameTag) sub->removeFromSuperview();
    auto plain = YVImageFrameButton::makeFrameView(*this);
    // makeFrameView takes over the button's hidden state, which must not apply here.
    plain->setHidden(false);
    addSubview(plain);
}
