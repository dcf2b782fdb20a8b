#pragma once
// A row of the "我的" tab with an indicator on it: a number badge (style 0, "iconMsgIndicator.png"
// at 130, 14, with the count in white 10-point text, hidden for 0), a "new" sign (style 1,
// "moreViewNewSign.png" at 90, 16, 35 × 13) or none (style 2). Setting a style removes the
// indicator shown before; any other style value changes nothing. The badge grows with its count:
// the label takes the count's fitting width (measured within 60 points) when that exceeds the
// badge's width, and the badge becomes the label's width plus 2 points.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

class YVIndicatorCell : public UITableViewCell {
public:
    enum IndicatorStyle : int64_t { kNumberBadge = 0, kNewSign = 1, kNoIndicator = 2 };

    // initWithStyle:reuseIdentifier:indicatorStyle:
    YVIndicatorCell(UITableViewCellStyle style, const std::string& reuseIdentifier, int64_t indicatorStyle);

    std::shared_ptr<UIImageView> indicatorImgView;  // the badge or the sign; none with style 2
    std::shared_ptr<UILabel> indicatorLabel;        // the count, style 0 only

    void setIndicatorStyle(int64_t style);
    void setMsgCount(int64_t count);
    void setNewIconHidden(bool hidden);
    void setIndicatorViewHidden(bool hidden);
};
