#pragma once
// The "系统设置" screen, pushed from the more page: whether the system lets the application post
// notices ("已开启" / "已关闭"), the QQ reminder switch (only for a QQ login, decided when the
// screen loads), the "声音" and "振动" switches (YVMoreViewSwitchCell) and the logout button,
// whose sheet ("取消" / "退出当前帐号") signs the user out (the login manager posts "logout") and
// returns to the tab's first screen at once. Laid out for the device's screen. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;

class YVSettingViewController : public UIViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public UIActionSheetDelegate,
                                public UINavigationBarDelegate {
public:
    static constexpr double kRowHeight = 48;
    static constexpr const char* kNoticeTitle = "    接收新消息通知";
    static constexpr const char* kNoticeHint =
        "如果您要关闭或开启悠维的新消息通知，请打开手机的“设置->通知中心”，找到“悠维”进行更改。";
    static constexpr const char* kQQHint = "开通QQ提醒可以让您在不启动APP时，也能接收消息";

    YVSettingViewController() = default;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UITableView> moreViewTable;
    std::vector<std::vector<std::string>> tableArray;
    std::shared_ptr<UIButton> logoutButton;

    void viewDidLoad() override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    void logoutClick();
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;

    // Whether the system lets the application post notices (registered for remote notices from
    // system 8.0 on; before, any enabled notice type).
    static bool noticesAllowed();

    int64_t numberOfSectionsInTableView(UITableView* tableView) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override {
        return kRowHeight;
    }
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override { return 0; }
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView* tableView,
                                                                 const NSIndexPath& indexPath) override {
        return std::nullopt;
    }

private:
    bool hasQQSection() const { return tableArray.size() == 3; }
    // The hint under a group and the gap it needs, "" for a plain 15-point gap.
    std::string headerHint(int64_t section) const;
};
