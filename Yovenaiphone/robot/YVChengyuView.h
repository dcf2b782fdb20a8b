#pragma once
// The idiom card: the answer's idioms as expandable rows (YVExpandCell) in a table of the card's
// size, at most 5, and the footer strip with "查看更多" when the answer has 5 or more idioms.
// Opening an idiom closes the one opened before; a header tap flips the tapped idiom and animates
// (0.5 s) the reload and the new height. One idiom alone is open from the start and cannot be
// closed. The open flags live in the answer's own records.
//
// Tells its delegate (the answer page): updateViewLayout after each height change,
// idiomSeeMore(listArray) from "查看更多", and for "了解详情" first the tap report (subtype
// "idiom", "lid", the page's rid) and then baikeSeeMore(lid).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/robot/YVRobotRowDelegate.h"
#include "platform/uikit/UITableView.h"

class YVIdiomsObject;
class YVIdiom;

class YVChengyuView : public YVQACardView,
                      public UITableViewDataSource,
                      public UITableViewDelegate,
                      public YVRobotRowDelegate {
public:
    static constexpr int64_t kMaxRows = 5;
    static constexpr const char* kReuseIdentifier = "Cell";

    using YVQACardView::YVQACardView;
    void build() override;

    std::vector<std::shared_ptr<YVIdiom>> listArray;
    // What the page's longer list shows: copies of the answer's idioms, set by the card's maker.
    std::vector<std::shared_ptr<YVIdiom>> longerList;
    std::shared_ptr<YVIdiom> lastItem;
    int64_t lastRow = -1;

    void loadIdiomData(const std::shared_ptr<YVIdiomsObject>& idioms);
    void seeMore() override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void cellHeaderViewClick(const NSIndexPath& indexPath) override;
    void baikeSeeMore(const std::optional<std::string>& lemmaID) override;
};
