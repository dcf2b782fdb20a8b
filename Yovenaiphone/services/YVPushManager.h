#pragma once
// Push registration: registers the application for remote notifications, turns the device
// token into text, announces the device to the service once per installation ("device" with
// the action "register"), binds the token to the signed-in user and unbinds it at logout, and
// plays the notification sound and vibration while the application is in the foreground.
//
// - "tokenRegisterd" (user defaults) becomes YES only once the service answered the "register"
//   request with status 0, so a refused or failed announcement is tried again with the next
//   token delivery (the next launch). Only one announcement runs at a time.
// - Each "device" request is judged by its own operation when its answer comes, whatever was
//   started after it. An unbind's answer or failure removes the session cookies ("y_uid",
//   "y_key") that were stored when that unbind was started, and nothing else: other cookies
//   stay, and so do the session cookies of a login made meanwhile.
// - The notification sound ("Tri-tone.caf") is made once and played for every notification.
//
// The switches "alertSwitchValue" (sound) and "vibrateSwitchValue" (vibration) are read from the
// user defaults; a switch never written counts as YES. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/foundation/NSObject.h"
#include "platform/net/NSHTTPCookie.h"

class YVPushProvider;

class YVPushManager : public NSObject, public TMDataProviderDelegate {
public:
    using OptionalText = std::optional<std::string>;

    static constexpr const char* kTokenRegisteredKey = "tokenRegisterd";
    static constexpr const char* kAlertSwitchKey = "alertSwitchValue";
    static constexpr const char* kVibrateSwitchKey = "vibrateSwitchValue";
    static constexpr const char* kSoundFileName = "Tri-tone.caf";

    static std::shared_ptr<YVPushManager> sharedPushManager();
    // A new shared manager for the next test.
    static void resetForTesting();
    ~YVPushManager() override;

    // Registers for remote notifications: badge, sound and alert, or badge and alert when the
    // sound switch is off; with user-notification settings from system version 8.0 on.
    void setupPush();
    // The token's bytes as lower-case hexadecimal text go to the login manager and to
    // m_deviceToken; announced to the service unless that was done before.
    void setupRegister(const std::vector<uint8_t>& deviceToken);
    // registerDevice: — nothing without a token; otherwise "register" and m_deviceToken = token.
    void registerDevice(const OptionalText& token);
    // resignDevice: — "unregister"; m_deviceToken is cleared.
    void resignDevice(const OptionalText& token);
    // bindUser: — "bind".
    void bindUser(const OptionalText& token);
    // unBindUser: — "unbind"; its answer or failure removes the session cookies of this moment.
    void unBindUser(const OptionalText& token);
    // Vibration and sound for a remote notification, only while the application is active.
    void makeSoundAndVibrateSwitch();
    void onUpdateFinished(const OptionalText&) {}

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    OptionalText m_deviceToken;
    std::shared_ptr<YVPushProvider> provider;  // the request started last
    int32_t currentOperate = 0;                // its operation

private:
    struct Request {
        std::shared_ptr<YVPushProvider> provider;
        int32_t operate = 0;
        std::vector<NSHTTPCookie> sessionCookies;  // an unbind's
    };
    void start(int32_t operate, const OptionalText& token);
    void finished(TMDataProvider* provider, bool accepted);

    std::vector<Request> inFlight_;
    uint32_t soundID_ = 0;
};
