// Push registration: the types asked for, the token's way to the service and its retry, the
// device requests, the session cookies at logout, and sound and vibration for a notification.
#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVPushProvider.h"
#include "platform/clients/PushService.h"
#include "platform/clients/SystemSounds.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"
#include "tests/support/Settle.h"

namespace {
using namespace shelltest;

// What the application delegate does with the push callbacks: the token goes to the push
// manager, a notification makes the manager's sound (and is recorded with the state it met).
class PushDelegate : public NSObject, public UIApplicationDelegate {
public:
    // One entry for each notification, holding the application state at the moment of delivery.
    std::vector<UIApplicationState> received;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*,
                                                                     const std::vector<uint8_t>& token) override {
        YVPushManager::sharedPushManager()->setupRegister(token);
    }
    void applicationDidReceiveRemoteNotification(UIApplication* app, const nlohmann::json&) override {
        // The manager itself decides whether to make a sound; the delegate calls it for every
        // notification and does not look at the state or the switches.
        YVPushManager::sharedPushManager()->makeSoundAndVibrateSwitch();
        received.push_back(app->applicationState());
    }
};

// Two digits for each byte, the high half first: 0x5a gives 5 and then 10, so "5a". A token of 32
// bytes becomes 64 characters, the form in which it is stored and sent.
std::string hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

// The key is spelled this way in the defaults. With any other spelling this would read false
// whatever the manager had stored.
bool tokenRegistered() { return NSUserDefaults::standardUserDefaults().boolForKey("tokenRegisterd"); }

NSHTTPCookie cookie(const std::string& name, const std::string& value, const std::string& domain) {
    NSHTTPCookie c;
    c.name = name;
    c.value = value;
    c.domain = domain;
    c.expiresDate = NSDateNow() + std::chrono::hours(24);
    return c;
}

// name=value of every stored cookie, sorted.
std::vector<std::string> storedCookies() {
    std::vector<std::string> out;
    for (auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies()) out.push_back(c.name + "=" + c.value);
    // Sorted so that the comparisons do not depend on the order in which the storage lists its
    // cookies.
    std::sort(out.begin(), out.end());
    return out;
}

// Connects a delegate to the application, so that the push service's answers and notifications
// travel the whole way through it to the push manager. Tests that need no answer from that service
// call the manager directly.
class PushRegistration : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        delegate = std::make_shared<PushDelegate>();
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    // A launch: a new push manager registers, and the push service answers half a second later.
    void launch() {
        // Only the manager is new. The defaults stay, and with them the mark that the device was
        // accepted, which is what makes a second launch differ from the first.
        YVPushManager::resetForTesting();
        YVPushManager::sharedPushManager()->setupPush();
        yv::RunLoop::main().fastForwardBy(yv::PushService::shared().answerDelay);
    }
    // Waits until every "device" request started so far has been answered.
    bool deviceRequestsDone() {
        // With no provider, no request has been started and there is nothing to wait for. The
        // provider is the manager's current one, so a test with two requests under way has to hold
        // on to the earlier one itself.
        auto p = YVPushManager::sharedPushManager()->provider;
        return !p || testenv::settle(0, [p] { return !p->isLoading(); });
    }
    std::vector<TestServer::Request> deviceRequests() const { return server.requestsTo(front("device")); }

    std::shared_ptr<PushDelegate> delegate;
};
}  // namespace

