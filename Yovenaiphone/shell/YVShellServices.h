#pragma once
// What the login manager needs of the push manager and the usage log, as one small interface
// until those managers are built: binding the device's push token to the user who signs in,
// unbinding it from the user who signs out, the push token the push manager holds, and one
// action line of the usage log. The push and statistics managers install themselves with
// `install`; until then every call does nothing (the token is the login manager's).
//
// Contract of unBindUser: the login manager calls it while the old user and the old session
// cookies are still in place and deletes the cookies right after, so the unbind request must
// take the old session with it when it is made. Main thread only.
#include <memory>
#include <optional>
#include <string>

class YVShellServices {
public:
    virtual ~YVShellServices() = default;

    // YVPushManager m_deviceToken.
    virtual std::optional<std::string> pushDeviceToken() { return std::nullopt; }
    // YVPushManager bindUser: / unBindUser: ("device", action "bind" / "unbind").
    virtual void bindUser(const std::optional<std::string>& token) {}
    virtual void unBindUser(const std::optional<std::string>& token) {}
    // YVStatisticsManager action:extra:
    virtual void action(const std::string& action, const std::string& extra) {}

    // The installed services, or a set that does nothing.
    static YVShellServices& shared();
    static void install(std::shared_ptr<YVShellServices> services);
};
