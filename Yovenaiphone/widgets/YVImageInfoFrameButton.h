#pragma once
// A remote-picture button with "imageInfoFrame.png" over it: at (-6, -6), 59 × 52 (0 in a
// dimension in which the button is 0 then), tag 2938, hidden with the button.
// makeToFrameButton swaps it for the plain frame of YVImageFrameButton, shown.
#include <cstdint>

#include "Yovenaiphone/widgets/YVImageButton.h"

class YVImageInfoFrameButton : public YVImageButton {
public:
    static constexpr int64_t kInfoFrameTag = 2938;

    using YVImageButton::YVImageButton;

    void awakeFromNib() override { addFrame(); }
    void addFrame() override;
    void makeToFrameButton();
};
