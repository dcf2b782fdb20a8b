/*
 * Checks remote notifications from registration to delivery, using the shared push service and the
 * shared application object. A recording delegate turns what it is told into log lines, and the
 * tests compare those lines in order. Registration is answered later, so a test registers, moves
 * the clock with advance and then reads the log. Deliveries need no clock: they reach the
 * delegate, wait in the service or launch the application, depending on its state.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/clients/PushService.h"
#include "tests/platform/clients/ClientsTestSupport.h"

using clientstest::advance;
using clientstest::launchedApplication;

namespace {
// Asks for badge (1), sound (2) and alert (4), which is where the 7 expected by the tests comes
// from.
void registerAllTypes(UIApplication& app) {
    app.registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(
        UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert));
    app.registerForRemoteNotifications();
}
}  // namespace

TEST(PushService, TheTokenArrivesLaterOnTheMainQueueAndStaysTheSame) {
    auto delegate = launchedApplication();
    auto app = UIApplication::sharedApplication();
    registerAllTypes(*app);
    EXPECT_TRUE(delegate->token.empty()) << "never during the registration call";
    EXPECT_FALSE(app->isRegisteredForRemoteNotifications());
    advance(0.5);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"token:32"}));
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), 7u);
    // Kept so that the token from the second registration can be compared with it.
    const auto first = delegate->token;

    // Older systems register with types directly; the installation keeps its token.
    app->registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeAlert);
    advance(0.5);
    EXPECT_EQ(delegate->token, first);
    // Badge 1 plus alert 4 gives 5: the second registration replaces the earlier 7 instead of
    // adding to it.
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), 5u);
    EXPECT_EQ(yv::PushService::shared().answered(), 2);
}

TEST(PushService, RegistrationAnswersAsScripted) {
    struct Case {
        const char* name;
        yv::PushService::Answer answer;
        bool userAllows;
        std::vector<std::string> log;
        bool registered;
        uint32_t enabledTypes;
    };
    // The enabled types follow the user's permission, not the answer: a failure still leaves 7.
    // With notifications off the token arrives all the same, yet the application does not count as
    // registered.
    const Case cases[] = {
        {"token", yv::PushService::Answer::Token, true, {"token:32"}, true, 7},
        {"failure", yv::PushService::Answer::Failure, true, {"tokenFailed:3000"}, false, 7},
        {"no answer", yv::PushService::Answer::Silence, true, {}, false, 7},
        {"notifications off", yv::PushService::Answer::Token, false, {"token:32"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the service and the application, so the reset comes first and the row's
        // script is set after it.
        clientstest::resetAll();
        yv::PushService::shared().answer = c.answer;
        yv::PushService::shared().answerDelay = 2;
        auto delegate = launchedApplication();
        auto app = UIApplication::sharedApplication();
        app->setUserNotificationsAllowed(c.userAllows);
        registerAllTypes(*app);
        // Ten seconds is well past the delay of 2, so an empty log means no answer came, not that
        // it is still due.
        advance(10);
        EXPECT_EQ(delegate->log, c.log);
        EXPECT_EQ(app->isRegisteredForRemoteNotifications(), c.registered);
        EXPECT_EQ(app->enabledRemoteNotificationTypes(), c.enabledTypes);
        EXPECT_EQ(app->currentUserNotificationSettings().types, c.enabledTypes);
    }
}

TEST(PushService, AnAnswerAfterTheDelegateWentAwayReachesNobody) {
    auto app = UIApplication::sharedApplication();
    {
        auto delegate = launchedApplication();
        registerAllTypes(*app);
        // No time has passed since the registration, so its answer is still pending when the
        // delegate is detached.
        app->setDelegate(nullptr);
    }
    advance(1);  // no delegate to tell: nothing happens, nothing breaks
    // The registered state belongs to the application and changes even without a delegate.
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
}

TEST(PushService, DeliveryWhileActiveInactiveAndInTheBackground) {
    auto delegate = launchedApplication();
    auto app = UIApplication::sharedApplication();
    auto& push = yv::PushService::shared();
    const nlohmann::json message = {{"aps", {{"alert", "新消息"}, {"badge", 3}}}, {"type", "1"}};

    push.receive(message);
    app->simulateResignActive();
    push.receive({{"aps", {{"alert", "b"}}}});
    app->simulateBecomeActive();
    // Resigning active writes no line of its own; it shows only in the @inactive suffix of the
    // second delivery.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"remote:" + message.dump() + "@active",
                                                       R"(remote:{"aps":{"alert":"b"}}@inactive)", "active"}));
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0) << "the system sets the badge only in the background";

    delegate->log.clear();
    app->simulateEnterBackground();
    push.receive(message);
    push.receive({{"aps", {{"alert", "later"}, {"badge", "x"}}}});
    // Messages received in the background wait in the service, and the delegate hears nothing
    // until one is opened.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"background"}));
    EXPECT_EQ(push.waiting().size(), 2u);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3) << "a badge that is not a number changes nothing";

    EXPECT_TRUE(push.open(0));  // the user taps the first one
    // The opened message is delivered between foreground and active, so the delegate sees it while
    // still inactive.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"background", "foreground",
                                                       "remote:" + message.dump() + "@inactive", "active"}));
    EXPECT_EQ(push.waiting().size(), 1u);
    // One message is left, so index 5 is out of range and is refused.
    EXPECT_FALSE(push.open(5));
}

TEST(PushService, WithNotificationsOffTheBackgroundKeepsNothing) {
    auto delegate = launchedApplication();
    auto app = UIApplication::sharedApplication();
    app->setUserNotificationsAllowed(false);
    app->simulateEnterBackground();
    yv::PushService::shared().receive({{"aps", {{"badge", 9}}}});
    EXPECT_TRUE(yv::PushService::shared().waiting().empty());
    // Nothing was kept, so open has nothing to deliver and answers false.
    EXPECT_FALSE(yv::PushService::shared().open());
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
}

TEST(PushService, ANotificationOpenedWhileNotRunningLaunchesWithIt) {
    auto delegate = std::make_shared<clientstest::RecordingAppDelegate>();
    // The delegate is set by hand, without launchedApplication, because the launch itself is under
    // test here.
    UIApplication::sharedApplication()->setDelegate(delegate);
    const nlohmann::json payload = {{"aps", {{"alert", "hi"}}}, {"type", "cover"}};
    EXPECT_TRUE(yv::PushService::shared().launchWithNotification(payload));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"launch", "active"})) << "no delivery besides the options";
    EXPECT_EQ(delegate->launchOptions[UIApplicationLaunchOptionsRemoteNotificationKey], payload);
}
