#pragma once
// The base of the two world-records lists (one category, keyword search): the records shown,
// the provider of the latest request, the count of records received, and the rows — 102
// points high, each opening its record's page. Only the latest request's answer may change
// the list (isLatest).
#include <memory>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/shell/YVPullTableViewController.h"

class YVTopWorld;
class YVTopWorldProvider;

class YVSTopWorldRecordsViewController : public YVPullTableViewController, public TMDataProviderDelegate {
public:
    std::vector<std::shared_ptr<YVTopWorld>> dataArray;
    // Records received (since the rows were last replaced): the offset of keyword pages.
    int64_t searchResultOffset = 0;
    std::shared_ptr<YVTopWorldProvider> topWorldProvider;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    // Deselects the row and opens the record's page (nothing for a record without an address).
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

protected:
    bool isLatest(const TMDataProvider* provider) const;
    // Appends a page's records and reloads the rows.
    void appendRecords(const std::vector<std::shared_ptr<YVTopWorld>>& records);
};
