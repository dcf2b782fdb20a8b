#pragma once
// The more-idioms list "更多成语": every idiom of the robot's answer as an expandable row
// (YVExpandCell), paged locally (see YVRobotPagedListViewController). A header tap opens the
// row and closes the one opened before; opening the last row scrolls the table to its bottom.
// A row's encyclopedia button sends the report (subtype "idiom", "lid", "rid") and opens the
// lemma page. Closed rows are 40 high; a row's open height is measured once and cached.
// The list sizes its rows by its own rule (openHeight):
//   68 with a pronunciation, else 37; + meaning + 10; + source + 10; + 15 with a lemma id;
//   28 instead when the idiom has no meaning, source or pronunciation; then + 12 with a source,
//   else + 8 (each text in the system font of 14, line spacing 5, 237 wide and at most 1000
//   high, rounded up).
//
// The opener closes every idiom, sets rid and dataSource (its own copy of the idioms, whose
// bOpen this screen changes) and pushes it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVRobotPagedListViewController.h"
#include "Yovenaiphone/robot/YVRobotRowDelegate.h"

class YVIdiom;

class YVChengyuViewController : public YVRobotPagedListViewController, public YVRobotRowDelegate {
public:
    YVChengyuViewController();

    std::vector<std::shared_ptr<YVIdiom>> dataSource;
    std::optional<std::string> rid;
    std::shared_ptr<YVIdiom> lastItem;
    std::vector<std::shared_ptr<YVIdiom>> listArray;
    void setRid(const std::optional<std::string>& value) { rid = value; }
    void setDataSource(const std::vector<std::shared_ptr<YVIdiom>>& list) { dataSource = list; }

    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double getCellHeightWithIndexPath(const NSIndexPath& indexPath);
    // The list's open height of an idiom (see above).
    static double openHeight(const YVIdiom& idiom);

    void cellHeaderViewClick(const NSIndexPath& indexPath) override;
    void baikeSeeMore(const std::optional<std::string>& lemmaID) override;

    size_t shownCount() const override { return listArray.size(); }
    size_t sourceCount() const override { return dataSource.size(); }

protected:
    void showFirst(size_t count) override;
};
