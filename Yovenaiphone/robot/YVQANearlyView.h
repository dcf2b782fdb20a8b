#pragma once
// The nearby-places card: one line per place (name and distance); a tapped line sends shopItemClick with its item.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVQAReplyObject;

class YVQANearlyView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void updateNearlyList(const std::shared_ptr<YVQAReplyObject>& entry);
    std::shared_ptr<YVQAReplyObject> entry;

protected:
    void rowClicked(size_t index) override;
};
