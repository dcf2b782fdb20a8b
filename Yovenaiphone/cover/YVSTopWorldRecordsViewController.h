#pragma once
// The base of the two world-records lists (one category, keyword search): the records shown,
// the provider of the latest request, the rows — 102 points high, each opening its record's
// page — the banner header above them, and the messages of a failed answer. The page cursor
// (YVPullTableViewController::pageCursor) holds the request whose answer counts, the only one that
// may change the list (every request is asked through it, and a cleared list asks none), and the
// offset of keyword pages: the records received since the rows were last replaced, so a page
// shorter than ten moves the next one by what it held.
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
    std::shared_ptr<YVTopWorldProvider> topWorldProvider;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    // Deselects the row and pushes the record's page with a share button, titled "世界之最", with
    // the record's title as share info (nothing for a record without an address).
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

protected:
    // Holds `provider` as the latest request, the one whose answer counts.
    void askedFor(const std::shared_ptr<YVTopWorldProvider>& provider);
    // Appends a page's records, moves the keyword offset on by their number and reloads the rows.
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
