// The "我的" tab against the loopback test server: when an appearance fetches the user's record,
// what each answer does (stored, refused, the session running out, no user), a replaced fetch,
// the unread badge, the "更多" row's update sign, the login cover, and the rows' screens.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVIndicatorCell.h"
#include "Yovenaiphone/usercenter/YVMoreViewController.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"
#include "Yovenaiphone/usercenter/YVMyLoginViewController.h"
#include "Yovenaiphone/usercenter/YVSetupViewController.h"
#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
#include "Yovenaiphone/usercenter/YVUserHeaderView.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "Yovenaiphone/widgets/YVNumberView.h"
#include "Yovenaiphone/widgets/YVPortraitView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/usercenter/MyTabTestSupport.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"

using namespace usertest;
using namespace mytabtest;
using Reply = testenv::TestServer::Reply;

namespace {

// Fixture for the tab. The server, the tab and the counters live for one test, and the tab is
// built with the fixture but put on screen by show(). A test therefore chooses signed in or signed
// out first, then calls show(), then changes `answer` or the shared managers and triggers the next
// fetch.
class MyTab : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        useServer(server);
        // The handler reads `answer` when a request arrives, not when it is registered, so a test
        // changes the service's behaviour by assigning the member before it starts the next fetch.
        server.on("/front/user",
                  [this](const testenv::TestServer::Request&) { return Reply::text(userAnswerXML(answer)); });
        // The update manager is shared by the whole process. It is reset here and again in
        // TearDown so that the flags one test sets do not light the update sign in another.
        YVUpdateManager::sharedManager()->resetForTesting();
        auto& center = NSNotificationCenter::defaultCenter();
        // Both counters are running totals of the notices posted. A test that loops over cases
        // sets them back to 0 itself before each case.
        center.addObserver(listener, "logout", [this](const NSNotification&) { ++logouts; });
        center.addObserver(listener, "readedMessage", [this](const NSNotification&) { ++readPosts; });
    }
    void TearDown() override { YVUpdateManager::sharedManager()->resetForTesting(); }
    // Making the navigation controller the window's root and laying it out is what brings the tab
    // on screen. For a signed-in user that starts the first fetch, which is waited for here, so
    // the caller sees the finished state. Sign in before calling this if a fetch is wanted.
    void show() {
        nav = std::make_shared<UINavigationController>(tab);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        settle();
    }
    // The tab hidden and shown again, as switching tabs does.
    void reappear() {
        // The first argument says whether the view is appearing: the first pair plays the
        // disappearance, the second the appearance. The tab stays in the window throughout, so the
        // appearance callbacks are what is exercised, not a new layout.
        tab->beginAppearanceTransition(false, false);
        tab->endAppearanceTransition();
        tab->beginAppearanceTransition(true, false);
        tab->endAppearanceTransition();
        settle();
    }
    // Waits for the end of the fetch under way; with none running the condition already holds, so
    // this is also right after an appearance that is expected not to fetch. ASSERT_TRUE leaves
    // this helper alone on a timeout: the test is marked failed but its body goes on.
    void settle() {
        ASSERT_TRUE(waitFor([&] { return !tab->isReloading(); }));
    }
    // Counts from the start of the test, so the expected values in a test are totals, not
    // differences between steps.
    size_t fetches() const { return server.requestCountTo("/front/user"); }
    // The cover can be gone in several ways: not created, not loaded, taken out of its superview,
    // or hidden. isViewLoaded() is asked before view(), because view() would load the view just by
    // being asked.
    bool coverShown() const {
        auto cover = tab->myLoginViewController;
        return cover && cover->isViewLoaded() && cover->view()->superview() && !cover->view()->isHidden();
    }
    // Takes the section first, while the index path factory takes the row first, hence the swap.
    // The result is null when the table has no cell there or the cell is of another class, so
    // callers assert it before use.
    std::shared_ptr<YVIndicatorCell> indicatorCell(int64_t section, int64_t row) {
        return std::dynamic_pointer_cast<YVIndicatorCell>(
            tab->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, section)));
    }

    testenv::TestServer server;
    // Left untouched, this is an accepted answer (status 0) with the user 小悠 and a score of 120,
    // the values the tests compare with.
    UserAnswer answer;
    std::shared_ptr<YVMyInfoViewController> tab = std::make_shared<YVMyInfoViewController>();
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<NSObject> listener = std::make_shared<NSObject>();
    int logouts = 0;
    int readPosts = 0;
};

