#pragma once
// A number made of digit pictures, 21 points high, left to right: "1" 9 wide ("1.png", placed
// at y −0.5), "." 4 ("dot.png"), "%" 14 ("per.png"), "-" 9 ("minus.png"), every other character
// 11 ("<character>.png"). The frame keeps its origin and becomes (total width) × 21; with
// `scale` the view then shows at 65 % around its centre.
#include <string>

#include "platform/uikit/UIView.h"

class YVNumberView : public UIView {
public:
    static constexpr double kDigitHeight = 21;
    static constexpr double kScaledSize = 0.65;

    using UIView::UIView;

    void setNumber(const std::string& number, bool scale);
    // Removes every picture subview and resets the transform.
    void resetSubView();
};