// The types are a bit mask: 7 is badge 1, sound 2 and alert 4. Turning the sound switch off takes
// out the 2, which leaves 5. A switch that was never set counts as on, on both system versions.
TEST_F(PushRegistration, AsksForTheTypesTheSoundSwitchAllows) {
    struct Case {
        const char* version;
        std::optional<bool> alertSwitch;
        uint32_t types;
    } cases[] = {
        {"8.1", std::nullopt, 7}, {"8.1", true, 7}, {"8.1", false, 5}, {"7.1", std::nullopt, 7}, {"7.1", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.alertSwitch ? (*c.alertSwitch ? " on" : " off") : " unset"));
        // Application and platform clients start anew in each case, so the count of registration
        // requests is 1 and the enabled types cannot come from the case before.
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        yv::DeviceProfile::current().systemVersion = c.version;
        auto& defaults = NSUserDefaults::standardUserDefaults();
        defaults.removeObjectForKey("alertSwitchValue");
        if (c.alertSwitch) defaults.setBool(*c.alertSwitch, "alertSwitchValue");
        YVPushManager::resetForTesting();
        YVPushManager::sharedPushManager()->setupPush();
        auto app = UIApplication::sharedApplication();
        EXPECT_EQ(app->remoteRegistrationRequests(), 1);
        EXPECT_EQ(app->enabledRemoteNotificationTypes(), c.types);
        // User notification settings exist since iOS 8, so on 7.1 only the remote notification
        // types are compared.
        if (std::string(c.version) == "8.1") {
            EXPECT_EQ(app->currentUserNotificationSettings().types, c.types);
            EXPECT_TRUE(app->currentUserNotificationSettings().categories.empty());
        }
    }
}

// The acceptance is remembered in the defaults, and only an answer with status 0 sets it. A
// refusal and a lost connection both leave it unset, so the next launch tries again.
TEST_F(PushRegistration, TheDeviceIsAnnouncedUntilTheServiceAcceptsIt) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
        bool registered;
    } cases[] = {
        {"accepted", TestServer::Reply::text(statusXML(0)), true},
        {"refused", TestServer::Reply::text(statusXML(1, "缺少参数")), false},
        {"connection closed", TestServer::Reply::closing(), false},
    };
    const std::string token = hex(yv::PushService::shared().deviceToken());
    ASSERT_EQ(token.size(), 64u);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark outlives the manager; without this, the "accepted" case would keep the
        // following ones from announcing anything.
        NSUserDefaults::standardUserDefaults().removeObjectForKey("tokenRegisterd");
        server.clearRequests();
        server.on(front("device"), c.reply);

        launch();
        auto push = YVPushManager::sharedPushManager();
        EXPECT_EQ(push->m_deviceToken, token);
        EXPECT_EQ(YVLoginManager::sharedLoginManager()->deviceToken(), token);
        ASSERT_TRUE(deviceRequestsDone());
        // A GET whose kept connection closes without an answer is sent once more on a new one
        // (by the HTTP client, as on the original platform): one announcement all the same.
        const size_t sent = deviceRequests().size();
        ASSERT_GE(sent, 1u);
        ASSERT_LE(sent, c.reply.closeWithoutAnswer ? 2u : 1u);
        EXPECT_EQ(deviceRequests()[0].query,
                  (TestServer::Fields{{"action", "register"}, {"type", "apple"}, {"token", token}}));
        EXPECT_EQ(tokenRegistered(), c.registered);

        // The next launch announces the device again only when it was not accepted.
        server.on(front("device"), TestServer::Reply::text(statusXML(0)));
        launch();
        ASSERT_TRUE(deviceRequestsDone());
        // Counted from `sent`, since the closed connection may have cost one request or two. Once
        // accepted the total stays the same; otherwise exactly one more has arrived.
        EXPECT_EQ(deviceRequests().size(), c.registered ? sent : sent + 1);
        EXPECT_TRUE(tokenRegistered());
        EXPECT_EQ(YVPushManager::sharedPushManager()->m_deviceToken, token);  // the token text is updated anyway
    }
}

// When the push service gives no token, the manager keeps none and the device is not announced.
TEST_F(PushRegistration, ARefusedRegistrationAtThePushServiceSendsNothing) {
    yv::PushService::shared().answer = yv::PushService::Answer::Failure;
    launch();
    // Runs whatever is still queued, so a request that was merely started late would be counted
    // below.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(YVPushManager::sharedPushManager()->m_deviceToken);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(tokenRegistered());
}

