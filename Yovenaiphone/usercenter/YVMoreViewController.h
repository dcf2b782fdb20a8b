#pragma once
// The "更多" page, pushed from the "我的" tab: "系统设置"; the four rule pages ("积分规则",
// "审核规则", "经验值与等级", "作弊与处罚", types 1 to 4, each tap a new page); "版本更新"; "关于悠维".
//
// The version row: while a newer version is known (YVUpdateManager bReadForUpdate) it shows the
// sign and the arrow and a tap checks the service ("checkupdate"); otherwise it reads "已是最新版本",
// shows no arrow, does not highlight and a tap asks nothing. The check's answer: a refused one
// (a status other than 0) or a failed request is shown as an error (the message, else
// "服务器数据错误"; the request's description), never as the latest version; with status 0, no
// version code means "您使用的已经是最新版本"; a version above the application's offers the update
// ("暂不更新" / "立即更新", which opens the App Store page); any other shows nothing. Every button
// of both alerts stores the time of the answer ("updateLastDate"). Laid out for the device's
// screen. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class YVGetMsgCntProvider;
class YVStaticViewController;

class YVMoreViewController : public UIViewController,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public TMDataProviderDelegate,
                             public UIAlertViewDelegate,
                             public UINavigationBarDelegate {
public:
    static constexpr double kRowHeight = 48;
    static constexpr double kSectionGap = 15;
    static constexpr int64_t kUpdateAlertTag = 3332;
    static constexpr const char* kLatestVersion = "已是最新版本";
    static constexpr const char* kAlreadyLatest = "您使用的已经是最新版本";
    static constexpr const char* kNoAnswer = "服务器数据不可用";
    static constexpr const char* kNoMessage = "服务器数据错误";

    YVMoreViewController() = default;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UITableView> moreViewTable;
    std::vector<std::vector<std::string>> tableArray;
    std::shared_ptr<YVGetMsgCntProvider> getMsgCntProvider;
    std::shared_ptr<YVStaticViewController> statisticView;

    void viewDidLoad() override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    void gotoFeedBack();
    void checkVersion();

    int64_t numberOfSectionsInTableView(UITableView* tableView) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override {
        return kRowHeight;
    }
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override { return kSectionGap; }
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override { return 0; }
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    bool tableViewShouldHighlightRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

private:
    static bool isVersionRow(const NSIndexPath& indexPath) { return indexPath.section == 2 && indexPath.row == 0; }
    void openRulePage(int64_t type, const std::string& title);
    void pushHidingBottomBar(const std::shared_ptr<UIViewController>& screen);
};
