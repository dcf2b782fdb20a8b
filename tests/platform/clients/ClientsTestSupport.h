#pragma once
// Shared helpers of the outside clients' tests. Every test starts with a fresh application
// object and every stand-in at its defaults, installed as the application's system.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIApplication.h"

namespace clientstest {

// A fresh application and every stand-in at its defaults (what each test starts with), for
// tests that run several cases.
void resetAll();

// Moves the manual clock, running what falls due.
void advance(double seconds);

// An application delegate that writes what reaches it into `log`: "launch", "active",
// "background", "foreground", "remote:<payload>@<state>", "token:<n bytes>",
// "tokenFailed:<code>", "open:<url> from <source>".
class RecordingAppDelegate : public NSObject, public UIApplicationDelegate {
public:
    std::vector<std::string> log;
    nlohmann::json launchOptions;
    std::vector<uint8_t> token;
    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json& options) override;
    void applicationDidEnterBackground(UIApplication*) override { log.push_back("background"); }
    void applicationWillEnterForeground(UIApplication*) override { log.push_back("foreground"); }
    void applicationDidBecomeActive(UIApplication*) override { log.push_back("active"); }
    void applicationDidReceiveRemoteNotification(UIApplication* app, const nlohmann::json& payload) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*,
                                                                     const std::vector<uint8_t>& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication*, const NSError& error) override;
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const nlohmann::json& annotation) override;
    // The URLs the application received, in order.
    std::vector<std::string> openedURLs;
    std::string lastSource;
};

// A running application with a recording delegate (launched, active).
std::shared_ptr<RecordingAppDelegate> launchedApplication();

}  // namespace clientstest
