/*
 * Builds the four-tab root screen and runs what lies on it: the tab pictures, red points, login
 * overlay, launch cover and update alert. create() sets the delegate and the first observers;
 * viewDidLoad builds the views, adds the other observers and starts the poll. Each tick sends a
 * request whose answer returns to modelDidFinishLoadWithResult, which adds red points, posts
 * notifications and may open the alert. Tab changes made in code and by taps meet in
 * configBottomBarImage. redPointDictionary joins the two paths: startup and poll answers add keys,
 * and opening tab 2 stores them in the user defaults, which keeps those points from coming back.
 */
#include "Yovenaiphone/shell/YVNewMainViewController.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVDadaBasicViewController.h"
#include "Yovenaiphone/answertab/YVRemarkableViewController.h"
#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"
#include "Yovenaiphone/data/providers/YVGetMsgCntProvider.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"
#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"

namespace {
std::string tabPictureName(int64_t index, bool selected) {
    return "newTabBar" + std::to_string(index) + (selected ? "H" : "") + ".png";
}

void setHeightToScreen(UIView& view) {
    CGRect frame = view.frame();
    frame.size.height = UIScreen::mainScreen()->bounds().size.height;
    view.setFrame(frame);
}

// A null root still gives a navigation controller, an empty one, so the tabs after it keep their
// indexes.
std::shared_ptr<UINavigationController> barlessNavigation(const std::shared_ptr<UIViewController>& root) {
    auto nav = root ? std::make_shared<UINavigationController>(root) : std::make_shared<UINavigationController>();
    nav->setNavigationBarHidden(true);
    return nav;
}
}  // namespace

// The delegate and observers are set here and not in the constructor, because they need the
// shared_ptr that owns the screen, and that exists only once make_shared has returned. From here
// on the notifications can arrive before the view is loaded; the tab pictures are then looked up,
// not found and skipped.
std::shared_ptr<YVNewMainViewController> YVNewMainViewController::create() {
    auto screen = std::make_shared<YVNewMainViewController>(Key());
    screen->tabBarController->setDelegate(screen);
    screen->observe("logout", &YVNewMainViewController::onLogout);
    screen->observe(YVWXDirectJumpManager::kChangeAccountNotification,
                    &YVNewMainViewController::onWeixinJumpChangeAccount);
    screen->observe("mainTabbarJumpDailyNoti", &YVNewMainViewController::dealWithMainTabbarJumpDailyNoti);
    screen->observe("kYVPublicInfoSignedSuccess", &YVNewMainViewController::publicInfoSigned);
    return screen;
}

YVNewMainViewController::YVNewMainViewController(Key) {
    // homePageViewController stays null when the storyboard is not found or its controller is of
    // another class; viewDidLoad copes with that through barlessNavigation.
    if (auto storyboard = UIStoryboard::storyboardWithName(YVSHomepageViewController::kStoryboardName))
        homePageViewController = std::dynamic_pointer_cast<YVSHomepageViewController>(
            storyboard->instantiateViewControllerWithIdentifier(YVSHomepageViewController::kIdentifier));
    dadaBasicViewController = std::make_shared<YVDadaBasicViewController>();
    remakableViewController = std::make_shared<YVRemarkableViewController>();
    myInfoViewController = std::make_shared<YVMyInfoViewController>();
    tabBarController = std::make_shared<UITabBarController>();
}

YVNewMainViewController::~YVNewMainViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (getMsgCntProvider) getMsgCntProvider->setDelegate(nullptr);
    getMsgCntProvider.reset();
    // Letting go of the pointer need not stop a repeating timer that the run loop still holds, so
    // it is invalidated explicitly.
    if (loopTimer) loopTimer->invalidate();
}

void YVNewMainViewController::observe(const std::string& name,
                                      void (YVNewMainViewController::*handler)(const NSNotification&)) {
    NSNotificationCenter::defaultCenter().addObserver(self(), name, yv::weakBind(this, handler));
}

void YVNewMainViewController::observe(const std::string& name, void (YVNewMainViewController::*handler)()) {
    NSNotificationCenter::defaultCenter().addObserver(self(), name, yv::weakBind(this, handler));
}

void YVNewMainViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    YVActivityManager::sharedManager()->activityName = "";

    // The order must match kYVMainTabs: one index picks the root, title, picture and page name,
    // and the code below uses 0, 2 and 3 as fixed tab numbers.
    const std::shared_ptr<UIViewController> roots[kYVMainTabCount] = {homePageViewController, dadaBasicViewController,
                                                                      remakableViewController, myInfoViewController};
    std::vector<std::shared_ptr<UIViewController>> navigations;
    for (int64_t i = 0; i < kYVMainTabCount; ++i) {
        auto nav = barlessNavigation(roots[i]);
        nav->setTitle(kYVMainTabs[i].title);
        navigations.push_back(nav);
    }
    tabBarController->setViewControllers(navigations);

    // The height is corrected before the tab bar controller's view takes over root's bounds, so
    // that both fill the screen.
    setHeightToScreen(*root);
    // The order is UIKit's for containing a controller: add the child, add its view, then tell it
    // that the move is done.
    addChildViewController(tabBarController);
    auto tabsView = tabBarController->view();
    tabsView->setFrame(root->bounds());
    tabsView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(tabsView);
    tabBarController->didMoveToParentViewController(this);

    auto tabBar = tabBarController->tabBar();
    // Counted after setViewControllers, so that the views the bar made for its items are included.
    // Pictures inserted from this index on lie above them: with 5 own subviews, the pictures go to
    // 5, 6, 7 and 8.
    maxIndex = static_cast<int64_t>(tabBar->subviews().size());
    redPointDictionary.clear();
    tabBar->setClipsToBounds(true);
    for (int64_t i = 0; i < kYVMainTabCount; ++i) {
        auto picture =
            std::make_shared<UIImageView>(CGRectMake(kYVMainTabs[i].pictureX, 0, kPictureWidth, kPictureHeight));
        picture->setImage(UIImage::imageNamed(tabPictureName(i, false)));
        // The tag is the only handle on the picture: tabPicture and the red-point methods find it
        // again by this number. An image view takes no touches by default, so taps still reach the
        // item below.
        picture->setTag(kYVMainTabs[i].pictureTag);
        tabBar->insertSubviewAtIndex(picture, maxIndex + i);
    }

    tabBarController->setSelectedIndex(0);
    // While lastSelectedTabIndex still has its initial 0, this only draws the pictures:
    // configBottomBarImage returns before it logs a page.
    configBottomBarImage(0);

    // Passes the note's address because newMessageFetch tells a notification from the screen's own
    // start by whether the pointer is null.
    NSNotificationCenter::defaultCenter().addObserver(
        self(), "toGetMsg", yv::weakBind(this, [](YVNewMainViewController& screen, const NSNotification& note) {
            screen.newMessageFetch(&note);
        }));
    observe("AppStatusEnterBackground", &YVNewMainViewController::invalidateFetchTimerAndCancelBackgroundFetchRequest);
    observe("readedMessage", &YVNewMainViewController::removeUserCenterIndicator);

    auto screen = UIScreen::mainScreen();
    CGRect coverFrame = screen->bounds();
    // Before iOS 7 the content began below the 20-point status bar, so the cover starts 20 points
    // higher to lie under the bar as the launch picture did.
    if (!YVSystemVersionAtLeast7()) coverFrame.origin.y = -20;
    loadingImgView = std::make_shared<UIImageView>(coverFrame);
    loadingImgView->setImage(UIImage::imageNamed(launchCoverPictureName()));
    // Added after the tabs and the bar, so it covers both. A login overlay shown during the
    // cover's half second is added later still and lies above it.
    tabsView->addSubview(loadingImgView);

    status = kStatusOwnStart;
    // No note means status 17, which selects no tab but starts the poll.
    newMessageFetch(nullptr);

    // The key is stored once tab 2 is opened, so each launch before that shows the point again. It
    // must also go into redPointDictionary, since configBottomBarImage stores only the keys found
    // there.
    if (!NSUserDefaults::standardUserDefaults().boolForKey("remarkableFirstRun")) {
        addRemarkableIndicator(1);
        redPointDictionary["remarkableFirstRun"] = "true";
    }

    NSTimer::scheduledTimerWithTimeInterval(kLaunchCoverSeconds, false,
                                            yv::weakBind(this, &YVNewMainViewController::loadingFinish));
}

