// The root screen's message poll on the manual clock: its cadence, the red points from the
// answers, the campaign and the update alert.
#include <gtest/gtest.h>

#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "app/tour/TourDriver.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "service/src/DemoService.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
using apptest::CheckUpdate;
using apptest::settle;
constexpr const char* kPath = "/front/checkupdate";

class MessagePoll : public ::testing::Test {
protected:
    // Sets what the server says to later polls. It may be called again in the middle of a test to
    // change the answer.
    void answer(const CheckUpdate& update, double wallDelay = 0) {
        server.on(kPath, testenv::TestServer::Reply::text(update.xml()).after(wallDelay));
    }
    // The answer has to be in place before the launch, because the root screen polls at once. The
    // settle of 0 then lets that answer arrive, so tests can check its effects straight after this
    // call and count their minutes from here.
    void launch(const CheckUpdate& first = {}) {
        answer(first);
        apptest::launch(server.baseURL());
        root = apptest::rootScreen();
        ASSERT_TRUE(root);
        settle(0);
    }
    size_t polls() const { return server.requestCountTo(kPath); }
    // The status travels as the notification's object, which is where the root screen reads it
    // from.
    void post(const std::string& name, int64_t status) {
        NSNotificationCenter::defaultCenter().postNotificationName(name, NSNumber::numberWithInt(status));
    }
    // A missing picture gives null just as a missing point does, so a false from the helpers below
    // does not tell the two apart.
    std::shared_ptr<UIView> redPoint(int64_t pictureTag, int64_t pointTag) const {
        auto picture = root->tabBarController->tabBar()->viewWithTag(pictureTag);
        return picture ? picture->viewWithTag(pointTag) : nullptr;
    }
    bool userCentrePoint() const { return redPoint(503, 111) != nullptr; }
    bool highlightsPoint() const { return redPoint(502, 112) != nullptr; }

    testenv::TestServer server;
    std::shared_ptr<YVNewMainViewController> root;
};

TEST_F(MessagePoll, EveryMinuteWhileActiveAndStoppedInTheBackground) {
    launch();
    EXPECT_EQ(polls(), 1u) << "one request at once";
    // Half a second short of the minute and then half a second past it: the poll must fall between
    // 59.5 s and 60.5 s. The next settle ends at 120.5 s and so takes in just one more.
    settle(59.5);
    EXPECT_EQ(polls(), 1u);
    settle(1);
    EXPECT_EQ(polls(), 2u);
    settle(60);
    EXPECT_EQ(polls(), 3u);

    auto app = UIApplication::sharedApplication();
    app->simulateEnterBackground();
    settle(300);
    EXPECT_EQ(polls(), 3u) << "no polling in the background";
    app->simulateEnterForeground();  // "toGetMsg" 16
    settle(0);
    // Coming back polls at once instead of waiting out the old minute, and the next poll follows
    // 60 s after the return.
    EXPECT_EQ(polls(), 4u);
    settle(60);
    EXPECT_EQ(polls(), 5u);

    // A logout stops it; "toGetMsg" 1 only selects the user centre; any other status restarts.
    NSNotificationCenter::defaultCenter().postNotificationName("logout", nullptr, {{"bClickLogOut", "true"}});
    settle(120);
    EXPECT_EQ(polls(), 5u);
    post("toGetMsg", 1);
    // Two whole minutes show that status 1 left the timer stopped; a restart would have polled at
    // once.
    settle(120);
    EXPECT_EQ(polls(), 5u);
    EXPECT_EQ(root->tabBarController->selectedIndex(), 3);
    post("toGetMsg", 7);
    settle(0);
    EXPECT_EQ(polls(), 6u);
    // A restart also brings the first tab back, from the user centre that status 1 had selected.
    EXPECT_EQ(root->tabBarController->selectedIndex(), 0);
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg");  // no object: status 0
    settle(0);
    EXPECT_EQ(polls(), 7u);
    EXPECT_EQ(root->status, 0);
}

