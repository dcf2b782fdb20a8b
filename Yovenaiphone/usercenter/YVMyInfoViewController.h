#pragma once
// The root screen of the fourth tab, "我的", made once by the root screen with plain construction
// and kept for the process: the signed-in user's header (YVUserHeaderView) above two groups of
// rows — "我的消息" (unread count badge), "我的提问", "我的回答", "我的收藏"; "个人设置",
// "意见反馈", "更多" (a "new" sign while an update alert is due). Each row pushes its screen with
// the tab bar hidden; a tap on the header opens personal settings.
//
// The record: each appearance while signed in fetches the user ("user", smallpic, appledev) when
// no fetch has finished since the screen was built or since the last "logout" (firstLoad), or an
// unread count arrived ("msgCnt", hasMessage); a pull always fetches. A new fetch replaces the
// pending one, whose answer then reaches nothing. Answers: status 0 (or no result record) with a
// user stores it in the login manager and shows it; without a user "数据错误，请稍候重试."; a
// session-expiry status (yv::isSessionExpiredStatus) signs out (the login manager's one "logout")
// and shows the service's message 0.3 s later; another status shows its message or
// "服务器数据错误"; a transport failure its description (not for an unreadable answer). Without a
// connection the stored answer of the same request is used, after the toast "网络不给力".
//
// Signed out, the login cover (YVMyLoginViewController) lies over the tab; it is laid at an
// appearance or at "loginRefreshInfoForMyInfo", never while the tab is showing.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"

class UIView;
class YVIndicatorCell;
class YVMyLoginViewController;
class YVUserHeaderView;
class YVUserInfoProvider;

class YVMyInfoViewController : public YVPullTableViewController,
                               public YVUserInfoManagerDelegate,
                               public TMDataProviderDelegate {
public:
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr const char* kNoUser = "数据错误，请稍候重试.";
    static constexpr const char* kNoMessage = "服务器数据错误";
    static constexpr const char* kXMLParserErrorDomain = "NSXMLParserErrorDomain";
    static constexpr double kTabBarHeight = 49;
    static constexpr double kHeaderContainerHeight = 250;
    static constexpr double kSessionToastDelay = 0.3;

    struct Row {
        const char* title;
        const char* icon;
    };
    static constexpr int64_t kSections = 2;
    // Rows by section: 4 then 3.
    static const Row kRows[kSections][4];
    static int64_t rowsIn(int64_t section) { return section == 0 ? 4 : section == 1 ? 3 : 0; }

    // A screen at least 568 points high, the tall layout of the tab and its login cover.
    static bool hasTallScreen();
    // The band kept above the first row for the header: 190 on a tall screen, 175 on a shorter
    // one (system 7 on), 160 before system 7.
    static double userHeaderHeight();

    YVMyInfoViewController() = default;

    std::shared_ptr<YVUserHeaderView> userHeaderView;
    bool hasMessage = false;
    bool firstLoad = false;
    std::shared_ptr<YVUserInfoProvider> userInfoProvider;
    std::shared_ptr<YVMyLoginViewController> myLoginViewController;
    std::shared_ptr<UIView> headerContainer;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void beginToReloadData(int64_t refreshPos) override;

    // Notification handlers.
    void logOut();
    void newMsgCnt();
    void refreshMyInfo();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) override;
    void onUpdateFinished(const std::optional<std::string>& text);

    // The rows.
    int64_t numberOfSectionsInTableView(UITableView* tableView) override { return kSections; }
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override { return rowsIn(section); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                   const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void onMsgClicked();
    void onQuestionsClicked();
    void onAnswersClicked();
    void onMyCollectClicked();
    void onUserSettingClicked();
    void onFeedBackClick();
    void onMoreSettingClicked();
    // Hides the tab bar for the screen and pushes it, animated, on the tab's navigation controller.
    void pushChildController(const std::shared_ptr<UIViewController>& screen);

    // The unread count of the message row: the login manager's count as a whole number, 0 when
    // there is none or it is not a number.
    static int64_t unreadCount();

private:
    // Signed in: the login cover goes and the record is fetched when due. Signed out: a new cover
    // is laid unless one is showing.
    void showStateForLogin();
    void removeLoginCover();
    std::shared_ptr<YVIndicatorCell> indicatorCell(int64_t section, int64_t row);
};
