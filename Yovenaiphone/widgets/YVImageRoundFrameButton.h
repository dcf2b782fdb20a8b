#pragma once
// A remote-picture button with the round frame "messageTypeImage5.png" over it: at (-1, -1),
// 29 × 30 (0 in a dimension in which the button is 0 then), hidden with the button.
#include "Yovenaiphone/widgets/YVImageButton.h"

class YVImageRoundFrameButton : public YVImageButton {
public:
    using YVImageButton::YVImageButton;

    void awakeFromNib() override { addFrame(); }
    void addFrame() override;
};