// Follows the total through each trigger: 1 after the first showing, still 1 after a plain
// reappearance, 2 after a new message count, still 2 after another reappearance, 3 after a
// "logout" notice, and 4 after a pull.
TEST_F(MyTab, AppearancesFetchOnlyWhenSomethingChanged) {
    signIn();
    show();
    EXPECT_EQ(fetches(), 1u);
    auto request = server.lastRequest();
    EXPECT_EQ(request.queryValue("smallpic"), "true");
    // 120 is the score in the default answer, so this shows that the record reached the login
    // manager and not just the header's label below.
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->userObject->score, 120);
    EXPECT_EQ(tab->userHeaderView->userNameLabel->text(), "小悠");

    reappear();
    EXPECT_EQ(fetches(), 1u) << "nothing new: no fetch";

    // A new count while the tab is hidden: the next appearance fetches, and the badge shows it.
    YVLoginManager::sharedLoginManager()->msgCount = "3";
    NSNotificationCenter::defaultCenter().postNotificationName("msgCnt", nullptr, {{"msgCnt", "3"}});
    reappear();
    EXPECT_EQ(fetches(), 2u);
    auto badge = indicatorCell(0, 0);
    ASSERT_TRUE(badge && badge->indicatorLabel);
    EXPECT_FALSE(badge->indicatorImgView->isHidden());
    EXPECT_EQ(badge->indicatorLabel->text(), "3");
    // The new count was used up by the fetch before: showing the tab once more leaves the total at
    // 2.
    reappear();
    EXPECT_EQ(fetches(), 2u);

    // After a "logout" the next signed-in appearance fetches again; a pull always fetches.
    NSNotificationCenter::defaultCenter().postNotificationName("logout");
    reappear();
    EXPECT_EQ(fetches(), 3u);
    // A pull needs no change beforehand. It raises the total from 3 to 4 although the fetch just
    // before had already brought the tab up to date.
    tab->beginToReloadData(PTRRefreshHeader);
    settle();
    EXPECT_EQ(fetches(), 4u);
}

// Runs one pull per kind of answer on the same tab. settle() after each pull also checks that the
// tab leaves its reloading state for refusals and missing data, not just for a good answer.
TEST_F(MyTab, EachAnswerEndsTheFetch) {
    // `toast` is the text expected on screen, empty for none; `stored` says whether the answer's
    // name replaces the old one; `signedOut` whether the user is gone afterwards. The inner braces
    // fill UserAnswer in member order and leave the rest at its defaults, so {7, ""} is status 7
    // with no message. Statuses 101 and 150 end the session, while 7 and 204 are plain refusals.
    // An absent result record is treated like status 0.
    struct Case {
        const char* name;
        UserAnswer answer;
        const char* toast;
        bool stored;
        bool signedOut;
    } cases[] = {
        {"a user", {0, "", true, "10001", "新名字"}, "", true, false},
        {"no result record", {std::nullopt, "", true, "10001", "新名字"}, "", true, false},
        {"no user", {0, "", false}, "数据错误，请稍候重试.", false, false},
        {"refused with a message", {7, "服务器忙"}, "服务器忙", false, false},
        {"refused without one", {7, ""}, "服务器数据错误", false, false},
        {"session expired", {150, "登录已失效，请重新登录"}, "登录已失效，请重新登录", false, true},
        {"first expiry status", {101, "请重新登录"}, "请重新登录", false, true},
        {"beyond the expiry range", {204, "请稍后再试"}, "请稍后再试", false, false},
    };
    signIn();
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a signed-in user with the old name. The expiry cases leave no user
        // behind, and the first two leave 新名字 in the record, while the "no user" case after them
        // expects 小悠 again.
        signIn();
        logouts = 0;
        // Clears the toast of the case before, so that an empty expected text really means that
        // this answer showed nothing.
        TMMessageCenter::resetForTesting();
        answer = c.answer;
        tab->beginToReloadData(PTRRefreshHeader);
        settle();
        // The session toast comes after a delay, so the main loop's clock is moved past it instead
        // of waiting. This is done for the other cases too, which shows that nothing late turns up
        // or replaces their toast.
        yv::RunLoop::main().fastForwardBy(YVMyInfoViewController::kSessionToastDelay);
        EXPECT_EQ(toast(), c.toast);
        auto user = YVLoginManager::sharedLoginManager()->userObject;
        EXPECT_EQ(!user, c.signedOut);
        // After an expired session there is no record to look into, so the name is compared just
        // for the cases that keep the user.
        if (user) {
            EXPECT_EQ(user->name, c.stored ? "新名字" : "小悠");
        }
        // Signing out is announced once, by the login manager; the tab fetches at its next showing.
        EXPECT_EQ(logouts, c.signedOut ? 1 : 0);
        // The flag stays down after a refused answer as well; among these cases, the two that end
        // the session raise it.
        EXPECT_EQ(tab->firstLoad, c.signedOut);
    }
}