TEST_F(PushRegistration, OneAnnouncementAtATime) {
    // The delay keeps the first announcement open while the token is delivered a second time. With
    // an immediate answer the test could not tell the two situations apart.
    server.on(front("device"), TestServer::Reply::text(statusXML(0)).after(0.3));
    auto push = YVPushManager::sharedPushManager();
    const std::vector<uint8_t> token(32, 0x5a);
    push->setupRegister(token);
    push->setupRegister(token);  // delivered again before the answer
    ASSERT_TRUE(deviceRequestsDone());
    EXPECT_EQ(deviceRequests().size(), 1u);
    EXPECT_TRUE(tokenRegistered());
}

TEST_F(PushRegistration, TheDeviceRequestsCarryTheirActions) {
    server.on(front("device"), TestServer::Reply::text(statusXML(0)));
    auto push = YVPushManager::sharedPushManager();
    // Without a token there is no request, and so no provider is made. This has to come first,
    // while no other call has created one.
    push->registerDevice(std::nullopt);  // no token: nothing
    EXPECT_FALSE(push->provider);
    // Three calls in a row without waiting for answers. They overlap, and each is still sent, so
    // the limit to one announcement does not hold back requests with other actions.
    push->bindUser("ab12");
    EXPECT_EQ(push->currentOperate, YVPushProvider::kBind);
    push->registerDevice("ab12");
    EXPECT_EQ(push->m_deviceToken, "ab12");
    push->resignDevice("ab12");
    EXPECT_EQ(push->currentOperate, YVPushProvider::kUnregister);
    // The token is forgotten as soon as the device is resigned, without waiting for the service to
    // agree.
    EXPECT_FALSE(push->m_deviceToken);
    ASSERT_TRUE(server.waitForRequests(3));
    std::vector<std::string> actions;
    for (auto& r : deviceRequests()) actions.push_back(r.queryValue("action").value_or("?"));
    // The requests overlap and may arrive in any order, so only the set of actions is compared.
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(actions, (std::vector<std::string>{"bind", "register", "unregister"}));
}

// The session cookies y_uid and y_key go whatever becomes of the unbind: accepted, refused because
// nobody is signed in, or unanswered. Cookies under other names stay, on the service's own domain
// too.
TEST_F(PushRegistration, AnUnbindEndsOnlyItsOwnSession) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
    } cases[] = {
        {"accepted", TestServer::Reply::text(statusXML(0))},
        {"signed out already", TestServer::Reply::text(statusXML(101, "您还没有登录哦！"))},
        {"connection closed", TestServer::Reply::closing()},
    };
    const std::string domain = yv::AppConfig::shared().cookieDomain;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
        auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
        storage->removeAllCookies();
        storage->setCookie(cookie("y_uid", "u10001", domain));
        storage->setCookie(cookie("y_key", "ticket-1", domain));
        storage->setCookie(cookie("pgv_pvid", "8620", ".qq.example"));  // another site's
        storage->setCookie(cookie("theme", "night", domain));           // another cookie of the service
        server.on(front("device"), c.reply);

        auto push = YVPushManager::sharedPushManager();
        push->unBindUser("ab12");
        ASSERT_TRUE(deviceRequestsDone());
        EXPECT_EQ(storedCookies(), (std::vector<std::string>{"pgv_pvid=8620", "theme=night"}));
        server.clearRequests();
    }
}

// An unbind removes the session it was sent for, not whatever session is there when its answer
// comes. Without that distinction the late answer would sign out the user who has just come in.
TEST_F(PushRegistration, ALoginMadeDuringTheUnbindKeepsItsCookies) {
    const std::string domain = yv::AppConfig::shared().cookieDomain;
    auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    storage->setCookie(cookie("y_uid", "u10001", domain));
    storage->setCookie(cookie("y_key", "ticket-1", domain));
    server.on(front("device"), TestServer::Reply::text(statusXML(0)).after(0.3));
    auto push = YVPushManager::sharedPushManager();
    push->unBindUser("ab12");
    // Kept here because the bind below puts its own provider in this place, and the end of both
    // requests has to be awaited.
    auto unbind = push->provider;
    // The unbind must have reached the server before the cookies are replaced; otherwise it could
    // go out with the new user's and the last check would mean nothing.
    ASSERT_TRUE(server.waitForRequests(1));
    // Another user signs in before the answer, and the device is bound to them.
    storage->setCookie(cookie("y_uid", "u10002", domain));
    storage->setCookie(cookie("y_key", "ticket-2", domain));
    push->bindUser("ab12");
    EXPECT_EQ(push->currentOperate, YVPushProvider::kBind);
    auto bind = push->provider;
    ASSERT_TRUE(testenv::settle(0, [&] { return !unbind->isLoading() && !bind->isLoading(); }));
    EXPECT_EQ(storedCookies(), (std::vector<std::string>{"y_key=ticket-2", "y_uid=u10002"}));
    // The unbind went out with the old session's cookies.
    for (auto& r : deviceRequests()) {
        // Picked by action and not by position, since the list also holds the bind.
        if (r.queryValue("action") == "unbind") {
            EXPECT_EQ(r.cookie("y_uid"), "u10001");
        }
    }
}

