#pragma once
// The "more" card: a line leading to the similar community questions (emptyMoreSeeMore).
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVEmptyMoreView : public YVQACardView {
public:
    explicit YVEmptyMoreView(const CGRect& frame);

protected:
    void seeMoreClicked() override;
};
