#pragma once
// The daily magazine ("悠维日刊"): its issues in the order the service sends them, ten per page,
// with pull-down refresh and pull-up loading; tapping an article opens the article pager on it
// with all the articles. Opened by the highlights hub with plain construction.
//
// Requests go to the service while a connection is available and are answered from the stored
// copy only without one, so a refresh brings new issues. No page past offset 490 is asked for:
// at that cap the list ends with "已加载全部". A failed or refused page (status other than 0) is
// asked for again by the next pull-up. Only the answer of the newest request is used. A failure
// that leaves the list without issues (also an unreadable answer, which shows no toast) leaves
// "加载失败，下拉可重新加载" where the rows would be, until issues arrive. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"

class YVDailyObject;
class YVDailyProvider;
class YVDailyContainerObject;
struct NSNotification;
class UILabel;

class YVNewDailyViewController : public YVPullTableViewController,
                                 public TMDataProviderDelegate,
                                 public UINavigationBarDelegate {
public:
    static constexpr const char* kPageName = "newDailyViewController";
    static constexpr int64_t kStep = 10;
    static constexpr int64_t kLastOffset = 499;
    static constexpr const char* kDataError = "数据错误，请稍候重试.";
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr const char* kAllLoaded = "已加载全部";
    static constexpr const char* kLoadFailed = "加载失败，下拉可重新加载";

    YVNewDailyViewController() { pageCursor = yv::PageCursor(kStep, kLastOffset + 1); }

    std::vector<std::shared_ptr<YVDailyObject>> dataArray;
    std::shared_ptr<YVDailyProvider> provider;
    std::shared_ptr<YVDailyContainerObject> container;
    std::shared_ptr<YVNavigationBar> nomalNavBar;
    // In the empty list after a failed load; null until then.
    std::shared_ptr<UILabel> failureLabel;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // 0 refresh, 1 load more.
    void beginToReloadData(int64_t refreshPos) override;
    void beginToReloadDataUserCache(int64_t refreshPos, bool useCache);
    // Creates and starts one request for the page at the cursor's offset.
    void getDaily(bool useCache);
    void initDataWithDaily();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;

    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    // "gotoDailyWebView": opens the article pager.
    void gotoWebView(const NSNotification& note);

private:
    // A page that did not arrive: the next pull-up asks for it again; an empty list says the load
    // failed.
    void pageFailed();
};
