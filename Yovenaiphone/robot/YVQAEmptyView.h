#pragma once
// The nothing-found card: a line saying the robot has no answer and a button asking the community (ask with no sender).
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVQAEmptyView : public YVQACardView {
public:
    explicit YVQAEmptyView(const CGRect& frame);

protected:
    void rowClicked(size_t index) override;
};
