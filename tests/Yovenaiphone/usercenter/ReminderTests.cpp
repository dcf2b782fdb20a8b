// The QQ reminder switch against the loopback test server: the settings row's switch for each
// outcome (kept, turned back, the failure shown), the announcement only for the caller that asked
// and only after the record, and a replaced request that reaches nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/usercenter/YVMoreViewSwitchCell.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UISwitch.h"
#include "tests/Yovenaiphone/usercenter/MyTabTestSupport.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

using namespace mytabtest;
using Reply = testenv::TestServer::Reply;

namespace {

// An empty status leaves out the whole result element, and the message goes with it:
// reminderStatusXML(std::nullopt) gives a bare yovena root, which is the "no result record" case.
// The message is put in unescaped, so it must hold no XML markup characters.
std::string reminderStatusXML(std::optional<int> status, const std::string& message = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena>";
    if (status)
        xml += "<result><status>" + std::to_string(*status) + "</status><message>" + message + "</message></result>";
    return xml + "</yovena>";
}

// The listener writes announced and announcedWith while the main run loop is worked through, so a
// test reads them after finish(). The manager is shared by the process and is reset at both ends
// of each test, so no submitter or provider carries over to the next one.
class Reminder : public usertest::UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        useServer(server);
        YVQQNotificationManager::resetForTesting();
        usertest::signIn();
        // signIn() has to come first: the settings hang on the user object it leaves in the login
        // manager. The reminder starts on, so that switching it off is a real change.
        auto& user = YVLoginManager::sharedLoginManager()->userObject;
        user->settings = std::make_shared<YVUserSettingsObject>();
        user->settings->qqremind = true;
        NSNotificationCenter::defaultCenter().addObserver(listener, "infoChangedQQNotif",
                                                          [this](const NSNotification&) {
                                                              // The record is read inside the handler, at the
                                                              // moment of the announcement. Read after finish()
                                                              // instead, it could not tell an announcement made
                                                              // before the refresh from one made after it.
                                                              announcedWith = remindOnRecord();
                                                              ++announced;
                                                          });
    }
    void TearDown() override { YVQQNotificationManager::resetForTesting(); }
    // Waits for the switch and, after a success, the refreshed record.
    void finish() {
        auto manager = YVQQNotificationManager::shareManager();
        // The local copy keeps the wait on one submitter even if the manager takes another in the
        // meantime.
        if (auto submitter = manager->submitter) {
            // A failed ASSERT in this helper returns from finish() only; the calling test goes on
            // to its own checks.
            ASSERT_TRUE(waitFor([submitter] { return !submitter->isLoading(); }));
        }
        // Looked up only after the switch has been answered, because the refresh begins after a
        // success. Taken at the top of the method, the provider could still be absent and its wait
        // would be skipped.
        if (auto provider = manager->provider) {
            ASSERT_TRUE(waitFor([provider] { return !provider->isLoading(); }));
        }
        // Works off what is still queued on the main loop, so callbacks and notifications have run
        // before the test checks them.
        yv::RunLoop::main().runUntilIdle();
    }
    // Three states: no value without a user or settings, else the flag. A comparison with false
    // therefore fails on an absent record instead of passing by accident.
    static std::optional<bool> remindOnRecord() {
        auto u = YVLoginManager::sharedLoginManager()->userObject;
        if (!u || !u->settings) return std::nullopt;
        return u->settings->qqremind;
    }
    testenv::TestServer server;
    std::shared_ptr<NSObject> listener = std::make_shared<NSObject>();
    int announced = 0;
    std::optional<bool> announcedWith;
};

TEST_F(Reminder, TheSettingsSwitchFollowsTheOutcome) {
    struct Case {
        const char* name;
        Reply reply;
        // True when the switch stays where the user put it, which is off here; false when it goes
        // back to on. The position expected at the end is therefore !kept.
        bool kept;
        const char* toast;
    } cases[] = {
        {"accepted", Reply::text(reminderStatusXML(0)), true, ""},
        {"refused with a message", Reply::text(reminderStatusXML(7, "操作太频繁")), false, "操作太频繁"},
        {"refused without one", Reply::text(reminderStatusXML(7)), false, "服务器数据错误"},
        {"no result record", Reply::text(reminderStatusXML(std::nullopt)), false, "服务器数据不可用"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server, so the counts of one post and of one or no refetch hold only
        // if each case starts from an empty log.
        server.clearRequests();
        TMMessageCenter::resetForTesting();
        server.on("/front/setuser", c.reply);
        // The last value, false, is the reminder flag of the refreshed record; remindOnRecord()
        // reads it back after the accepted switch.
        server.on("/front/user", Reply::text(userAnswerXML({0, "", true, "10001", "小悠", 1, false})));
        auto cell = YVMoreViewSwitchCell::loadFromInterfaceFile(320);
        cell->type = YVMoreViewSwitchCell::kQQReminder;
        cell->initData("QQ消息提醒");
        ASSERT_TRUE(cell->cellSwitch->isOn());
        // The switch is moved first and doSwitch called after it, since the new position is what
        // gets posted: off becomes qqremind=false.
        cell->cellSwitch->setOn(false);
        cell->doSwitch(cell->cellSwitch.get());
        // Checked before finish(), while the request is still out; afterwards the cover must be
        // gone.
        EXPECT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView) << "covered while switching";
        finish();
        auto posts = server.requestsTo("/front/setuser");
        ASSERT_EQ(posts.size(), 1u);
        ASSERT_EQ(posts[0].partsNamed("qqremind").size(), 1u);
        EXPECT_EQ(posts[0].partsNamed("qqremind")[0].data, "false");
        EXPECT_EQ(cell->cellSwitch->isOn(), !c.kept);
        EXPECT_EQ(usertest::toast(), c.toast) << "a failure is shown even without a spinner toast";
        // Only an accepted switch refetches the user. A refusal leaves the request count at 0.
        EXPECT_EQ(server.requestCountTo("/front/user"), c.kept ? 1u : 0u);
        EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
        EXPECT_EQ(announced, 0) << "the settings switch asks for no announcement";
        auto& user = YVLoginManager::sharedLoginManager()->userObject;
        if (c.kept) {
            EXPECT_EQ(remindOnRecord(), false);
        }
        // The cases share the signed-in user, and the accepted one leaves its flag at false.
        // Without this the next cell would start off and fail the check that its switch is on.
        user->settings->qqremind = true;
    }
}

