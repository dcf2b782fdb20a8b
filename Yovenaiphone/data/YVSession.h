#pragma once
// The signed-in session as the data layer needs it: the service's session pair (user id `uin`,
// login `ticket`), the login type, the signed-in user's record, the push token and the device
// description. One record for the process (current()), made on first use. The login manager is
// its owner: its members of the same names are this record's values, and it fills the session
// ones; the statistics manager fills the device description at launch; the cookie manager, the
// providers and the usage log read it, so the data layer needs nothing above it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Badge.h"

class YVUserObject;
class YVLoginManager;

class YVSession {
public:
    std::shared_ptr<YVUserObject> userObject;  // the signed-in user; written by the login manager
    std::optional<std::string> uin;            // the session's user id (cookie "y_uid")
    std::optional<std::string> ticket;         // the session's login ticket (cookie "y_key")
    int64_t loginType = 0;                     // see YVLoginManager::LoginType
    std::optional<std::string> deviceToken;    // the push token
    // The device description (the launch work fills it).
    std::optional<std::string> deviceUUID;
    std::optional<std::string> systemVersion;
    std::optional<std::string> localizeModel;
    std::optional<std::string> iPhoneModel;
    std::optional<std::string> iPhoneName;

    // The QQ number last signed in on this device, as the login manager's QQ client remembers
    // it; none before the login manager exists.
    std::optional<std::string> lastUserAccount() const;
    // The login manager names where the last QQ number comes from, once, when it is made.
    void setLastUserAccountSource(yv::Badge<YVLoginManager>, std::function<std::optional<std::string>()> source);

    // The process's record.
    static YVSession& current();

private:
    std::function<std::optional<std::string>()> lastUserAccountSource_;
};