// Starts two pulls in a row, with the first answered half a second late, and checks that the late
// answer overwrites neither the stored record nor the header.
TEST_F(MyTab, AReplacedFetchIsNotHeard) {
    signIn();
    show();
    // Atomic, so that the count holds even when the handler runs on another thread than the test's
    // checks.
    std::atomic<int> served = 0;
    // Takes the place of the handler from SetUp for this path. Counting starts at 0 here, after
    // show() has had its own answer, so the first pull gets the slow reply and the second the
    // quick one.
    server.on("/front/user", [&](const testenv::TestServer::Request&) {
        UserAnswer first;
        first.name = "旧的回答";
        UserAnswer second;
        second.name = "新的回答";
        return ++served == 1 ? Reply::text(userAnswerXML(first)).after(0.5) : Reply::text(userAnswerXML(second));
    });
    // The first request reaches the service (and gets the slow answer) before the second.
    const size_t before = server.requestCount();
    tab->beginToReloadData(PTRRefreshHeader);
    // Without this wait the second pull could replace the first before its request got out. The
    // surviving request would then be counted as number 1 and receive the old name, and the test
    // would fail for the wrong reason.
    ASSERT_TRUE(server.waitForRequests(before + 1));
    tab->beginToReloadData(PTRRefreshHeader);
    settle();
    // Both answers delivered: the late one of the replaced fetch reaches nothing.
    testenv::settle();
    EXPECT_EQ(served.load(), 2);
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->userObject->name, "新的回答");
    EXPECT_EQ(tab->userHeaderView->userNameLabel->text(), "新的回答");
}

// No count, "0" and a text that is not a number hide the badge. A positive whole number is shown
// as it is, without shortening: "1280" stays "1280".
TEST_F(MyTab, TheBadgeShowsAWholeCount) {
    struct Case {
        std::optional<std::string> count;
        bool shown;
        const char* text;
    } cases[] = {
        {std::nullopt, false, ""}, {"0", false, ""},   {"两条", false, ""},
        {"7", true, "7"},          {"12", true, "12"}, {"1280", true, "1280"},
    };
    signIn();
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count.value_or("none"));
        YVLoginManager::sharedLoginManager()->msgCount = c.count;
        // The badge is set while the table makes its cells, so a changed count needs a reload, and
        // the layout pass has to rebuild the cells before one is fetched below.
        tab->tableView->reloadData();
        tab->tableView->layoutIfNeeded();
        auto cell = indicatorCell(0, 0);
        ASSERT_TRUE(cell && cell->indicatorImgView);
        EXPECT_EQ(!cell->indicatorImgView->isHidden(), c.shown);
        if (c.shown) {
            // The count fits its label, and the badge holds the label with a point on each side.
            auto label = cell->indicatorLabel;
            EXPECT_EQ(label->text(), c.text);
            // sizeThatFits gives the width the text needs within 60 by 14 points. A narrower label
            // would cut the number off, so the frame has to be at least that wide. The check below
            // adds 2 for the one-point margins at the left and right.
            EXPECT_GE(label->frame().size.width, label->sizeThatFits(CGSizeMake(60, 14)).width);
            EXPECT_EQ(cell->indicatorImgView->frame().size.width, label->frame().size.width + 2);
        }
    }
    // Reads the cell as the last case left it, with "1280" in place. A new case added at the end
    // of the table would change what this line measures.
    EXPECT_GT(indicatorCell(0, 0)->indicatorImgView->frame().size.width, 16) << "four digits widen the badge";
}

