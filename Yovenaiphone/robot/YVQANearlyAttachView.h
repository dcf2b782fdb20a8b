#pragma once
// The action strip under an open place: the place's position (its address), the route, one more
// link and the call, each a text button and an icon button (either triggers the action, wired by
// the row). 290 × 121 with a phone number (the call area at (16, 90, 254, 26)), 82 high without;
// a 1-point border coloured #c3e0f3, clipping its content. loadFromNib() builds the layout the
// row's interface file gives it.
#include <memory>

#include "platform/uikit/UIView.h"

class UIButton;

class YVQANearlyAttachView : public UIView {
public:
    explicit YVQANearlyAttachView(const CGRect& frame);
    static std::shared_ptr<YVQANearlyAttachView> loadFromNib();

    std::shared_ptr<UIButton> positionBtn, dailBtn;
    std::shared_ptr<UIView> dailView;
    std::shared_ptr<UIButton> posIconBtn, gotoIconBtn, gotoBtn, leftIconBtn, leftBtn, dailIconBtn;

    // The border and clipping.
    void initUI();
    void awakeFromNib() { initUI(); }
};
