#pragma once
// The stack of a question's supplements in the detail header: one
// YVMutipleHeadSupplementSoloView per supplement in list order (the first marked first, the last
// marked last), each at x 0, width 320, below the ones before it; its own height is their sum
// (0 without supplements), its x, y and width stay. Main thread only.
#include <memory>

#include "platform/uikit/UIView.h"

class YVQuestionDetail;

class YVMutipleHeadSupplementView : public UIView {
public:
    using UIView::UIView;

    void initData(const std::shared_ptr<YVQuestionDetail>& question);
};