TEST_F(Reminder, TheAnnouncementFollowsTheRefreshedRecord) {
    server.on("/front/setuser", Reply::text(reminderStatusXML(0)));
    server.on("/front/user", Reply::text(userAnswerXML({0, "", true, "10001", "小悠", 1, true})));
    // Starts from false, so that announcedWith being true shows the record had changed before the
    // notification was posted.
    YVLoginManager::sharedLoginManager()->userObject->settings->qqremind = false;
    // The first argument is the value posted as qqremind, the second asks for the announcement,
    // and the third is the completion, left null here.
    YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(true, true, nullptr);
    finish();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(announcedWith, true);

    // A refreshed answer without a user (the login expired meanwhile) still takes the cover away.
    server.on("/front/user", Reply::text(userAnswerXML({150, "登录已失效", false})));
    YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(true, true, nullptr);
    finish();
    // Still the 1 of the first call: a refresh that brings no user announces nothing, although
    // this call asked for it.
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
}

TEST_F(Reminder, AReplacedRequestReachesNothing) {
    std::atomic<int> served = 0;
    // Told apart by what they ask, not by the order their handlers run in: the server counts a
    // request before its handler runs, so the second post's may run first.
    std::atomic<int> refused = 0;
    server.on("/front/setuser", [&](const testenv::TestServer::Request& r) {
        ++served;
        const auto asked = r.partsNamed("qqremind");
        if (asked.empty() || asked[0].data != "false") return Reply::text(reminderStatusXML(0));
        ++refused;
        // The delay keeps the first request unanswered while the second is sent and answered.
        return Reply::text(reminderStatusXML(7, "太慢了")).after(0.2);
    });
    server.on("/front/user", Reply::text(userAnswerXML({})));
    std::vector<std::string> heard;
    auto manager = YVQQNotificationManager::shareManager();
    manager->openQQNotificationWithSuccessNotifiSucceed(
        false, true, [&](bool ok) { heard.push_back(ok ? "first YES" : "first NO"); });
    // Kept because the second call puts its own submitter in the manager, and finish() waits for
    // that one alone.
    auto first = manager->submitter;
    ASSERT_TRUE(server.waitForRequests(1));  // the slow refusal goes to the first post
    manager->openQQNotificationWithSuccessNotifiSucceed(
        true, false, [&](bool ok) { heard.push_back(ok ? "second YES" : "second NO"); });
    finish();
    // The late refusal has to have come in before the checks below; otherwise they would pass
    // merely because nothing had arrived yet.
    ASSERT_TRUE(waitFor([first] { return !first->isLoading(); }));
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(served.load(), 2);
    EXPECT_EQ(refused.load(), 1) << "the first post got the slow refusal";
    EXPECT_EQ(heard, std::vector<std::string>{"second YES"});
    // The first call asked for the announcement and the second did not, so a count of 0 shows that
    // the second success did not take over the first call's flag.
    EXPECT_EQ(announced, 0) << "the replaced request's flag posts nothing";
    EXPECT_EQ(usertest::toast(), "") << "the replaced request's refusal is not shown";
}

TEST_F(Reminder, AFailedPostIsShownAndTurnsBack) {
    server.on("/front/setuser", Reply::closing());
    std::vector<bool> heard;
    YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(
        true, false, [&](bool ok) { heard.push_back(ok); });
    finish();
    EXPECT_EQ(heard, std::vector<bool>{false});
    // The wording comes from the transport error, so the test asks only that some text is shown.
    EXPECT_NE(usertest::toast(), "");
    EXPECT_EQ(server.requestCountTo("/front/user"), 0u);
}

}  // namespace
