#pragma once
// One knowledge row of the QQ-group guest page: a question title (15-point, 0 to 30) over its
// answer text (12-point, as many lines as fit in 30 to 80), both 20 points in. Made only with a
// style and reuse identifier (registered with the table); setData fills the sample entry.
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UILabel;

class YVQQGroupGuestStatueCell : public UITableViewCell {
public:
    static constexpr double RectX = 20;
    static constexpr const char* kSampleTitle = "仓鼠一天吃多少";

    YVQQGroupGuestStatueCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> contentLabel;

    void setData();
    static std::string sampleText();
};