std::string YVNewMainViewController::launchCoverPictureName() {
    // The mode's size is in pixels, not points: 640 × 1136 is a screen 568 points high at scale 2.
    // Every other size gets the plain picture.
    const CGSize mode = UIScreen::mainScreen()->currentMode().size;
    const bool tall = mode.width == 640 && mode.height == 1136;
    return tall ? "Default-568h.png" : "Default.png";
}

// ---- tabs ----

void YVNewMainViewController::selectTab(int64_t index) {
    // UITabBarController does not call its delegate for a selection made in code, so the pictures,
    // page log and red points are brought up to date by hand here.
    tabBarController->setSelectedIndex(index);
    configBottomBarImage(index);
}

void YVNewMainViewController::setTabBarControllerToUserCenterIndex() { selectTab(3); }

void YVNewMainViewController::setTabBarControllerToHomePage() { selectTab(0); }

void YVNewMainViewController::dealWithMainTabbarJumpDailyNoti() { selectTab(2); }

void YVNewMainViewController::gotoAcrosticViewController() {
    selectTab(2);
    if (remakableViewController) remakableViewController->gotoAcrosticViewControllerFromAppDelegate();
}

// Sends no request: it selects the current tab again and redraws the pictures to match.
void YVNewMainViewController::fetchNewMessageStatus() {
    const int64_t selected = tabBarController->selectedIndex();
    tabBarController->setSelectedIndex(selected);
    configBottomBarImage(selected);
}

std::shared_ptr<UIView> YVNewMainViewController::tabBarSubviewWithTag(int64_t tag) const {
    return tabBarController->tabBar()->viewWithTag(tag);
}

// Null for an index outside 0 to 3 and before viewDidLoad has added the pictures, so callers test
// the result.
std::shared_ptr<UIImageView> YVNewMainViewController::tabPicture(int64_t index) const {
    if (index < 0 || index >= kYVMainTabCount) return nullptr;
    return std::dynamic_pointer_cast<UIImageView>(tabBarSubviewWithTag(kYVMainTabs[index].pictureTag));
}

// The pictures are redrawn on every call, but the log and the red-point work run only when the tab
// has changed. Going from tab 0 to tab 2 logs "dailyViewController", stores the keys and removes
// the point; tapping tab 2 again only redraws. All pictures are first set to the plain form, so no
// earlier selection has to be known.
void YVNewMainViewController::configBottomBarImage(int64_t index) {
    for (int64_t i = 0; i < kYVMainTabCount; ++i)
        if (auto picture = tabPicture(i)) picture->setImage(UIImage::imageNamed(tabPictureName(i, false)));
    if (auto picture = tabPicture(index)) picture->setImage(UIImage::imageNamed(tabPictureName(index, true)));
    if (index == lastSelectedTabIndex) return;
    if (index >= 0 && index < kYVMainTabCount)
        YVStatisticsManager::enterPageExtra(kYVMainTabs[index].pageName, std::nullopt);
    if (index == 2) {
        auto& defaults = NSUserDefaults::standardUserDefaults();
        // Only the keys count; the "true" held as value is not read. The map is not emptied, so
        // later visits store the same keys again, which changes nothing. addRemarkableIndicator
        // then finds a value under the key and adds no point.
        for (auto& [key, value] : redPointDictionary) defaults.setBool(true, key);
        defaults.synchronize();
        removeRemarkableIndicator();
    }
    lastSelectedTabIndex = index;
}

void YVNewMainViewController::tabBarControllerDidSelectViewController(UITabBarController* controller,
                                                                      UIViewController*) {
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (controller) configBottomBarImage(controller->selectedIndex());
}

// ---- overlays ----

void YVNewMainViewController::showLoginOverlay(const std::shared_ptr<UIViewController>& loginScreen) {
    loginNav = barlessNavigation(loginScreen);
    tabBarController->view()->addSubview(loginNav->view());
}

