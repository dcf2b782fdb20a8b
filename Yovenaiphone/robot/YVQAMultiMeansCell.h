#pragma once
// A row of the encyclopedia card's meanings list: the meaning's name at x 18 and, on the row
// of the meaning shown, a 4 × 4 mark at (10, 14).
#include <memory>

#include "platform/uikit/UITableViewCell.h"

class UIImageView;

class YVQAMultiMeansCell : public UITableViewCell {
public:
    YVQAMultiMeansCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UIImageView> selectImgView;
    // Shows the row as current ("#0c82da", mark shown) or not ("#666666", mark hidden).
    void setCurrent(bool current);
    void layoutSubviews() override;
};
