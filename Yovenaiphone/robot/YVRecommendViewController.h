#pragma once
// The similar-questions list "相似问题": every community question the question search
// ("search4say") finds for `queryString`, 20 a page and at most 500, as YVQARecCell rows laid out
// for a list. Pull-down loads the first page again, pull-up the next one while the footer shows.
// Tapping a question opens its detail screen (after the tap report "autoAnswer" with its id and
// `rid` for the robot's own answer); tapping an answerer opens the user's page. A question
// without an id opens nothing and reports nothing.
//
// Paging (the base's `pageCursor`). A refresh asks offset 0; a load-more remembers the offset and
// asks the next 20. Every failure (network or a status other than 0, whose message, or "服务器数据错误",
// shows as a toast) gives the offset back, so the next pull-up asks the same page again; an empty
// page gives it back too and ends the list. A pull-up past offset 499 sends nothing, gives the
// offset back and ends its loading state. The footer shows while the last page was full (20) and
// the list holds fewer than 500 questions. Only the answer of the latest request is used.
//
// Row heights: the first answer's text clipped to 46 units, measured at view width − 30 in the
// system font of 16 with line spacing 4, + 91; cached per "section-row" until a refresh replaces
// the rows. With `fromAskSuccess` the bar has a search button and the back arrow goes to the root.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UINavigationBar.h"

class UIButton;
class YVNavigationBar;
class YVQANewQuestion;
class YVSearchProvider;

class YVRecommendViewController : public YVPullTableViewController,
                                  public TMDataProviderDelegate,
                                  public UINavigationBarDelegate,
                                  public YVQACardDelegate {
public:
    static constexpr int64_t kPageSize = 20;
    static constexpr int64_t kMaxCount = 500;
    static constexpr const char* kTitle = "相似问题";
    static constexpr const char* kServerError = "服务器数据错误";

    YVRecommendViewController() { pageCursor = yv::PageCursor(kPageSize, kMaxCount); }

    std::string queryString;
    std::optional<std::string> ridText;
    bool fromAskSuccess = false;
    std::shared_ptr<YVSearchProvider> searchProvider;
    std::vector<std::shared_ptr<YVQANewQuestion>> listArray;
    std::map<std::string, double> cellDic;
    std::shared_ptr<YVNavigationBar> naviBar;
    std::shared_ptr<UIButton> searchButton;

    void setQueryString(const std::string& value) { queryString = value; }
    void setRid(const std::optional<std::string>& value) { ridText = value; }
    void setFromAskSuccess(bool value) { fromAskSuccess = value; }
    std::string rid() const override { return ridText.value_or(""); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void beginToReloadData(int64_t refreshPos) override;
    void getMessageBox();
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void onUpdateFinished(const std::optional<std::string>& message);

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double getCellHeightWithIndexPath(const NSIndexPath& indexPath);
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void avatarBtnClick(const std::optional<std::string>& userID) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    void onNaviSearchBtnClicked(UIButton* sender);

private:
    void setFooterAfterPage(size_t pageSize);
    void pushScreen(const std::shared_ptr<UIViewController>& screen);
};