namespace {
// A missing key and a value that is no string both give nullopt, which equals no literal, so
// callers can compare the result without testing it first.
std::optional<std::string> userInfoText(const NSNotification& note, const char* key) {
    const nlohmann::json& value = note.userInfo[key];  // null when absent or not an object
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}
}  // namespace

void YVNewMainViewController::onLogout(const NSNotification& note) {
    removeIndicator();
    auto text = [&note](const char* key) { return userInfoText(note, key); };
    const auto loginType = text("loginType");
    if (loginType == "WeixinJumpLogin" || loginType == "WeixinJumpChangeAccountLogin") {
        showWeixinJumpLogin(note);
    } else {
        // loginNav may still be set after its view has left the screen, so the superview, not the
        // pointer, tells whether the overlay shows.
        const bool overlayShows = loginNav && loginNav->view()->superviewPointer();
        // A note without "bClickLogOut" counts as a sign-out the user did not choose. With no user
        // object and no overlay showing, it brings up the login screen; with the value "true" it
        // does not.
        if (!YVLoginManager::sharedLoginManager()->userObject && !overlayShows && text("bClickLogOut") != "true") {
            auto login = std::make_shared<YVQQLoginViewController>();
            login->bfirstTime = true;
            showLoginOverlay(login);
        }
    }
    stopPoll();
}

void YVNewMainViewController::showWeixinJumpLogin(const NSNotification& note) {
    auto text = [&note](const char* key) { return userInfoText(note, key); };
    const bool weixinJump = text("loginType") == "WeixinJumpLogin";
    // Both callers here let through only the two link types, so whatever is not "WeixinJumpLogin"
    // is taken as the change-account form.
    const bool changeAccount = !weixinJump;
    if (!YVSystemVersionAtLeast7()) setHeightToScreen(*view());
    // The old overlay goes first: showLoginOverlay overwrites loginNav, and the old view would
    // then stay in the tab view with nothing here to remove it by.
    if (loginNav) {
        loginNav->view()->removeFromSuperview();
        loginNav->removeFromParentViewController();
        loginNav.reset();
    }
    // Posted before the new login screen is made, so that screen cannot receive a dismissal meant
    // for earlier ones.
    if (weixinJump) NSNotificationCenter::defaultCenter().postNotificationName("dismissLoginViewControllerFromNoti");
    auto login = std::make_shared<YVQQLoginViewController>();
    login->bfirstTime = false;
    login->forWeixinJump = true;
    login->changeAccount = changeAccount;
    if (changeAccount) login->weixinPhoto = text("photo");
    login->weixinUrl = text("jumpUrl");
    showLoginOverlay(login);
}

void YVNewMainViewController::onWeixinJumpChangeAccount(const NSNotification& note) {
    // The same overlay as a link's "logout"; nobody is signed out, so the poll and the red point stay.
    if (userInfoText(note, "loginType") == "WeixinJumpChangeAccountLogin") showWeixinJumpLogin(note);
}

void YVNewMainViewController::publicInfoSigned() {
    if (!YVLoginManager::sharedLoginManager()->bOnPublicInfoPage)
        TMMessageCenter::defaultCenter()->sendMessage("恭喜您已成功关注微信公众账号", true);
}

void YVNewMainViewController::loadingFinish() {
    // Gone from the screen, the cover is let go with its full-screen picture.
    if (loadingImgView) loadingImgView->removeFromSuperview();
    loadingImgView.reset();
}

// ---- the poll ----

void YVNewMainViewController::newMessageFetch(const NSNotification* note) {
    // A note without an object gives status 0, which selects no tab but restarts the poll. Status
    // 7 selects tab 0 and restarts it; status 1 selects tab 3 and leaves a running poll as it is.
    status = note ? NSNumber::intValueOf(note->object.get()) : kStatusOwnStart;
    if (status == kStatusOpenedWithoutType) setTabBarControllerToUserCenterIndex();
    if (status == kStatusOpenedWithType) setTabBarControllerToHomePage();
    if (status != kStatusOpenedWithoutType) setUpBackgroundFetchMessageTimer();
}

