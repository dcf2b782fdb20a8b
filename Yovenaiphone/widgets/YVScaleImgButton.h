#pragma once
// The bottom button of three looks: clickable ("bottomBtnNormal.png", "bottomBtnClick.png" when
// highlighted) or not ("bottomBtnGray.png", disabled); each background stretches between caps
// of 15 points on the left and right.
#include <string>

#include "platform/uikit/UIButton.h"

class YVScaleImgButton : public UIButton {
public:
    using UIButton::UIButton;

    std::string titleStr;

    void doAdjustCouldClick();
    void doAdjustCouldNotClick();
    // Nothing.
    void setClickEventWithTitle(const std::string& title) {}
};
