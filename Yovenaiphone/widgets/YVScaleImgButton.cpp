/*
 * Switches a button's look by swapping its background pictures per control state; the unclickable
 * look also disables the button.
 */
#include "Yovenaiphone/widgets/YVScaleImgButton.h"

#include "platform/graphics/UIImage.h"

namespace {
// A name without a picture gives null, which is passed on as the background. The zero top and
// bottom insets leave the height without caps.
std::shared_ptr<UIImage> capped(const std::string& name) {
    auto picture = UIImage::imageNamed(name);
    return picture ? picture->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 15, 0, 15)) : nullptr;
}
}  // namespace

void YVScaleImgButton::doAdjustCouldClick() {
    setBackgroundImage(capped("bottomBtnNormal.png"), UIControlStateNormal);
    setBackgroundImage(capped("bottomBtnClick.png"), UIControlStateHighlighted);
}

void YVScaleImgButton::doAdjustCouldNotClick() {
    auto grey = capped("bottomBtnGray.png");
    setBackgroundImage(grey, UIControlStateNormal);
    setBackgroundImage(grey, UIControlStateDisabled);
    setEnabled(false);
}
