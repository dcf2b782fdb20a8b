#pragma once
// A remote-picture button with "imageframe.png" over it: at (-2, -1), 43 wide and 44 high (0
// high when the button's height is 0 then), hidden with the button.
#include <memory>

#include "Yovenaiphone/widgets/YVImageButton.h"

class YVImageFrameButton : public YVImageButton {
public:
    using YVImageButton::YVImageButton;

    void awakeFromNib() override { addFrame(); }
    void addFrame() override;

    // The frame picture view for a button as it is now (also used by YVImageInfoFrameButton).
    static std::shared_ptr<UIImageView> makeFrameView(const YVImageButton& button);
};
