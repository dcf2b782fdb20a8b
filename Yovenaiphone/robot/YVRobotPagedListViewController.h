#pragma once
// The common part of the answer robot's longer lists (idioms, poems, riddles): a screen with its
// own bar that pages locally through the records its opener handed over, 20 rows a page and at
// most 500 rows, with the paged-list base's pull-down (first page again) and pull-up (next page).
//
// A load (beginToReloadData) cuts the page from the records at once and keeps it aside; 0.5
// seconds later finishLoadData swaps it in, reloads the table and sets the footer: the load-more
// footer while rows remain, else the static "已加载全部" (the cursor's offset then 500, so a pull-up adds
// nothing until a pull-down starts over). The table therefore never counts rows the list does
// not hold. A pull-up that would start at row 500 or later adds nothing, ends the loading state
// at once and shows the end text.
//
// Subclasses own the records: they answer how many there are and take the new row count.
// Row heights are cached per row key ("section-row") as decimal text. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UINavigationBar.h"

class YVNavigationBar;

class YVRobotPagedListViewController : public YVPullTableViewController, public UINavigationBarDelegate {
public:
    static constexpr int64_t kOffset = 20;         // rows a page
    static constexpr int64_t kMessageLimit = 500;  // offset cap, and offset once all is shown
    static constexpr double kPageDelay = 0.5;      // seconds between a load and its rows
    static constexpr double kFoldedHeight = 40;    // a closed row of the idiom and poem lists
    static constexpr const char* kEndText = "已加载全部";

    std::shared_ptr<YVNavigationBar> naviBar;
    std::map<std::string, std::string> heightDic;

    // The base's set-up, a white view, the bar (back word and title), the pull-down header, the
    // first page (header closed at once), separator inset (0, 11, 0, 11) and colour 0xE9E9E9FF.
    void viewDidLoad() override;
    // 0: the first page; 1: the next page (nothing beyond row 500); other values: nothing.
    void beginToReloadData(int64_t refreshPos) override;
    // Cuts the page at the cursor's offset (after the first rows again for a pull-down) and schedules
    // finishLoadData. The pending step keeps the screen alive until it has run.
    void getMessageBox();
    // Ends the load, swaps the page in, reloads and sets the footer.
    void finishLoadData();
    // The load-more footer while some records are not shown yet, else the end text.
    void setFooterForList();

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

    // "section-row" of the index path.
    static std::string rowKey(const NSIndexPath& indexPath);
    // The cached height of the row, read back as a float, or nothing.
    std::optional<double> cachedHeight(const NSIndexPath& indexPath) const;
    void cacheHeight(const NSIndexPath& indexPath, double height);

    // Number of rows the list shows now.
    virtual size_t shownCount() const = 0;
    // Number of records handed over.
    virtual size_t sourceCount() const = 0;

protected:
    YVRobotPagedListViewController(std::string title, std::string backWord);
    // The list becomes the first `count` records.
    virtual void showFirst(size_t count) = 0;
    // After a header tap changed row `row`: reload, bring the bottom into view when the last
    // row opened, and set the footer again.
    void rowToggled(int64_t row, bool nowOpen);

private:
    std::string title_;
    std::string backWord_;
    size_t pendingCount_ = 0;
};

// The fold rule of the idiom and poem lists: the record opened last closes when another one is
// tapped; the tapped one flips and becomes the last. Answers whether it is open now.
template <class Record>
bool YVRobotToggleRecord(std::shared_ptr<Record>& lastItem, const std::shared_ptr<Record>& record) {
    if (!record) return false;
    if (lastItem && lastItem != record) lastItem->bOpen = false;
    record->bOpen = !record->bOpen;
    lastItem = record;
    return record->bOpen;
}
