/*
 * Drives the shared application object with simulated system events and checks what reaches its
 * delegate, the default notification center, its windows and its responders. Small helper classes
 * turn callbacks into strings in one list, so a single comparison covers both content and order.
 * The application, the notification center, the main run loop and the device profile are shared by
 * the whole process, so tests that need a delegate or a window install their own before acting.
 * Replies that come asynchronously show up only after the main run loop has run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
class AppDelegate : public NSObject, public UIApplicationDelegate {
public:
    // The life cycle test's notification blocks append here too, so the order between a callback
    // and its notification can be checked in one vector.
    std::vector<std::string> log;
    std::vector<uint8_t> token;
    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json&) override {
        log.push_back("launch");
        return true;
    }
    void applicationWillResignActive(UIApplication*) override { log.push_back("willResign"); }
    void applicationDidEnterBackground(UIApplication*) override { log.push_back("background"); }
    void applicationWillEnterForeground(UIApplication* app) override { log.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(UIApplication*) override { log.push_back("active"); }
    void applicationDidReceiveRemoteNotification(UIApplication* app, const nlohmann::json& info) override {
        // The state is read while the callback runs, so the entry tells whether the notification
        // came before or after activation. "@inactive" stands for every state other than Active.
        // An object without "type" gives an empty string instead of throwing.
        log.push_back(std::string("remote:") + info.value("type", "") +
                      (app->applicationState() == UIApplicationState::Active ? "@active" : "@inactive"));
    }
    void applicationDidRegisterUserNotificationSettings(UIApplication*, const UIUserNotificationSettings& s) override {
        // The types are a bit mask printed in decimal, so badge and alert together give
        // "settings:5".
        log.push_back("settings:" + std::to_string(s.types));
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*,
                                                                     const std::vector<uint8_t>& t) override {
        token = t;
    }
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url, const std::string& src,
                                                       const nlohmann::json&) override {
        log.push_back("open:" + url + " from " + src);
        return true;
    }
};

// Only serves as the object that a notification block is registered under; the block does the
// work.
class Observer : public NSObject {};
}  // namespace

TEST(UIApplicationLifeCycle, StatesCallbacksAndNotificationsInOrder) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<AppDelegate>();
    app->setDelegate(delegate);
    auto observer = std::make_shared<Observer>();
    for (const auto& name : {UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                             UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification})
        NSNotificationCenter::defaultCenter().addObserver(observer, name, [delegate](const NSNotification& n) {
            // "UIApplication" has 13 characters, so UIApplicationDidBecomeActiveNotification is
            // logged as "note:DidBecomeActiveNotification". A name shorter than 13 characters
            // would make substr throw.
            delegate->log.push_back("note:" + n.name.substr(13));
        });
    EXPECT_TRUE(app->simulateLaunch());
    app->simulateEnterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationState::Background);
    // With true the app comes forward around the delivery: willEnterForeground, then the
    // notification while not yet active, then active. The later call without it leaves the state
    // alone and is logged as "@active".
    app->simulateRemoteNotification({{"type", "cover"}}, true);
    EXPECT_EQ(app->applicationState(), UIApplicationState::Active);
    app->simulateRemoteNotification({{"type", "msg"}});
    // For each observed change the delegate hears first and the notification follows. "launch" has
    // no note beside it because no block was registered for launching.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"launch", "active", "note:DidBecomeActiveNotification", "willResign",
                                        "note:WillResignActiveNotification", "background",
                                        "note:DidEnterBackgroundNotification", "willEnterForeground",
                                        "note:WillEnterForegroundNotification", "remote:cover@inactive", "active",
                                        "note:DidBecomeActiveNotification", "remote:msg@active"}));
    EXPECT_TRUE(app->simulateOpenURL("yovena://qudetail?id=1", "demo.wechat.client"));
    EXPECT_EQ(delegate->log.back(), "open:yovena://qudetail?id=1 from demo.wechat.client");
}

TEST(UIApplicationServices, URLsRegistrationBadgeAndStatusBar) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<AppDelegate>();
    app->setDelegate(delegate);
    // With no handler set, the https address opens and the weixin one is refused.
    EXPECT_TRUE(app->openURL("https://example.org/a"));
    EXPECT_FALSE(app->openURL("weixin://app/wx1/"));
    EXPECT_FALSE(app->canOpenURL("not a url"));
    // The handler takes over the decision completely, so https is now refused. Searching backwards
    // from position 0 can match only at the start, which makes rfind a prefix test.
    app->setURLHandler([](const std::string& url) { return url.rfind("weixin:", 0) == 0; });
    EXPECT_TRUE(app->canOpenURL("weixin://"));
    EXPECT_FALSE(app->openURL("https://example.org/b"));
    // Refused attempts are listed as well, while the canOpenURL questions leave no entry.
    EXPECT_EQ(app->openedURLs(),
              (std::vector<std::string>{"https://example.org/a", "weixin://app/wx1/", "https://example.org/b"}));

    app->registerUserNotificationSettings(
        UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeBadge | UIUserNotificationTypeAlert));
    app->registerForRemoteNotifications();
    EXPECT_TRUE(delegate->log.empty()) << "the settings answer comes later";
    // The settings callback is queued on the main run loop, so the log stays empty until the loop
    // is run here.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"settings:5"}));
    EXPECT_EQ(app->remoteRegistrationRequests(), 1);
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), 5u);
    // The token reaches the delegate within this call; the loop is not run again before the check.
    app->deliverDeviceToken({0xde, 0xad});
    EXPECT_EQ(delegate->token, (std::vector<uint8_t>{0xde, 0xad}));

    app->setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
    // The visible status bar takes 20 points from the top: 568 - 20 = 548. Hiding it gives the
    // full height back and empties its own frame.
    EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 20, 320, 548));
    app->setStatusBarHidden(true);
    EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(app->statusBarFrame(), CGRectZero);
}

TEST(UIApplicationWindows, KeyWindowFollowsMakeKeyAndGoesWithTheWindow) {
    auto app = UIApplication::sharedApplication();
    auto observer = std::make_shared<Observer>();
    int becameKey = 0;
    // Registered before the first window is made, so both windows are counted: one for the
    // helper's window and one for the alert window, 2 in all.
    NSNotificationCenter::defaultCenter().addObserver(observer, UIWindowDidBecomeKeyNotification,
                                                      [&](const NSNotification&) { ++becameKey; });
    auto first = testenv::keyWindow(uitest::kWindowTag);
    auto second = std::make_shared<UIWindow>();
    second->setWindowLevel(UIWindowLevelAlert);
    EXPECT_EQ(app->windows().size(), 1u) << "a hidden window is not on screen";
    second->makeKeyAndVisible();
    EXPECT_EQ(app->keyWindow(), second);
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    // Once visible, the window at alert level is listed after the first one.
    EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<UIWindow>>{first, second}));
    EXPECT_EQ(becameKey, 2);
    // This was the last owning reference, so the window is destroyed although the application
    // listed it. The key status does not fall back to the first window.
    second.reset();
    EXPECT_EQ(app->keyWindow(), nullptr);
    EXPECT_EQ(app->windows().size(), 1u);
}

namespace {
class ShakeListener : public UIViewController {
public:
    std::vector<std::string> heard;
    void motionBegan(UIEventSubtype m, UIEvent* e) override { note("began", m, e); }
    void motionEnded(UIEventSubtype m, UIEvent* e) override { note("ended", m, e); }
    void note(const char* what, UIEventSubtype m, UIEvent* e) {
        // The event is tested for null before it is read, and its own type and subtype must agree
        // with the argument. Anything else is logged as "other" and fails the comparison.
        const bool shake = m == UIEventSubtype::MotionShake && e && e->type() == UIEventType::Motion &&
                           e->subtype() == UIEventSubtype::MotionShake;
        heard.push_back(std::string(what) + (shake ? " shake" : " other"));
    }
};
}  // namespace

TEST(UIApplicationEvents, ShakeGoesToTheFirstResponderOrTheFrontScreen) {
    auto app = UIApplication::sharedApplication();
    app->simulateShake();  // no window: nobody hears it
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto under = std::make_shared<ShakeListener>();
    auto front = std::make_shared<ShakeListener>();
    auto nav = std::make_shared<UINavigationController>(under);
    window->setRootViewController(nav);
    nav->pushViewController(front, false);
    yv::RunLoop::main().runUntilIdle();

    app->simulateShake();
    EXPECT_EQ(front->heard, (std::vector<std::string>{"began shake", "ended shake"}));
    EXPECT_TRUE(under->heard.empty());

    // A field being edited hears it first and passes it up to its screen.
    auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
    front->view()->addSubview(field);
    // Asserted rather than expected, because without a first responder the second shake would only
    // repeat the first check.
    ASSERT_TRUE(field->becomeFirstResponder());
    // Cleared so that the next comparison sees the second shake alone.
    front->heard.clear();
    app->simulateShake();
    EXPECT_EQ(front->heard, (std::vector<std::string>{"began shake", "ended shake"}));
    EXPECT_TRUE(under->heard.empty());
    field->resignFirstResponder();
}

TEST(UIScreenAndDevice, FollowTheDeviceProfile) {
    // The profile is changed in place, and the screen, the device and new windows are expected to
    // follow it without being told.
    yv::DeviceProfile::current().screenWidth = 375;
    yv::DeviceProfile::current().screenHeight = 667;
    yv::DeviceProfile::current().systemVersion = "7.0.4";
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 375, 667));
    // The mode is in pixels and the bounds in points: at two pixels per point 375 x 667 becomes
    // 750 x 1334.
    EXPECT_EQ(UIScreen::mainScreen()->currentMode().size, CGSizeMake(750, 1334));
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "7.0.4");
    EXPECT_EQ(UIDevice::currentDevice()->model(), "iPhone");
    EXPECT_FALSE(UIDevice::currentDevice()->identifierForVendor().empty());
    // A window made without a frame covers the whole screen.
    EXPECT_EQ(std::make_shared<UIWindow>()->frame(), CGRectMake(0, 0, 375, 667));
}
