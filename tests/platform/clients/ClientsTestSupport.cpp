/*
 * Gives the client tests a delegate that turns callbacks into text entries, plus helpers that
 * reset the platform and move its clock. The reset is registered while static objects are set up,
 * so tests need not call it themselves unless they run several cases. Entries for URLs and remote
 * notifications end with the application state at that moment.
 */
#include "tests/platform/clients/ClientsTestSupport.h"

#include "platform/clients/PlatformClients.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The variable exists for its initializer's side effect. The order of static initialization
// between source files is not fixed, so addPerTestReset has to work before main.
const bool registered = [] {
    testenv::addPerTestReset(clientstest::resetAll);
    return true;
}();

std::string stateName(UIApplicationState s) {
    switch (s) {
        case UIApplicationState::Active:
            return "active";
        case UIApplicationState::Inactive:
            return "inactive";
        case UIApplicationState::Background:
            return "background";
    }
    return "?";
}
}  // namespace

namespace clientstest {

void resetAll() {
    UIApplication::resetForTesting();
    yv::PlatformClients::resetForTesting();
}

void advance(double seconds) { yv::RunLoop::main().fastForwardBy(seconds); }

bool RecordingAppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json& options) {
    log.push_back("launch");
    launchOptions = options;
    return true;
}

// dump() writes compact JSON with sorted keys: {"b":1,"a":2} is logged as
// remote:{"a":2,"b":1}@active.
void RecordingAppDelegate::applicationDidReceiveRemoteNotification(UIApplication* app, const nlohmann::json& payload) {
    log.push_back("remote:" + payload.dump() + "@" + stateName(app->applicationState()));
}

void RecordingAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    UIApplication*, const std::vector<uint8_t>& deviceToken) {
    // The log holds just the length, such as "token:32"; the bytes stay here for comparing.
    token = deviceToken;
    log.push_back("token:" + std::to_string(deviceToken.size()));
}

void RecordingAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication*,
                                                                                       const NSError& error) {
    log.push_back("tokenFailed:" + std::to_string(error.code));
}

bool RecordingAppDelegate::applicationOpenURLSourceApplicationAnnotation(UIApplication* app, const std::string& url,
                                                                         const std::string& sourceApplication,
                                                                         const nlohmann::json&) {
    log.push_back("open:" + url + " from " + sourceApplication + "@" + stateName(app->applicationState()));
    openedURLs.push_back(url);
    lastSource = sourceApplication;
    return true;
}

std::shared_ptr<RecordingAppDelegate> launchedApplication() {
    auto delegate = std::make_shared<RecordingAppDelegate>();
    auto app = UIApplication::sharedApplication();
    app->setDelegate(delegate);
    app->simulateLaunch();
    // Drops the entries of the launch itself, so a test's expected log starts with its own first
    // step.
    delegate->log.clear();
    return delegate;
}

}  // namespace clientstest
