#pragma once
// The result screen's ornamental separator: two short lines (#F2E0BB) at the vertical middle,
// one 35 points from the left edge and one ending 35 points from the right, with a diamond
// picture centred between them.
#include "platform/uikit/UIView.h"

class YVRiddleGameFinishSeprateLineView : public UIView {
public:
    static constexpr double kLineWidth = 120;
    explicit YVRiddleGameFinishSeprateLineView(const CGRect& frame);
};