TEST_F(PushRegistration, ANotificationSoundsAndVibratesOnlyInTheForeground) {
    struct Case {
        // The two switches are independent and an unset one counts as on. With sound off and
        // vibration unset, only "vibrate" is left.
        std::optional<bool> alertSwitch, vibrateSwitch;
        std::vector<std::string> played;
    } cases[] = {
        {std::nullopt, std::nullopt, {"vibrate", "Tri-tone.caf"}},
        {true, true, {"vibrate", "Tri-tone.caf"}},
        {false, std::nullopt, {"vibrate"}},
        {std::nullopt, false, {"Tri-tone.caf"}},
        {false, false, {}},
    };
    auto& defaults = NSUserDefaults::standardUserDefaults();
    auto& sounds = yv::SystemSounds::shared();
    auto& push = yv::PushService::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played.size());
        defaults.removeObjectForKey("alertSwitchValue");
        defaults.removeObjectForKey("vibrateSwitchValue");
        if (c.alertSwitch) defaults.setBool(*c.alertSwitch, "alertSwitchValue");
        if (c.vibrateSwitch) defaults.setBool(*c.vibrateSwitch, "vibrateSwitchValue");
        // Clears the list of played sounds, so the counts below belong to this case alone.
        sounds.resetForTesting();
        YVPushManager::resetForTesting();
        delegate->received.clear();

        push.receive({{"aps", {{"alert", "你的问题有了新回答"}}}, {"type", "answer"}});  // active
        std::vector<std::string> played;
        for (auto& p : sounds.played()) played.push_back(p.what);
        EXPECT_EQ(played, c.played);

        // In the background the notification waits; opened, it arrives while inactive: silent.
        UIApplication::sharedApplication()->simulateEnterBackground();
        push.receive({{"aps", {{"alert", "你收到一条新消息"}, {"badge", 3}}}});
        // Compared with the count from the foreground: if it has not grown, neither the arrival in
        // the background nor the opening below has made a sound.
        EXPECT_EQ(sounds.played().size(), c.played.size());
        ASSERT_TRUE(push.open());
        EXPECT_EQ(sounds.played().size(), c.played.size());
        // Two entries for two notifications. The second was delivered only when it was opened, and
        // the application was still inactive at that moment.
        EXPECT_EQ(delegate->received,
                  (std::vector<UIApplicationState>{UIApplicationState::Active, UIApplicationState::Inactive}));
        // Opening has brought the application back to the foreground, which the next case relies
        // on for its first notification.
        EXPECT_EQ(UIApplication::sharedApplication()->applicationState(), UIApplicationState::Active);
    }
}

TEST_F(PushRegistration, TheSoundIsMadeOnce) {
    auto& sounds = yv::SystemSounds::shared();
    for (int i = 0; i < 3; ++i) yv::PushService::shared().receive({{"aps", {{"alert", "新消息"}}}});
    EXPECT_EQ(sounds.liveSounds(), 1u);
    // Three notifications with both switches unset play a vibration and a tone each, 3 * 2 = 6,
    // while the one loaded sound is used again for all three.
    EXPECT_EQ(sounds.played().size(), 6u);
    YVPushManager::resetForTesting();  // the manager's end lets its sound go
    EXPECT_EQ(sounds.liveSounds(), 0u);
}
