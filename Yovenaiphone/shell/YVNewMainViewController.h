#pragma once
// The window's root screen for the whole life of the process: a tab bar controller with four
// tabs, each a navigation controller whose bar is hidden (every screen draws its own bar).
//
// The screen draws its own tab pictures over the tab bar's items (the items stay below and take
// the taps), covers everything with the launch picture for half a second, selects tabs when the
// application asks, lays the login screen over everything when the service signs the user out
// or a WeChat link needs a login, and confirms the WeChat public-account binding with a toast.
//
// Message poll: once a minute (and at once on every restart) it asks the service "checkupdate".
// The answer's unread count puts a red point on tab 3 (for a signed-in user) and is posted as
// "msgCnt"; a later application version opens the update alert (at most once per
// YVUpdateManager::kAlertInterval after the last one was answered); a campaign running now puts
// a red point on tab 2 until tab 2 is opened during it. "toGetMsg" (re)starts the poll (status 1
// only selects tab 3, status 7 also selects tab 0), "AppStatusEnterBackground" and "logout" stop
// it. Only one poll timer and one request are ever alive: a request that a newer one replaced is
// no longer heard.
//
// The tabs' root screens are the classes named below; a subsystem installs its screen by
// building that class (tab 0 comes from the storyboard "YVSHomepageViewController").
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIViewController.h"

class NSTimer;
class UIImageView;
class UINavigationController;
class YVGetMsgCntProvider;
class YVSHomepageViewController;
class YVDadaBasicViewController;
class YVRemarkableViewController;
class YVMyInfoViewController;

// One tab of the root screen: its title, the tag and x position of its picture view in the tab
// bar (80 × 50 points at y 0), and the page name logged when it is selected. Its pictures are
// "newTabBar<index>.png" and, selected, "newTabBar<index>H.png".
struct YVMainTab {
    const char* title;
    int64_t pictureTag;
    double pictureX;
    const char* pageName;
};
inline constexpr YVMainTab kYVMainTabs[] = {
    {"悠维", 500, 0, "AnswerViewController"},
    {"答答", 501, 80, "dadaBasicViewController"},
    {"精彩", 502, 160, "dailyViewController"},
    {"我的", 503, 240, "MyInfoViewController"},
};
inline constexpr int64_t kYVMainTabCount = 4;

