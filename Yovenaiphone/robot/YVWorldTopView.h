#pragma once
// The world-records card: one line per record; a tapped line sends worldTopItemClick. Sends updateViewLayout.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVTopWorldItem;

class YVWorldTopView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void updateContent(const std::vector<std::shared_ptr<YVTopWorldItem>>& items);
    std::vector<std::shared_ptr<YVTopWorldItem>> items;

protected:
    void rowClicked(size_t index) override;
};
