#pragma once
// The expandable idiom row of the idiom card and the more-idioms list. Closed it shows its
// 40-point header: the dictionary icon, the idiom (`nameLabel`) and a small arrow. Open, under
// it: the pronunciation (y 40, 16 high), then from y 68 (37 without a pronunciation) each
// present text as a tag and a value fitted to it (line spacing 5, its top 2 above the tag's):
// "【释义】" meaning (+ 10), "【出处】" source (+ 10), then "了解详情" (15 high) when the idiom has a
// `lid`. An idiom with none of pronunciation, meaning and source has a grey name, "了解详情" on the
// name's line and ends at 28. update() makes the row y + 10 high when open, 40 when closed, and
// answers that height; the arrow turns half a turn (0.4 s) when the idiom is open. A single idiom
// (bSingle) shows no arrow and its header takes no taps.
//
// A header tap sends cellHeaderViewClick(indexPath), "了解详情" baikeSeeMore(lid). W is the
// cell's width when it is made.
#include <memory>
#include <string>

#include "Yovenaiphone/robot/YVRobotExpandRow.h"

class UILabel;
class YVIdiom;
class YVSpacingLabel;

class YVExpandCell : public YVRobotExpandRow {
public:
    YVExpandCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    void setIndexPath(const NSIndexPath& path) { indexPath = path; }
    void setDelegate(const std::shared_ptr<YVRobotRowDelegate>& d) { delegate = d; }
    // Shows the idiom open or closed after its bOpen; answers the row's new height.
    double update(const std::shared_ptr<YVIdiom>& idiom);
    void detailBtnClick() override;

    std::shared_ptr<UILabel> pinyinLabel;
    std::shared_ptr<YVSpacingLabel> meaningLabel, sourceLabel;
    std::shared_ptr<UILabel> meanInfoLabel, sourceInfoLabel;
    std::shared_ptr<YVIdiom> currentItem;
};
