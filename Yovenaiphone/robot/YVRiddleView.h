#pragma once
// The riddle card: the first 3 riddles (5 when found by answer) with their answers; "查看更多" when it has more (never
// for a fuzzy face match). Sends updateViewLayout after changing height, riddleSeeMore with its whole list.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVRiddlesObject;
class YVRiddleObject;

class YVRiddleView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void loadRiddleData(const std::shared_ptr<YVRiddlesObject>& riddles);
    std::shared_ptr<YVRiddlesObject> riddles;

protected:
    void seeMoreClicked() override;
};