// One tap does three things when an update is known: it posts "readedMessage", takes the sign away
// and opens the more page. With none known it just opens the page.
TEST_F(MyTab, TheMoreRowPostsOnlyForAKnownUpdate) {
    signIn();
    show();
    auto update = YVUpdateManager::sharedManager();
    struct Case {
        bool newer;
        int posts;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newer);
        readPosts = 0;
        // The two flags are set together: both true stands for an alert that is due, both false
        // for none. The tap is expected to leave updateShowDone() false, which is why they are set
        // anew for each case.
        update->bReadForUpdate = c.newer;
        update->bDone = c.newer;
        tab->tableView->reloadData();
        tab->tableView->layoutIfNeeded();
        auto more = indicatorCell(1, 2);
        ASSERT_TRUE(more && more->indicatorImgView);
        EXPECT_EQ(more->indicatorImgView->isHidden(), !c.newer) << "the sign shows while an update alert is due";
        // Row 2 of section 1, the same cell as indicatorCell(1, 2) above. The delegate method is
        // called directly, so the test needs no touch.
        tab->tableViewDidSelectRowAtIndexPath(tab->tableView.get(), NSIndexPath::indexPathForRowInSection(2, 1));
        EXPECT_EQ(readPosts, c.posts);
        EXPECT_FALSE(update->updateShowDone());
        // `more` was fetched before the tap, and the table has not been reloaded since: the sign
        // has to go from the cell already on screen.
        EXPECT_TRUE(more->indicatorImgView->isHidden());
        EXPECT_TRUE(std::dynamic_pointer_cast<YVMoreViewController>(nav->topViewController()));
        nav->popToRootViewControllerAnimated(false);
    }
}

// Walks through the cover's life in one go: shown when signed out, hidden and then removed by a
// login, and back at the first showing after a sign-out. The fetch total stays at 0 while the user
// is signed out and at 1 after the login's fetch.
TEST_F(MyTab, TheCoverComesWithTheNextShowingAfterASignOut) {
    show();
    EXPECT_TRUE(coverShown());
    EXPECT_EQ(fetches(), 0u);
    // Its button presents the login screen from the tab's navigation controller.
    tab->myLoginViewController->loginBtnClick();
    auto presented = std::dynamic_pointer_cast<UINavigationController>(nav->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(presented->viewControllers().front()));
    nav->dismissViewControllerAnimated(false);

    // A login closes: the cover hides, the refresh notice removes it and fetches.
    signIn();
    NSNotificationCenter::defaultCenter().postNotificationName("loginInfo");
    EXPECT_FALSE(coverShown());
    NSNotificationCenter::defaultCenter().postNotificationName("loginRefreshInfoForMyInfo");
    settle();
    EXPECT_EQ(fetches(), 1u);
    // coverShown() is already false since the cover was hidden, so the superview is asked
    // directly: that tells a removed cover from a hidden one.
    EXPECT_FALSE(tab->myLoginViewController->view()->superview());

    // Signed out while the tab shows: nothing changes until the next showing.
    YVLoginManager::sharedLoginManager()->loginOut();
    EXPECT_FALSE(coverShown());
    reappear();
    EXPECT_TRUE(coverShown());
    EXPECT_EQ(fetches(), 1u);
}

// Goes through the rows of both sections and checks the caption, the class of the pushed screen
// and the hidden tab bar. A row that is added or moved needs its entry in this table.
TEST_F(MyTab, EachRowPushesItsScreenWithoutTheTabBar) {
    signIn();
    show();
    // `isScreen` is a plain function pointer, which a lambda without captures converts to. Each
    // one asks by dynamic_cast, so a subclass of the expected screen would pass as well.
    struct Case {
        int64_t section, row;
        const char* title;
        bool (*isScreen)(UIViewController*);
    } cases[] = {
        {0, 0, "我的消息", [](UIViewController* s) { return dynamic_cast<YVMsgViewController*>(s) != nullptr; }},
        {0, 1, "我的提问",
         [](UIViewController* s) { return dynamic_cast<YVUserQuestionsViewController*>(s) != nullptr; }},
        {0, 2, "我的回答",
         [](UIViewController* s) { return dynamic_cast<YVUserAnswersViewController*>(s) != nullptr; }},
        {0, 3, "我的收藏", [](UIViewController* s) { return dynamic_cast<YVMyCollectViewController*>(s) != nullptr; }},
        {1, 0, "个人设置", [](UIViewController* s) { return dynamic_cast<YVSetupViewController*>(s) != nullptr; }},
        {1, 1, "意见反馈", [](UIViewController* s) { return dynamic_cast<YVFeedBackViewController*>(s) != nullptr; }},
        {1, 2, "更多", [](UIViewController* s) { return dynamic_cast<YVMoreViewController*>(s) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto path = NSIndexPath::indexPathForRowInSection(c.row, c.section);
        auto cell = tab->tableView->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), c.title);
        tab->tableViewDidSelectRowAtIndexPath(tab->tableView.get(), path);
        auto top = nav->topViewController();
        EXPECT_TRUE(c.isScreen(top.get()));
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        // Popped without animation so that the tab is on top again at once; otherwise the next
        // case would push onto the screen of this one.
        nav->popToRootViewControllerAnimated(false);
    }
    // The message row clears the unread count.
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->msgCount);
}

