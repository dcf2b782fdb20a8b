#pragma once
// A full-screen list of nearby places "附近" (back word "返回"): the same rows as the nearby card
// (YVQANearlyCell), filled the same way, under the screen's own bar. Selecting a row opens or
// closes it in place. The rows' actions are the screen's own: a link (http or https only; "|"
// written "%7C") opens in the in-application web page; the number is offered in the dial alert
// ("取消", "呼叫"). Nothing in the application opens this screen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class YVNavigationBar;
class YVQAItem;
class YVQAReplyObject;

class YVQANearlyViewController : public UIViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public UINavigationBarDelegate,
                                 public UIAlertViewDelegate,
                                 public YVQACardDelegate {
public:
    static constexpr const char* kTitle = "附近";

    std::vector<std::shared_ptr<YVQAItem>> listArray;
    std::shared_ptr<YVQAReplyObject> currentReply;
    std::shared_ptr<UITableView> m_tableView;
    std::optional<std::string> tel;
    std::shared_ptr<YVNavigationBar> naviBar;

    void viewDidLoad() override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void attachPostionClick(const std::optional<std::string>& coordURL) override;
    void attachGotoClick(const std::optional<std::string>& gotoURL) override;
    void attachLeftClick(const std::optional<std::string>& leftURL) override;
    void attachDailClick(const std::optional<std::string>& phoneNo) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    void openLink(const std::optional<std::string>& link);
};
