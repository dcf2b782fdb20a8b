#pragma once
// Helpers of the application's suites: the whole application launched in the test process (with
// the application delegate, as the process entry does) against a loopback server, its root
// screen, the run loop moved on, and the answers of the message-count request.
//
// Every test starts with a fresh application object and outside clients, and with the
// application's singletons back at their defaults.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/shell/AppDelegate.h"
#include "Yovenaiphone/shell/YVNewMainViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSObject.h"

namespace apptest {

// Points the application at `server` ("http://127.0.0.1:<port>"), sets the process up and
// launches the application with the launch options. The application runs until idle; with
// `serviceMayFail`, requests the server leaves unanswered are driven past their time-outs on the
// manual clock instead of being waited for on the wall clock (see yv::tour::Driver).
std::shared_ptr<AppDelegate> launch(const std::string& server, const nlohmann::json& options = nullptr,
                                    bool serviceMayFail = false);
// A launch while nobody is signed in lays the first-time login screen over the tabs: skips it as
// the user would ("跳过直接进入"). Nothing when it does not show.
void skipFirstTimeLogin();
// The launched application's root screen (null before a launch).
std::shared_ptr<YVNewMainViewController> rootScreen();
// Moves the manual clock on in small steps, waiting after each for network answers.
void settle(double seconds = 0.1);

// The answer of "checkupdate" with the parts that are given.
struct CheckUpdate {
    std::optional<std::string> msgCnt;
    std::optional<std::string> version;
    std::string description = "悠维9.0：全新改版。";
    std::optional<std::string> eventName;
    std::optional<std::string> eventStart;  // "yyyy-MM-dd HH:mm:ss", device time
    std::optional<std::string> eventClose;
    std::string xml() const;
};

// Records the notifications of some names, in order: "<name>" or "<name>:<number object>" and
// the user information when there is some.
class NotificationLog : public NSObject {
public:
    static std::shared_ptr<NotificationLog> observing(const std::vector<std::string>& names);
    std::vector<std::string> entries;
    std::vector<nlohmann::json> userInfos;
    size_t count(const std::string& entry) const;
};

// A signed-in user in the login manager (id, login type, WeChat open id when given).
void signIn(const std::string& uid, int64_t loginType, std::optional<std::string> openID = std::nullopt);

}  // namespace apptest
