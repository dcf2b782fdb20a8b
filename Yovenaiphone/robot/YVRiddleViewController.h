#pragma once
// The more-riddles list "更多谜语": every riddle of one robot answer in riddle rows laid out by
// the answer's hit type (`propertyTag`), paged locally (see YVRobotPagedListViewController).
// The opener sets dataSource, propertyTag and rid, then pushes it. Rows do nothing when tapped;
// the screen sends no request. A row's height is computed from its texts on first request and
// cached as decimal text:
//   face: 10 without one, else its spaced measure (16 points, width 300) + 20; then
//   "by_answer": + hint (14 points, width 237, rounded up) + 10;
//   "by_category": + answer (14 points, width 237) + 10;
//   any other type or none: hint as above, answer as above, + explanation (spaced, 14 points,
//   width 237) + 10 — each only when present (an empty text is present).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVRobotPagedListViewController.h"

class YVRiddleObject;

class YVRiddleViewController : public YVRobotPagedListViewController {
public:
    YVRiddleViewController();

    std::vector<std::shared_ptr<YVRiddleObject>> listArray;
    std::vector<std::shared_ptr<YVRiddleObject>> dataSource;
    std::optional<std::string> propertyTag;
    std::optional<std::string> rid;  // kept for the opener; the screen sends nothing
    void setDataSource(const std::vector<std::shared_ptr<YVRiddleObject>>& list) { dataSource = list; }
    void setPropertyTag(const std::optional<std::string>& tag) { propertyTag = tag; }
    void setRid(const std::optional<std::string>& value) { rid = value; }

    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double getCellHeightWithIndexPath(const NSIndexPath& indexPath);
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;

    size_t shownCount() const override { return listArray.size(); }
    size_t sourceCount() const override { return dataSource.size(); }

protected:
    void showFirst(size_t count) override;
};