TEST_F(MessagePoll, RestartsInOneTurnLeaveOneTimer) {
    launch();
    post("toGetMsg", 16);
    post("toGetMsg", 4);
    post("toGetMsg", 16);
    settle(0);
    // Three restarts posted before the loop turns come to one request, added to the one from the
    // launch.
    EXPECT_EQ(polls(), 2u);
    settle(60);
    // This is the check for stray timers: had each of the three restarts left its own, the count
    // would be 5 here, not 3.
    EXPECT_EQ(polls(), 3u);
    // A restart still pending when the application leaves is dropped too.
    post("toGetMsg", 16);
    UIApplication::sharedApplication()->simulateEnterBackground();
    settle(120);
    // The count would be 4 if the pending restart had still run, and higher if its timer had gone
    // on for the two minutes.
    EXPECT_EQ(polls(), 3u);
}

TEST_F(MessagePoll, OnePollGivesOneMsgCnt) {
    CheckUpdate update;
    update.msgCnt = "2";
    launch(update);
    settle(1);
    // The log starts after the launch, since the answer to the launch's own poll carries a count
    // and posts "msgCnt" as well.
    auto log = apptest::NotificationLog::observing({"msgCnt"});
    answer(update, 0.3);  // the first answer is slow...
    root->fetchMessage();
    answer(update);
    root->fetchMessage();  // ...and replaced by a new request before it comes
    settle(1);
    // Both requests reach the server, which with the launch makes 3, yet only the newer answer is
    // heard. If the replaced one still counted, the log would hold two entries.
    EXPECT_EQ(polls(), 3u);
    EXPECT_EQ(log->entries, (std::vector<std::string>{"msgCnt"}));
}

TEST_F(MessagePoll, RequestInFlightWhenEnteringTheBackgroundIsIgnored) {
    CheckUpdate update;
    update.msgCnt = "5";
    // The launch uses an answer without a count, and the count of 5 is set only afterwards. So
    // msgCount can be filled only by the request under test.
    launch();
    settle(1);
    auto log = apptest::NotificationLog::observing({"msgCnt"});
    answer(update, 0.3);
    root->fetchMessage();
    UIApplication::sharedApplication()->simulateEnterBackground();
    settle(1);
    EXPECT_TRUE(log->entries.empty());
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->msgCount);
}

TEST_F(MessagePoll, UnreadCountsMakeTheUserCentreRedPoint) {
    struct Case {
        const char* count;
        bool signedIn;
    };
    // A count of "0" makes the point too: what matters is that a count came and that the user is
    // signed in, not how large it is.
    for (auto c : {Case{"3", true}, Case{"0", true}, Case{"4", false}}) {
        SCOPED_TRACE(std::string(c.count) + (c.signedIn ? " signed in" : " signed out"));
        // The application is launched three times in one test, so what the previous round left is
        // cleared first. Signing in has to follow the login manager's reset, which would otherwise
        // undo it.
        UIApplication::resetForTesting();
        YVLoginManager::sharedLoginManager()->resetForTesting();
        if (c.signedIn) apptest::signIn("10001", YVLoginManager::kLoginTypeQQ);
        CheckUpdate update;
        update.msgCnt = c.count;
        // Here the log must listen before the launch, because the notification it checks comes
        // from the launch's first poll.
        auto log = apptest::NotificationLog::observing({"msgCnt"});
        launch(update);
        // The count is kept even when nobody is signed in; only the point is held back.
        EXPECT_EQ(YVLoginManager::sharedLoginManager()->msgCount, c.count);
        EXPECT_EQ(userCentrePoint(), c.signedIn);
        ASSERT_EQ(log->userInfos.size(), 1u);
        EXPECT_EQ(log->userInfos[0], (nlohmann::json{{"msgCnt", c.count}}));
    }
    // Read messages: the point stays while a count is known, and goes when none is.
    NSNotificationCenter::defaultCenter().postNotificationName("readedMessage");
    apptest::signIn("10001", YVLoginManager::kLoginTypeQQ);
    // The point is put up directly, without a poll. The login manager still holds the "4" of the
    // last case, which is why the next "readedMessage" leaves the point in place.
    root->addUserCenterIndicator();
    ASSERT_TRUE(userCentrePoint());
    NSNotificationCenter::defaultCenter().postNotificationName("readedMessage");
    EXPECT_TRUE(userCentrePoint());
    // Emptying the count is what lets the following "readedMessage" take the point away; the
    // notification does not clear the count itself.
    YVLoginManager::sharedLoginManager()->msgCount.reset();
    NSNotificationCenter::defaultCenter().postNotificationName("readedMessage");
    EXPECT_FALSE(userCentrePoint());
    // Every logout removes it.
    root->addUserCenterIndicator();
    NSNotificationCenter::defaultCenter().postNotificationName("logout", nullptr, {{"bClickLogOut", "true"}});
    EXPECT_FALSE(userCentrePoint());
}

