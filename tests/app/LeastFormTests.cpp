// What the application's start-up needs of the neighbouring subsystems, in their least forms:
// the rating prompt's schedule, the one location fix and the WeChat binding check.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/services/YVFeedbackManager.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVWXBindManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestServer.h"

namespace {
using apptest::settle;

// Whether registerFeedback shows the prompt `elapsed` seconds after the period started, with the
// last answer `feedType` (0: none).
bool promptShows(int64_t feedType, double elapsed) {
    // The defaults are written straight, so each call stands alone: whatever an earlier call or
    // answer stored is overwritten before the manager looks at it.
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setBool(true, "feedbackRegistered");
    // The period's start is moved back by `elapsed` instead of driving the clock forward, so even
    // 864000000 s takes no waiting.
    defaults.setDate(NSDateFromSeconds(NSDateSeconds(NSDateNow()) - elapsed), "feedbackRegisterTime");
    // With 0 the key is removed rather than set to 0, because the case stands for a user who has
    // never answered.
    if (feedType)
        defaults.setInteger(feedType, "feedType");
    else
        defaults.removeObjectForKey("feedType");
    YVFeedbackManager::shareManager()->registerFeedback();
    auto alert = UIAlertView::visibleAlertView();
    // A prompt left open would be found by the next call and counted as its own. The index -1 is
    // none of the three buttons, and the wait lets the dismissal finish.
    if (alert) {
        alert->dismissWithClickedButtonIndex(-1, false);
        settle(0.5);
    }
    return alert != nullptr;
}

// Gives each test a visible key window without launching the whole application; the fixture holds
// it until the test ends.
class LeastForms : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<UIWindow>();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<UIWindow> window;
};

TEST_F(LeastForms, RatingPromptWaitsItsPeriod) {
    // The very first launch starts the schedule and shows nothing.
    YVFeedbackManager::shareManager()->registerFeedback();
    // This has to come before the first promptShows, which sets "feedbackRegistered" itself and
    // would hide what a first launch does.
    EXPECT_FALSE(UIAlertView::visibleAlertView());
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey("feedbackRegistered"));
    struct Case {
        int64_t feedType;
        double period;
    };
    // Answers 2, 4 and 8 have periods of 10000, 14 and 30 days; the other values tried, among them
    // 0 for no answer, get one day.
    for (auto c : {Case{0, 86400}, Case{2, 864000000}, Case{4, 1209600}, Case{8, 2592000}, Case{1, 86400},
                   Case{3, 86400}, Case{5, 86400}, Case{9, 86400}, Case{-1, 86400}}) {
        SCOPED_TRACE(c.feedType);
        // The limit is inclusive: for answer 4 the prompt stays away at 1209599 s and shows at
        // 1209600 s.
        EXPECT_FALSE(promptShows(c.feedType, c.period - 1));
        EXPECT_TRUE(promptShows(c.feedType, c.period));
    }
}

TEST_F(LeastForms, RatingPromptRecordsTheAnswer) {
    struct Case {
        int64_t button;
        int64_t feedType;
        bool opensStore;
    };
    // The stored value picks the next wait tested above: declining (8) gives 30 days, going to the
    // store (2) gives 10000 days, and a later reminder (4) gives 14 days.
    for (auto c : {Case{0, 8, false}, Case{1, 2, true}, Case{2, 4, false}}) {
        SCOPED_TRACE(c.button);
        auto app = UIApplication::sharedApplication();
        // The list of opened addresses grows over the cases, so each compares with the count at
        // its own start; the store page opened by button 1 is still in it for button 2.
        const size_t opened = app->openedURLs().size();
        auto& defaults = NSUserDefaults::standardUserDefaults();
        defaults.setBool(true, "feedbackRegistered");
        // One day is just enough with no answer stored. It is set again for each case because the
        // answer before it moved the time to now.
        defaults.setDate(NSDateFromSeconds(NSDateSeconds(NSDateNow()) - 86400), "feedbackRegisterTime");
        defaults.removeObjectForKey("feedType");
        YVFeedbackManager::shareManager()->registerFeedback();
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "给悠维评价");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "不了,谢谢");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "去评价");
        EXPECT_EQ(alert->buttonTitleAtIndex(2), "下次提醒我");
        ASSERT_TRUE(alert->tapButtonAtIndex(c.button));
        settle(0.5);
        EXPECT_EQ(defaults.integerForKey("feedType"), c.feedType);
        // Answering starts a new period: the time jumps from a day ago to now, and the tolerance
        // of 1 s covers the half second settled since the tap.
        EXPECT_NEAR(NSDateSeconds(*defaults.dateForKey("feedbackRegisterTime")), NSDateSeconds(NSDateNow()), 1);
        EXPECT_EQ(app->openedURLs().size(), opened + (c.opensStore ? 1 : 0));
        if (c.opensStore) {
            EXPECT_EQ(app->openedURLs().back(), "itms-apps://itunes.apple.com/app/id1000000016");
        }
    }
}

TEST_F(LeastForms, OneLocationFixAtLaunch) {
    auto location = YVLocationManager::sharedManager();
    location->startGetLocation();
    ASSERT_TRUE(location->locationManager);
    EXPECT_TRUE(location->locationManager->isUpdatingLocation());
    settle(5);
    ASSERT_TRUE(location->lastLocation);
    EXPECT_FALSE(location->locationManager->isUpdatingLocation()) << "the first fix stops the updates";
    // The coordinate comes back as text and is compared exactly, so a change in the number of
    // digits or the rounding fails here.
    auto place = location->getCoordinateStringObject(location->lastLocation);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->latitude, "39.9836");
}

TEST_F(LeastForms, BindingCheckNeedsAWeChatAccount) {
    testenv::TestServer server;
    server.on("/front/weixin/checkWxBind.jsp",
              testenv::TestServer::Reply::text(
                  "<yovena><result><status>0</status></result><bindWeixin>true</bindWeixin></yovena>"));
    yv::AppConfig::shared().apiServer = server.baseURL();
    std::vector<bool> heard;
    auto bind = YVWXBindManager::shareManager();
    // No openID is set yet, so the check ends silently: no request goes out, and the completion
    // hears neither true nor false.
    bind->wxBindCheck([&](bool bound) { heard.push_back(bound); });
    settle(1);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(heard.empty());
    // A newer check replaces the one still waiting: one answer, to the newer completion.
    YVLoginManager::sharedLoginManager()->openID = "oYvDemoUnion10001";
    std::vector<bool> older;
    bind->wxBindCheck([&](bool bound) { older.push_back(bound); });
    bind->wxBindCheck([&](bool bound) { heard.push_back(bound); });
    settle(1);
    // Replacing a check silences its completion but does not save its request: both newer checks
    // reached the server, and the one without an account added none.
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_TRUE(older.empty());
    EXPECT_EQ(heard, (std::vector<bool>{true}));
}

}  // namespace
