#pragma once
// Helpers of the login suites. Every test starts with a fresh application, every outside client
// at its defaults, a fresh login manager, toast centre and loading cover, the login hooks at
// their do-nothing defaults, fresh
// push and statistics managers, and no cookies.
//
// - Recorder: the notifications posted and the usage log; PushRequests: the push manager's
//   binds and unbinds as the service receives them, with the session they carry.
// - A key window with a root screen, to lay the login stack over or present it from.
// - Signing a QQ account in with the QQ client stand-in, so it keeps its signatures.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManagerDelegate.h"
#include "platform/foundation/NSObject.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

class YVLoginManager;

namespace logintest {

// The shared login manager.
std::shared_ptr<YVLoginManager> manager();

// Moves the manual clock on, running what falls due.
void advance(double seconds);
// Waits (wall time) for network answers until `done`, running the main queue.
bool waitFor(const std::function<bool()>& done, double seconds = 20);

std::shared_ptr<YVUserObject> user(const std::string& id, const std::string& nickname = "用户");

// What the login flows told the rest of the application: the notifications posted (names and
// user information, in order) and the usage log's action lines.
class Recorder : public NSObject {
public:
    std::vector<std::string> names;
    std::vector<nlohmann::json> infos;

    // Observes every notification.
    static std::shared_ptr<Recorder> start();
    // Names only of the login flows' own notifications, the WeChat sign-in's and the share
    // answers' (keyboard and text ones left out).
    std::vector<std::string> loginNames() const;
    void clear();
    // The usage log's action lines as "action|extra" (the log lines "action;action:…;extra:…").
    static std::vector<std::string> actions();
};

// The push manager's "device" requests, answered by a server of the test (the application's API
// server while it lives): each as "<action> <y_uid cookie or none>", in the order received. The
// push manager holds the device token "0123abcd".
class PushRequests {
public:
    PushRequests();
    ~PushRequests();
    // The requests received, after waiting for `count` of them (none: at once).
    std::vector<std::string> received(size_t count = 0);
    // Forgets what was received, once the requests already under way have arrived.
    void clear();
    testenv::TestServer& server();

private:
    std::unique_ptr<testenv::TestServer> server_;
};

// A login manager delegate that writes what it hears into `log`.
class RecordingLoginDelegate : public NSObject, public YVLoginManagerDelegate {
public:
    std::vector<std::string> log;  // "getUserInfo", "picture:need=0|1", "backTohome", "pwd:<url>"
    std::vector<uint8_t> lastPicture;
    void loginSuccessWithuinKey(const std::string&, const std::string&) override { log.push_back("never"); }
    void loginSuccessGetUserInfo() override { log.push_back("getUserInfo"); }
    void loginWithPicCodeNeed(const std::vector<uint8_t>& picture, bool need) override;
    void backTohome() override { log.push_back("backTohome"); }
    void getPwdByURL(const std::string& url) override { log.push_back("pwd:" + url); }
};

// A visible key window whose root is a plain screen inside a navigation controller.
struct Screen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> nav;
    Screen();
};

// Signs the QQ account in with the QQ client stand-in's password login (the demo password), so
// that the client keeps the account as its last one with its signatures. Leaves the login
// manager as it found it.
void signInWithQQClient(const std::string& account);

using testenv::toast;
// The visible alert's "title|message", or empty.
std::string alertText();
// Taps the visible alert's first button.
void dismissAlert();
// The loading cover's text, or nothing when no cover is up.
std::optional<std::string> coverText();

// The text of a view-tree dump kept in tests/login/dumps/<name>.txt: empty when the dump equals
// it (or it was written with YV_UPDATE_GOLDENS=1), else the difference.
std::string compareWithDump(const std::string& dump, const std::string& name);

}  // namespace logintest
