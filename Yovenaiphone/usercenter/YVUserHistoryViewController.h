#pragma once
// What "我的提问" and "我的回答" share: a pull-to-refresh list of the signed-in user's history
// records, ten a page, each next page named by the history id of the last row ("beforeitem"),
// not by an offset, with no cap. A page shorter than ten ends the list ("已加载全部"); a full
// page offers the pull-up. A tap opens the record's screen (the subclass says which: a detail
// screen, or the asking screen for a record that failed the audit). "refreshAfterReAskOrReanswer"
// reloads the first page.
//
// Requests: the first page (pull-down, first load, reload) goes to the network, or to the stored
// answer of the same request when offline; a next page always goes to the network. Each request
// replaces the one before, whose answer is then ignored, so a reload during a load-more discards
// that page. A last row without a history id ends the paging instead of asking for the first
// page again. Failures (no answer or no result record "服务器数据不可用", a refused status with
// its message or "服务器数据错误", a transport error's description) end the refresh and show an
// immediate toast; the rows and the footer stay; a parse failure shows nothing. Nobody is signed
// out by these lists. An empty list shows one full-height placeholder row once an answer came.
//
// Record is YVUserQuestionObject or YVUserAnswerObject (instantiated in the source). Main
// thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"

class TMSerializable;
class YVCatalogueProvider;
class YVStatusObject;

template <class Record>
class YVUserHistoryViewController : public YVPullTableViewController,
                                    public TMDataProviderDelegate,
                                    public UINavigationBarDelegate {
public:
    static constexpr int64_t kStep = 10;
    static constexpr const char* kReuseIdentifier = "UserQuestionCell";
    static constexpr const char* kReloadNotification = "refreshAfterReAskOrReanswer";
    static constexpr const char* kNoData = "服务器数据不可用";
    static constexpr const char* kDataError = "服务器数据错误";
    static constexpr const char* kAllLoaded = "已加载全部";

    std::shared_ptr<YVCatalogueProvider> provider;
    std::vector<std::shared_ptr<Record>> questionsData;
    bool judgeBeginFinished = false;
    std::shared_ptr<YVNavigationBar> navigationBar;

    void viewDidLoad() override;
    void beginToReloadData(int64_t refreshPos) override;
    void pulledDown();
    void pulledUp();
    void onLoadDataError(const std::string& text);
    void updateForPlaceholderCell();
    void refreshDataByReAskOrReAnswer();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) override;

    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

protected:
    // One page answer, read: its result record and its records (none when the list is absent).
    struct Page {
        std::shared_ptr<YVStatusObject> result;
        std::vector<std::shared_ptr<Record>> records;
    };
    virtual const char* barTitle() const = 0;
    virtual const char* placeholderText() const = 0;
    // The page request for the cursor ("" for the first page), count kStep.
    virtual std::shared_ptr<YVCatalogueProvider> makeProvider(const std::string& cursor) const = 0;
    // Nothing when the answer is not of the list's answer class.
    virtual std::optional<Page> readPage(const std::shared_ptr<TMSerializable>& answer) const = 0;
    // The history id naming the page after this record.
    virtual std::optional<std::string> cursorOf(const Record& record) const = 0;
    virtual std::shared_ptr<UITableViewCell> makeCell() const = 0;
    virtual void fillCell(UITableViewCell& cell, const std::shared_ptr<Record>& record) const = 0;
    virtual double heightOf(const Record* record) const = 0;
    // The screen a tap on the record opens.
    virtual std::shared_ptr<UIViewController> screenFor(const std::shared_ptr<Record>& record) const = 0;

private:
    void send(const std::string& cursor, bool firstPage);
    void endPaging();
};