TEST_F(MessagePoll, RunningCampaignMakesTheHighlightsRedPointUntilSeen) {
    // The manual clock stands at 2026-01-01 08:00:00 in the device's time zone.
    struct Case {
        const char* start;
        const char* close;
        bool running;
    };
    // A campaign runs strictly between its two times. With the clock at 08:00:00, a start or a
    // close at that same second both count as not running.
    const Case cases[] = {
        {"2025-12-25 08:00:00", "2026-02-01 08:00:00", true},
        {"2026-01-01 08:00:00", "2026-02-01 08:00:00", false},  // starts this second: not yet
        {"2025-12-01 08:00:00", "2025-12-31 08:00:00", false},  // over
        {"2025-12-01 08:00:00", "2026-01-01 08:00:00", false},  // closes this second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " ~ " + c.close);
        UIApplication::resetForTesting();
        YVActivityManager::sharedManager()->resetForTesting();
        // A first-run point would sit on the same tab picture and make highlightsPoint true in the
        // cases that expect none.
        NSUserDefaults::standardUserDefaults().setBool(true, "remarkableFirstRun");  // no first-run point
        CheckUpdate update;
        update.eventName = "anniv7";
        update.eventStart = c.start;
        update.eventClose = c.close;
        auto log = apptest::NotificationLog::observing({"ActivityNotification"});
        launch(update);
        auto activity = YVActivityManager::sharedManager();
        EXPECT_EQ(activity->bActivity, c.running);
        EXPECT_EQ(highlightsPoint(), c.running);
        EXPECT_EQ(log->entries.size(), c.running ? 1u : 0u);
        if (c.running) {
            EXPECT_EQ(activity->activityName, "anniv7");
            // The period shows month and day only: 2025-12-25 and 2026-02-01 become "12.25~02.01",
            // without the change of year.
            EXPECT_EQ(activity->activityPeriod, "12.25~02.01");
            EXPECT_EQ(activity->url, "http://127.0.0.1/anniv7/index.jsp");
        } else {
            EXPECT_EQ(activity->activityName, "") << "set to the empty text at start-up";
        }
    }
    // Opening the highlights tab during the campaign marks it seen: no point for it again.
    server.clearRequests();
    UIApplication::resetForTesting();
    YVActivityManager::sharedManager()->resetForTesting();
    CheckUpdate update;
    update.eventName = "anniv7";
    update.eventStart = cases[0].start;
    update.eventClose = cases[0].close;
    launch(update);
    // The loop has already shown a point for this same campaign, and it appears again here: being
    // shown does not mark a campaign as seen, opening the tab does.
    ASSERT_TRUE(highlightsPoint());
    // The first-time login screen has to go before the driver can use the tab bar beneath it.
    apptest::skipFirstTimeLogin();
    yv::tour::Driver driver;
    driver.tapTab(2);
    settle(0.5);
    EXPECT_FALSE(highlightsPoint());
    // The seen mark is kept under the campaign's own name, so a campaign with another name has a
    // mark of its own.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey("anniv7"));
    auto log = apptest::NotificationLog::observing({"ActivityNotification"});
    // The next poll brings the same campaign, still running. The seen mark must keep back both the
    // point and the notification.
    settle(60);
    EXPECT_EQ(polls(), 2u);
    EXPECT_FALSE(highlightsPoint());
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(MessagePoll, UpdateAlertAtMostOncePerTwoDays) {
    // The user centre's point needs a signed-in user, so without this the checks of the point
    // below would fail whatever the update did.
    apptest::signIn("10001", YVLoginManager::kLoginTypeQQ);
    CheckUpdate update;
    update.version = "9.0";
    update.description = "悠维9.0：全新改版。";
    auto log = apptest::NotificationLog::observing({"msgCnt"});
    launch(update);
    auto alert = UIAlertView::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert, root->alertView);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "悠维9.0：全新改版。");
    EXPECT_EQ(alert->tag(), YVNewMainViewController::kUpdateAlertTag);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "暂不更新");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即更新");
    EXPECT_EQ(log->entries, (std::vector<std::string>{"msgCnt"}));
    // The answer offers an update but no count, so "msgCnt" goes out without user info, unlike the
    // polls that carry a count.
    EXPECT_TRUE(log->userInfos[0].is_null());
    // The offered update alone is enough for the point; no unread count is needed.
    EXPECT_TRUE(userCentrePoint());
    auto updates = YVUpdateManager::sharedManager();
    EXPECT_TRUE(updates->bReadForUpdate);
    EXPECT_TRUE(updates->updateShowDone());

    // While it stays open, later answers open no second alert and nothing is recorded.
    settle(60);
    EXPECT_EQ(polls(), 2u);
    // Comparing the objects, not just asking whether an alert is visible, shows that the first
    // alert stayed and was not replaced by a new one.
    EXPECT_EQ(UIAlertView::visibleAlertView(), alert);
    // The two days run from the user's answer, not from when the alert was shown, so no date may
    // exist while it is still open.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().dateForKey(YVUpdateManager::kUpdateLastDateKey));
    // The pending mark keeps the user centre's point when the messages are read.
    NSNotificationCenter::defaultCenter().postNotificationName("readedMessage");
    EXPECT_TRUE(userCentrePoint());

    ASSERT_TRUE(alert->tapButtonAtIndex(0));  // "暂不更新"
    settle(0.5);
    // The root screen lets go of its alert once it is answered; the later alert could not be told
    // from this one if it were kept.
    EXPECT_FALSE(root->alertView);
    EXPECT_FALSE(UIAlertView::visibleAlertView());
    // Without a stored date this gives 0, so a missing record fails the comparison with the
    // present time instead of reading an empty value.
    auto lastAnswer = [] {
        auto date = NSUserDefaults::standardUserDefaults().dateForKey(YVUpdateManager::kUpdateLastDateKey);
        return date ? NSDateSeconds(*date) : 0.0;
    };
    const double answered = lastAnswer();
    EXPECT_NEAR(answered, NSDateSeconds(NSDateNow()), 1.0);

    // Not again until two days after the answer.
    auto askNow = [&] {
        // Status 16 makes the root screen poll at once, so an alert can be asked for without
        // waiting out a minute. Settling for 0 keeps the clock where it is, which the check one
        // second either side of the limit depends on.
        post("toGetMsg", 16);
        settle(0);
        return UIAlertView::visibleAlertView() != nullptr;
    };
    EXPECT_FALSE(askNow());
    // Two days on, without polling all the way (the application is away meanwhile).
    UIApplication::sharedApplication()->simulateEnterBackground();
    // Brings the clock to one second before the interval ends, allowing for the time gone since
    // the answer. If 0.5 s have passed, two days of 172800 s give a step of 172798.5 s, which ends
    // 172799 s after the answer.
    yv::RunLoop::main().fastForwardBy(YVUpdateManager::kAlertInterval - 1 - (NSDateSeconds(NSDateNow()) - answered));
    EXPECT_FALSE(askNow());
    yv::RunLoop::main().fastForwardBy(1);
    // At exactly the interval the alert is due again, so the limit is inclusive. The single second
    // added is too short for a regular poll, which leaves the answer to askNow.
    EXPECT_TRUE(askNow());

    // "立即更新" opens the application's App Store page and records the answer too.
    auto app = UIApplication::sharedApplication();
    // "暂不更新" opened nothing that is checked here, so the count is taken just before the tap and
    // only the page opened by this button is measured.
    const size_t opened = app->openedURLs().size();
    ASSERT_TRUE(UIAlertView::visibleAlertView()->tapButtonAtIndex(1));
    settle(0.5);
    ASSERT_EQ(app->openedURLs().size(), opened + 1);
    EXPECT_EQ(app->openedURLs().back(), "itms-apps://itunes.apple.com/app/id1000000016");
    // Two days have passed since the first answer, so a date near the present can only come from
    // this second one.
    EXPECT_NEAR(lastAnswer(), NSDateSeconds(NSDateNow()), 1.0);
}

