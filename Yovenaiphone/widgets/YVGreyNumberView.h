#pragma once
// A number made of grey digit pictures, 21 points high, left to right: "1" 9 wide ("grey1.png"),
// "." 4 ("greydot.png"), "%" 14 ("greyper.png"), "-" and every other character 11
// ("grey<character>.png"). The frame keeps its origin and becomes (total width) × 21.
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class YVGreyNumberView : public UIView {
public:
    static constexpr double kDigitHeight = 21;

    using UIView::UIView;
    explicit YVGreyNumberView(yv::InterfaceFile file) : UIView(file.frame) {}
    void awakeFromNib() {}

    void setNumber(const std::string& number);
    // Removes every picture subview.
    void resetSubView();
};