class YVNewMainViewController : public UIViewController,
                                public TMDataProviderDelegate,
                                public UITabBarControllerDelegate,
                                public UIAlertViewDelegate {
public:
    static constexpr double kPollInterval = 60.0;
    static constexpr double kLaunchCoverSeconds = 0.5;
    // The picture covering the screen at launch (the launch picture for the screen's size).
    static std::string launchCoverPictureName();
    static constexpr int64_t kUserCenterRedPointTag = 111;
    static constexpr int64_t kRemarkableRedPointTag = 112;
    static constexpr int64_t kUpdateAlertTag = 39294;
    static constexpr double kPictureWidth = 80, kPictureHeight = 50;
    static constexpr double kRedPointX = 49, kRedPointY = 4, kRedPointSize = 10;
    // Poll statuses the screen gives itself (the others come with "toGetMsg").
    static constexpr int kStatusOwnStart = 17;
    static constexpr int kStatusOpenedWithoutType = 1;
    static constexpr int kStatusOpenedWithType = 7;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    // initWithNibName:bundle: (plain init): makes the four root screens and the tab bar
    // controller, becomes its delegate and observes "logout", "mainTabbarJumpDailyNoti" and
    // "kYVPublicInfoSignedSuccess".
    static std::shared_ptr<YVNewMainViewController> create();
    explicit YVNewMainViewController(Key);
    // Stops observing and leaves the message-count request without a delegate.
    ~YVNewMainViewController() override;

    std::shared_ptr<UITabBarController> tabBarController;
    std::shared_ptr<YVSHomepageViewController> homePageViewController;
    std::shared_ptr<YVDadaBasicViewController> dadaBasicViewController;
    std::shared_ptr<YVRemarkableViewController> remakableViewController;
    std::shared_ptr<YVMyInfoViewController> myInfoViewController;
    std::shared_ptr<YVGetMsgCntProvider> getMsgCntProvider;  // the message-count request in flight
    std::shared_ptr<UINavigationController> loginNav;        // the login overlay last built
    std::shared_ptr<NSTimer> loopTimer;                      // the poll timer
    std::shared_ptr<UIImageView> loadingImgView;             // the launch-picture cover, while shown
    std::shared_ptr<UIAlertView> alertView;                  // the update alert while it is open
    int status = 0;                                          // the last poll status
    int64_t maxIndex = 0;                                    // the tab bar's own subviews before the tab pictures
    int redPointType = 0;                                    // type of the last highlights red point request
    int64_t lastSelectedTabIndex = 0;
    // User-defaults keys stored as YES when tab 2 is opened (the first run, the campaigns seen).
    std::map<std::string, std::string> redPointDictionary;

    void viewDidLoad() override;

    // Tab selection.
    void setTabBarControllerToUserCenterIndex();
    void setTabBarControllerToHomePage();
    void dealWithMainTabbarJumpDailyNoti();
    // Tab 2, then the highlights hub's acrostic-poem page (the "poemgame" link).
    void gotoAcrosticViewController();
    void fetchNewMessageStatus();
    // The pictures (tab `index` selected), the page log and, for tab 2, the red-point keys.
    void configBottomBarImage(int64_t index);
    // A user's tap on a tab: dismisses the loading cover, then configBottomBarImage.
    void tabBarControllerDidSelectViewController(UITabBarController* tabBarController,
                                                 UIViewController* viewController) override;

    // "logout": removes the user-centre red point, lays the login screen over everything when
    // needed (a WeChat link; an ordinary sign-out by the service while nobody is signed in, no
    // overlay shows and the user did not choose it) and stops the poll.
    void onLogout(const NSNotification& note);
    // "weixinJumpChangeAccountNoti" (a link made for another WeChat account while a user is
    // signed in): lays the login screen in its change-account form over everything, with the
    // link's photo; the user stays signed in and the poll goes on.
    void onWeixinJumpChangeAccount(const NSNotification& note);
    // The login screen in its WeChat-link form ("loginType" "WeixinJumpLogin") or change-account
    // form, laid over everything in place of any login overlay.
    void showWeixinJumpLogin(const NSNotification& note);
    // "kYVPublicInfoSignedSuccess": the toast "恭喜您已成功关注微信公众账号", unless the user is on
    // the public-account page.
    void publicInfoSigned();
    // Removes the launch-picture cover.
    void loadingFinish();

    // The poll.
    // `note` absent: status kStatusOwnStart; else the integer of its object (0 for none).
    void newMessageFetch(const NSNotification* note);
    // Restarts the 60-second timer on the next turn of the main queue, with a first request at
    // once. A restart still pending is dropped by the next restart or a stop.
    void setUpBackgroundFetchMessageTimer();
    void loopTimerFired();
    // Sends one "checkupdate" request; the previous one is no longer heard.
    void fetchMessage();
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    // A failed request changes nothing: the next tick asks again.
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override {}
    // "AppStatusEnterBackground": stops the timer and drops the request in flight.
    void invalidateFetchTimerAndCancelBackgroundFetchRequest();
    // The update alert's answer: "立即更新" opens the App Store page; every button records the
    // time of the answer.
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

    // Red points.
    void addUserCenterIndicator();
    // "readedMessage": removes the user-centre red point unless an update alert's mark is
    // pending or a message count is known.
    void removeUserCenterIndicator();
    void removeIndicator();
    // 0: the running campaign (unless already seen); 1: the first run (until tab 2 was opened).
    void addRemarkableIndicator(int type);
    void removeRemarkableIndicator();

private:
    std::shared_ptr<UIImageView> tabPicture(int64_t index) const;
    void selectTab(int64_t index);
    void stopPoll();
    // The picture view with `tag` in the tab bar, or null.
    std::shared_ptr<UIView> tabBarSubviewWithTag(int64_t tag) const;
    void addRedPoint(UIView& pictureView, int64_t tag);
    void showLoginOverlay(const std::shared_ptr<UIViewController>& loginScreen);
    void observe(const std::string& name, void (YVNewMainViewController::*handler)(const NSNotification&));
    void observe(const std::string& name, void (YVNewMainViewController::*handler)());

    yv::CancelScope pollStart_;  // the deferred timer start of the last restart
};