// The user is signed out here, so the cover is there to be measured too. Heights 568 and 667 share
// one set of numbers, and 480 has a lower header band (175 instead of 190) and a higher hint (100
// instead of 137).
TEST_F(MyTab, LaidOutForTheDevicesScreen) {
    struct Case {
        double height;
        double headerBand;
        double hintY;
    } cases[] = {{568, 190, 137}, {480, 175, 100}, {667, 190, 137}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // The device profile and the window both get the height before the screen is made. Setting
        // one alone would leave the metrics chosen for one screen and the frames laid out for
        // another.
        yv::DeviceProfile::current().screenHeight = c.height;
        window->setFrame(CGRectMake(0, 0, 320, c.height));
        // A new screen for each height, so that nothing laid out for the height before is carried
        // over. The fixture's own tab is not used.
        auto screen = std::make_shared<YVMyInfoViewController>();
        auto holder = std::make_shared<UINavigationController>(screen);
        window->setRootViewController(holder);
        window->layoutIfNeeded();
        EXPECT_EQ(screen->headerHeight(), c.headerBand);
        const CGRect table = screen->tableView->frame();
        EXPECT_EQ(table.origin.y, 0);
        // The table starts at the top of the view and ends 49 points above its bottom, whatever
        // the height.
        EXPECT_EQ(screen->view()->bounds().size.height - (table.origin.y + table.size.height), 49);
        ASSERT_TRUE(screen->myLoginViewController);
        EXPECT_EQ(screen->myLoginViewController->hintImageView->frame().origin.y, c.hintY);
    }
    // The profile is shared by the process; without the reset, later tests would run with the last
    // height set here, 667.
    yv::DeviceProfile::resetToDefaults();
}

// The header shows its lower part above the rows, the top 20 points of it under the status bar:
// on every screen the photo and the texts lie below the status bar and above the separator over
// the numbers, and the captions of the numbers above the rows.
TEST_F(MyTab, TheHeaderShowsItsCardBelowTheStatusBar) {
    for (const double height : {568.0, 480.0, 667.0}) {
        SCOPED_TRACE(height);
        yv::DeviceProfile::current().screenHeight = height;
        window->setFrame(CGRectMake(0, 0, 320, height));
        auto screen = std::make_shared<YVMyInfoViewController>();
        window->setRootViewController(std::make_shared<UINavigationController>(screen));
        window->layoutIfNeeded();
        auto& header = *screen->userHeaderView;
        // Converting to a null view gives window coordinates, so views at different depths can be
        // compared with each other and with the 20 points of the status bar.
        auto top = [](const UIView& v) { return v.convertRectToView(v.bounds(), nullptr).origin.y; };
        auto bottom = [](const UIView& v) { return CGRectGetMaxY(v.convertRectToView(v.bounds(), nullptr)); };
        const double separator = top(*header.sepImgView);
        const std::vector<const UIView*> card = {header.protraitBgImgView.get(), header.userPortraitImgView.get(),
                                                 header.userNameLabel.get(), header.levelImgView.get(),
                                                 header.userIntroduce.get()};
        for (const UIView* part : card) {
            EXPECT_GE(top(*part), 20);
            // Half a point of tolerance, so that a rounded frame touching the separator does not
            // count as an overlap.
            EXPECT_LE(bottom(*part), separator + 0.5);
        }
        // A window coordinate can be compared with the header's height because the window, and the
        // table in it, start at y = 0.
        EXPECT_LE(bottom(*header.userWealthLabel), screen->headerHeight());
    }
    yv::DeviceProfile::resetToDefaults();
}

}  // namespace
