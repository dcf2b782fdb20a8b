#pragma once
// The phone-number card: one line per firm, name and number. Sends updateViewLayout.
//
// Least form: a card of lines (YVQACardView) fed with the same call as the card's own view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVFirmtel;

class YVQAPhoneView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void updatePhoneList(const std::shared_ptr<YVFirmtel>& firmtel);
    std::shared_ptr<YVFirmtel> firmtel;
};
