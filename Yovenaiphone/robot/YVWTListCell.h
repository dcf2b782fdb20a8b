#pragma once
// A row of the world-records card's list: the record's picture (10, 11, 65, 52; the placeholder
// "qahotwt.png" without one), its title (bold 16) and its text without line breaks (at most 2
// lines, system font 13). C is the cell's width when it is made.
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UILabel;
class YVImageButton;
class YVTopWorldItem;

class YVWTListCell : public UITableViewCell {
public:
    YVWTListCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<YVImageButton> iconImageView;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> infoLabel;

    void updateContent(const std::shared_ptr<YVTopWorldItem>& record);
};
