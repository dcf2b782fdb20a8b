#pragma once
// The base of the two world-records lists (one category, keyword search): the records shown,
// the provider of the latest request, the count of records received, the rows — 102 points
// high, each opening its record's page — the banner header above them, and the messages of a
// failed answer. Only the latest request's answer may change the list (isLatest).
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"

class YVTopWorld;
class YVTopWorldContainerObject;
class YVTopWorldProvider;

class YVSTopWorldRecordsViewController : public YVPullTableViewController, public TMDataProviderDelegate {
public:
    static constexpr int64_t kPageSize = 10;
    static constexpr const char* kServerUnavailable = "服务器数据不可用";
    static constexpr const char* kLoadFailed = "加载失败.";
    static constexpr const char* kAllLoaded = "已经全部加载了";
    static constexpr const char* kPageTitle = "世界之最";

    std::vector<std::shared_ptr<YVTopWorld>> dataArray;
    // Records received (since the rows were last replaced): the offset of keyword pages.
    int64_t searchResultOffset = 0;
    std::shared_ptr<YVTopWorldProvider> topWorldProvider;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    // Deselects the row and pushes the record's page with a share button, titled "世界之最", with
    // the record's title as share info (nothing for a record without an address).
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

protected:
    bool isLatest(const TMDataProvider* provider) const;
    // Appends a page's records and reloads the rows.
    void appendRecords(const std::vector<std::shared_ptr<YVTopWorld>>& records);
    // Registers the row's interface file with the table under its reuse identifier.
    void registerRows();
    // The 320 × 47 list header: the lowest 47 points of the 275-point channel banner, the rest
    // above it (nothing clips, so pulling the list down shows more of the banner).
    static std::shared_ptr<UIView> makeChannelHeader();
    // The answer when it is a successful one, else null after the loading cover flashed the
    // reason: "服务器数据不可用" without an answer or its result, the server's message (or that
    // text) for a failing status.
    static std::shared_ptr<YVTopWorldContainerObject> acceptedAnswer(const std::shared_ptr<TMSerializable>& result);
    // The loading cover's brief message.
    static void flash(const std::string& text);
};
