#pragma once
// A row of the search screen: a default-style cell with grey selection and its own bottom line
// (320 × 0.5 points of #C8C8C8 at the cell's height − 1), whose picture and text sit a little
// further right than the platform's (5 and 2 points from system version 7 on, 12 before).
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UIImageView;

class YVSearchTableViewCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "YVSearchTableViewCell";

    YVSearchTableViewCell();

    std::shared_ptr<UIImageView> lineImgView;

    void layoutSubviews() override;
};