TEST(UpdateManager, ComparesWithTheInstalledVersion) {
    struct Case {
        const char* installed;
        const char* server;
        bool later;
    };
    const Case cases[] = {
        {"3.6.0", "9.0", true},    {"3.6.0", "3.6.0.1", true}, {"3.6.0", "3.6.0", false}, {"3.6.0", "3.6", false},
        {"3.6.0", "3.5.9", false}, {"1.2.1", "1.2", false},    {"", "9.0", false},
    };
    auto updates = YVUpdateManager::sharedManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.server);
        yv::BundleInfo::main().shortVersion = c.installed;
        // The marks checked below outlive a comparison, so without the reset the true cases at the
        // top of the table would carry over into the false ones after them.
        updates->resetForTesting();
        EXPECT_EQ(updates->updateAvailable(c.server), c.later);
        EXPECT_EQ(updates->updateAvailableForAlert(c.server), c.later);
        // Finding a later version is also what sets the two marks; when the server's version is
        // equal or older, both must stay false.
        EXPECT_EQ(updates->bReadForUpdate, c.later);
        EXPECT_EQ(updates->updateShowDone(), c.later);
    }
}

// Against the demo service: a first launch opens on the update alert only when the service is
// told to offer an update; otherwise the service names the application's own release.
class DemoServiceLaunch : public ::testing::TestWithParam<bool> {};

TEST_P(DemoServiceLaunch, OpensOnTheUpdateAlertOnlyWhenAnUpdateIsOffered) {
    const bool offer = GetParam();
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    // The one setting in which the two runs differ, so an alert in one and none in the other comes
    // from the service's answer.
    options.offerUpdate = offer;
    DemoService service(options);
    ASSERT_GT(service.start(), 0);
    apptest::launch(service.serverURL());
    settle(1);
    auto alert = UIAlertView::visibleAlertView();
    EXPECT_EQ(alert != nullptr, offer);
    // The run without an offer has no alert to look into, but it still goes on to check the update
    // mark and to stop the service.
    if (alert) {
        EXPECT_EQ(alert->tag(), YVNewMainViewController::kUpdateAlertTag);
    }
    EXPECT_EQ(YVUpdateManager::sharedManager()->bReadForUpdate, offer);
    service.stop();
}

// Runs the test with false and with true, and names the runs by the offer so that a failure tells
// which of them broke.
INSTANTIATE_TEST_SUITE_P(UpdateOffer, DemoServiceLaunch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Offered" : "NotOffered"; });

}  // namespace
