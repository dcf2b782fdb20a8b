#pragma once
// The anniversary red-envelope list ("红包奖励"): the signed-in user's own envelopes in the
// service's order, each with its age, its value in Q coins and whether it can be cashed out or
// how many friends must still open it. A row opens the envelope's detail; the bar's "提现"
// opens the service's cash-out page (always on the production host). The list is asked for
// once, when the view loads.
//
// Made with the plain constructor and pushed (the message box's anniversary messages, the
// highlights hub's campaign entry). A failure (no answer, a refused answer, a network error) is
// shown as a toast and the list shows its empty row "暂无红包记录"; parse errors are silent.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class YV7YearLuckyItemObject;
class YVYearCelebrateGetLuckyProvider;

class YVYearCelebrateViewController : public UIViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public TMDataProviderDelegate,
                                      public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "红包奖励";
    static constexpr const char* kEmptyText = "暂无红包记录";
    static constexpr const char* kNoAnswer = "服务器数据错误";
    static constexpr const char* kRefused = "获取用户失败";
    static constexpr const char* kCashOutPath = "/anniv7/my_lms.jsp";

    std::shared_ptr<UITableView> m_tableView;
    std::vector<std::shared_ptr<YV7YearLuckyItemObject>> dataSource;
    std::shared_ptr<YVYearCelebrateGetLuckyProvider> yearCelebrateGetLuckyProvider;
    bool bLoad = false;  // a request has ended

    std::shared_ptr<YVNavigationBar> navigationBar() const { return navigationBar_; }
    std::shared_ptr<UIButton> cashOutButton() const { return cashOutButton_; }

    void viewDidLoad() override;
    // The cash-out page, pushed in the web page screen.
    void retriveMoney();
    // The end of a request: a text is shown as a toast (in place of a loading toast when one
    // shows); none closes a loading toast.
    void onUpdateFinished(const std::optional<std::string>& text);
    // The same for any campaign screen.
    static void showUpdateFinished(const std::optional<std::string>& text);
    // The cash-out page's address on the production host.
    static std::string cashOutURL();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    // The request ended without records: the empty row shows.
    void failed(const std::optional<std::string>& text);

    std::shared_ptr<YVNavigationBar> navigationBar_;
    std::shared_ptr<UIButton> cashOutButton_;
};
