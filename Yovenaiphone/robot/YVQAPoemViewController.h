#pragma once
// The more-poems list "更多诗词": every poem of the robot's answer as a folding row
// (YVQAPoemCell), paged locally (see YVRobotPagedListViewController). A header tap unfolds the
// row and folds the one tapped before; unfolding the last row scrolls the table to its bottom.
// "了解详情" sends the report (subtype "verse", the full record's "title", "rid") and opens the
// poem detail page with the full record. Folded rows are 40 high; a row's unfolded height is
// measured once and cached, by the list's own rule (openHeight):
//   40 with a title that is not empty, else 10; + author + 8; + dynasty + 8;
//   + min(text, 35) + 10; + 15 with an annotation; 28 instead when there is no author, dynasty
//   or text; then + 15 (texts in the system font of 14, 237 wide, each rounded up).
//
// The opener sets dataSource (the records as shown), orginalArray (the full records at the same
// positions), propertyTag (the field the poems are about, or none) and rid, then pushes it. The
// records are shared with the opener: folding changes them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVRobotPagedListViewController.h"
#include "Yovenaiphone/robot/YVRobotRowDelegate.h"

class YVVerseObject;

class YVQAPoemViewController : public YVRobotPagedListViewController, public YVRobotRowDelegate {
public:
    YVQAPoemViewController();
    ~YVQAPoemViewController() override;

    std::vector<std::shared_ptr<YVVerseObject>> listArray;
    std::vector<std::shared_ptr<YVVerseObject>> orginalArray;
    std::vector<std::shared_ptr<YVVerseObject>> dataSource;
    std::shared_ptr<YVVerseObject> lastItem;
    std::optional<std::string> propertyTag;
    std::optional<std::string> rid;
    void setDataSource(const std::vector<std::shared_ptr<YVVerseObject>>& list) { dataSource = list; }
    void setOrginalArray(const std::vector<std::shared_ptr<YVVerseObject>>& list) { orginalArray = list; }
    void setPropertyTag(const std::optional<std::string>& tag) { propertyTag = tag; }
    void setRid(const std::optional<std::string>& value) { rid = value; }

    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double getCellHeightWithIndexPath(const NSIndexPath& indexPath);
    // The list's unfolded height of a record (see above).
    static double openHeight(const YVVerseObject& verse);
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;

    void cellHeaderViewClick(const NSIndexPath& indexPath) override;
    void poemDetail(const std::shared_ptr<YVVerseObject>& verse) override;

    size_t shownCount() const override { return listArray.size(); }
    size_t sourceCount() const override { return dataSource.size(); }

protected:
    void showFirst(size_t count) override;

private:
    std::shared_ptr<YVVerseObject> rowRecord(const NSIndexPath& indexPath) const;
};
