#pragma once
// A place row of the nearby card and list: the name, the average price ("暂无" without one; price
// and caption hidden for sources without prices), the tags (each followed by one blank), the
// distance ("%.1fm" below 1000, else "%.1fKm"; nothing without one), the stars (Star / 10) and,
// below the closed height, the action strip (YVQANearlyAttachView). The row is 310 wide, 97 high
// closed and 222 open; its `rowHeight` is 97 closed, 222 open with a phone number and 183 open
// without one (the strip's call area then shrinks away). "NULL" stands for an absent value.
//
// The four actions (either button of a pair) tell the delegate attachPostionClick(coord_url),
// attachGotoClick(goto_url), attachLeftClick(left_url) and attachDailClick(PhoneNo).
// loadFromNib() builds the layout the design's interface file "YVQANearlyCell" gives.
#include <memory>
#include <string>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

class UILabel;
class YVQACardDelegate;
class YVQAItem;
class YVQANearlyAttachView;
class YVQAReplyObject;
class YVStarGroupView;

class YVQANearlyCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "nearly";
    static constexpr double kClosedHeight = 97;
    static constexpr double kOpenHeight = 222;
    static constexpr double kOpenWithoutPhoneHeight = 183;
    static constexpr int64_t kNoPriceSource = 10003;

    YVQANearlyCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<YVQANearlyCell> loadFromNib();

    std::weak_ptr<YVQACardDelegate> delegate;
    std::shared_ptr<UILabel> positionNameLabel, AvgPriceLabel, AvgPriceInfoLabel, snapLabel, distanceLabel;
    std::shared_ptr<YVStarGroupView> starGroupView;
    std::shared_ptr<YVQANearlyAttachView> QANearlyAttachView;
    double rowHeight = kClosedHeight;
    std::shared_ptr<YVQAItem> curItem;
    std::shared_ptr<UIView> seperatorView;

    void updateCellWithData(const std::shared_ptr<YVQAItem>& item, const NSIndexPath& indexPath);
    void configPriceLabel(const std::shared_ptr<YVQAReplyObject>& reply);
    double getHeight() const { return rowHeight; }

    void attachPostionClick();
    void attchGotoClick();
    void attchLeftClick();
    void attchDailClick();

    // The texts a place shows.
    static std::string priceText(const std::optional<std::string>& avgPrice);
    static std::string tagsText(const std::optional<std::string>& snapTags);
    static std::string distanceText(const std::optional<std::string>& distance);
};