void YVNewMainViewController::setUpBackgroundFetchMessageTimer() {
    stopPoll();
    // Scheduled on the next turn of the main queue; a later restart or a stop drops this one, so
    // two restarts in one turn leave one timer, not two.
    yv::RunLoop::main().post(pollStart_.bind(this, [](YVNewMainViewController& self) {
        self.loopTimer = NSTimer::scheduledTimerWithTimeInterval(
            kPollInterval, true, yv::weakBind(&self, &YVNewMainViewController::loopTimerFired));
        // A scheduled timer first fires after its interval, so it is fired by hand: requests go
        // out at about 0, 60 and 120 seconds. Firing a repeating timer early does not shift its
        // schedule.
        self.loopTimer->fire();
    }));
}

// Stops both a running timer and a start still waiting in the queue. A request already sent keeps
// its delegate, so its answer is still handled.
void YVNewMainViewController::stopPoll() {
    pollStart_.cancel();
    if (loopTimer) loopTimer->invalidate();
    loopTimer.reset();
}

void YVNewMainViewController::loopTimerFired() { fetchMessage(); }

void YVNewMainViewController::fetchMessage() {
    // The request this one replaces is no longer heard: one tick, one answer.
    if (getMsgCntProvider) getMsgCntProvider->setDelegate(nullptr);
    getMsgCntProvider = YVGetMsgCntProvider::create();
    // Set before the start, so that an answer finds its listener however soon it comes.
    getMsgCntProvider->setDelegate(self<YVNewMainViewController>());
    getMsgCntProvider->startRefresh();
}

// Goes further than stopPoll, as the request in flight is stopped and unhooked too. The
// invalidated timer stays in loopTimer until the next restart, whose stopPoll lets it go. Nothing
// here resumes the poll by itself; that takes a newMessageFetch with a status other than 1.
void YVNewMainViewController::invalidateFetchTimerAndCancelBackgroundFetchRequest() {
    pollStart_.cancel();
    if (loopTimer) loopTimer->invalidate();
    if (getMsgCntProvider) {
        getMsgCntProvider->stopRefresh();
        getMsgCntProvider->setDelegate(nullptr);
    }
}

void YVNewMainViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                           const std::shared_ptr<TMSerializable>& result) {
    // Compares identities, so only the newest request can change the screen. The three parts of
    // the answer are then handled independently: any of them may be absent without stopping the
    // others.
    if (!provider || provider != getMsgCntProvider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVBasicInfoContainerObject>(result);
    if (!answer) return;
    auto& center = NSNotificationCenter::defaultCenter();

    if (answer->userInfo && answer->userInfo->msgCnt) {
        const std::string count = *answer->userInfo->msgCnt;
        YVLoginManager::sharedLoginManager()->msgCount = count;
        addUserCenterIndicator();
        center.postNotificationName("msgCnt", self(), {{"msgCnt", count}});
    }

    if (answer->appInfo && answer->appInfo->version &&
        YVUpdateManager::sharedManager()->updateAvailableForAlert(*answer->appInfo->version)) {
        // Unlike the "msgCnt" above, this one carries no count, so an observer must cope with its
        // absence. One answer can post both.
        center.postNotificationName("msgCnt", self());
        addUserCenterIndicator();
        // The poll goes on while the alert is open, so without this test each tick could stack
        // another alert on it.
        if (!alertView) {
            alertView = std::make_shared<UIAlertView>("", answer->appInfo->descriptionText.value_or(""),
                                                      self<YVNewMainViewController>(), "暂不更新",
                                                      std::vector<std::string>{"立即更新"});
            alertView->setTag(kUpdateAlertTag);
            alertView->show();
        }
    }

    // A campaign without a name has no key for its red point: it is left alone.
    const auto& event = answer->eventInfo;
    if (event && event->start && event->close && event->name && !event->name->empty()) {
        const NSDate now = NSDateNow();
        // Both ends are exclusive: a campaign counts as running only strictly between its start
        // and its close.
        if (*event->start<now&& * event->close> now) {
            auto activity = YVActivityManager::sharedManager();
            activity->bActivity = true;
            activity->activityPeriod = YVDateFormatter::dailyStringFromDate(*event->start) + "~" +
                                       YVDateFormatter::dailyStringFromDate(*event->close);
            // Must be set before addRemarkableIndicator(0), which takes the name from the manager
            // to look up whether this campaign was already seen.
            activity->activityName = event->name;
            activity->url = event->url;
            redPointDictionary[*event->name] = "true";
            addRemarkableIndicator(0);
        }
    }

    // Posted for every answer of the right type, even one with no campaign, and last, so that
    // observers find the managers already updated.
    center.postNotificationName("homePageFestival", answer);
}

void YVNewMainViewController::alertViewClickedButtonAtIndex(UIAlertView* alert, int64_t buttonIndex) {
    // The alert is read before alertView is reset, because that pointer may be the last owner and
    // the reset may destroy it. After the reset a later poll answer can open a new alert.
    if (alert && buttonIndex == alert->firstOtherButtonIndex() && alert->tag() == kUpdateAlertTag)
        UIApplication::sharedApplication()->openURL(YVUpdateManager::appStoreURL());
    alertView.reset();
    YVUpdateManager::sharedManager()->cacheUpdateTime();
}

// ---- red points ----

void YVNewMainViewController::addRedPoint(UIView& pictureView, int64_t tag) {
    auto point = std::make_shared<UIImageView>(CGRectMake(kRedPointX, kRedPointY, kRedPointSize, kRedPointSize));
    point->setImage(UIImage::imageNamed("iconRedPoint.png"));
    point->setTag(tag);
    pictureView.addSubview(point);
}

void YVNewMainViewController::addUserCenterIndicator() {
    auto picture = tabBarSubviewWithTag(kYVMainTabs[3].pictureTag);
    // The tag lookup keeps a second point from being added, so every poll answer may call this.
    if (!picture || picture->viewWithTag(kUserCenterRedPointTag)) return;
    if (YVLoginManager::sharedLoginManager()->userObject) addRedPoint(*picture, kUserCenterRedPointTag);
}

void YVNewMainViewController::removeIndicator() {
    auto picture = tabBarSubviewWithTag(kYVMainTabs[3].pictureTag);
    if (auto point = picture ? picture->viewWithTag(kUserCenterRedPointTag) : nullptr) point->removeFromSuperview();
}

void YVNewMainViewController::removeUserCenterIndicator() {
    if (YVUpdateManager::sharedManager()->updateShowDone()) return;
    // Tests whether a count is present, not what it says: once the poll has stored one, the point
    // stays until the manager's count is cleared.
    if (!YVLoginManager::sharedLoginManager()->msgCount) removeIndicator();
}

// Both types share one tag and so one point; the second request finds it shown and adds none. Type
// 0 posts "ActivityNotification" even then, so an unseen campaign announces itself on every poll
// answer. Once its name is in the user defaults, the early return skips both the notification and
// the point.
void YVNewMainViewController::addRemarkableIndicator(int type) {
    redPointType = type;
    auto picture = tabBarSubviewWithTag(kYVMainTabs[2].pictureTag);
    if (!picture) return;
    const bool shown = picture->viewWithTag(kRemarkableRedPointTag) != nullptr;
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (type == 0) {
        const auto name = YVActivityManager::sharedManager()->activityName.value_or("");
        if (defaults.objectForKey(name)) return;
        NSNotificationCenter::defaultCenter().postNotificationName("ActivityNotification");
        if (!shown) addRedPoint(*picture, kRemarkableRedPointTag);
    } else if (type == 1) {
        if (!defaults.objectForKey("remarkableFirstRun") && !shown) addRedPoint(*picture, kRemarkableRedPointTag);
    }
}

// Takes the shared point away whichever type put it there; with no point or no picture it does
// nothing.
void YVNewMainViewController::removeRemarkableIndicator() {
    auto picture = tabBarSubviewWithTag(kYVMainTabs[2].pictureTag);
    if (auto point = picture ? picture->viewWithTag(kRemarkableRedPointTag) : nullptr) point->removeFromSuperview();
}
