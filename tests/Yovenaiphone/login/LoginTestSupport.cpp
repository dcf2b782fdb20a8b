/*
 * Puts the application's shared singletons back to a known state for each test and gives the login
 * suites their tools. A static initializer registers the reset with the test environment; the
 * helpers then act on the same singletons the application uses, so a test sees their effects
 * directly. Time is manual: timers fire when a helper moves the main run loop's clock, while real
 * network answers are waited for separately. What the flows do is read back through recorded
 * notifications, the usage log file, requests reaching a local server, and the alert or cover on
 * screen.
 */
#include "tests/Yovenaiphone/login/LoginTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/PlatformClients.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The bool exists so that the lambda runs during static initialization, which registers the reset
// before main starts the tests. The login manager is reset last, when hooks, cookies and the
// request layer are already back at their starting state.
const bool registered = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        TMMessageCenter::resetForTesting();
        YVLoadingCoverManager::resetForTesting();
        YVLoginHooks::resetForTesting();
        QLWeiXinLoginManager::resetForTesting();
        YVPushManager::resetForTesting();
        YVStatisticsManager::resetForTesting();
        YVRegisterAllModels();
        YVSetupRequestLayer();
        YVServerURL::resetToProduction();
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        YVLoginManager::sharedLoginManager()->resetForTesting();
    });
    return true;
}();
}  // namespace

namespace logintest {

std::shared_ptr<YVLoginManager> manager() { return YVLoginManager::sharedLoginManager(); }

// Moving the clock fires the timers that fall due; the second call then drains work those timers
// queued, so a caller can check results straight away.
void advance(double seconds) {
    yv::RunLoop::main().fastForwardBy(seconds);
    yv::RunLoop::main().runUntilIdle();
}

// The result is taken before the final drain. A condition that turns true only through work run by
// that drain is therefore still reported as false.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const bool ok = testenv::settle(0, done);
    yv::RunLoop::main().runUntilIdle();
    return ok;
}

std::shared_ptr<YVUserObject> user(const std::string& id, const std::string& nickname) {
    auto u = std::make_shared<YVUserObject>();
    u->dataID = id;
    u->nickname = nickname;
    return u;
}

// ---- Recorder -------------------------------------------------------------------------------------

std::shared_ptr<Recorder> Recorder::start() {
    auto r = std::make_shared<Recorder>();
    // The notification centre stores the block, so a strong capture would let the block keep its
    // own recorder alive. With the weak pointer a late notification finds nothing to lock and is
    // dropped.
    std::weak_ptr<Recorder> weak = r;
    NSNotificationCenter::defaultCenter().addObserver(r, "", [weak](const NSNotification& note) {
        if (auto self = weak.lock()) {
            // Name and user information are appended together, so names[i] and infos[i] describe
            // the same notification.
            self->names.push_back(note.name);
            self->infos.push_back(note.userInfo);
        }
    });
    return r;
}

// Filters the record against a fixed list, keeping order and repeats: "login", "other", "login"
// gives "login", "login". A new login notification stays invisible to the suites until it is added
// to the list.
std::vector<std::string> Recorder::loginNames() const {
    static const std::vector<std::string> ours = {"login",
                                                  "logout",
                                                  "loginInfo",
                                                  "loginRefreshInfoForMyInfo",
                                                  "kQQLoginServiceDidSuccessNotification",
                                                  "kWeiXinLoginServiceStartNotification",
                                                  "kWeiXinLoginServiceDidSuccessNotification",
                                                  "kWeiXinLoginServiceDidFailNotification",
                                                  "kWeiXinLoginServiceDidLogOutNotification",
                                                  "shareFinishNoti",
                                                  "shareCancelNoti",
                                                  "noWXInstalledNoti"};
    std::vector<std::string> out;
    for (const auto& n : names)
        if (std::find(ours.begin(), ours.end(), n) != ours.end()) out.push_back(n);
    return out;
}

// Both lists are emptied together to keep their indexes paired. The observer stays registered, so
// recording goes on, and the log file read by actions() is not touched.
void Recorder::clear() {
    names.clear();
    infos.clear();
}

// Parses the log file afresh on each call; a file that can't be read counts as empty. The prefix
// "action;action:" is 14 characters and ";extra:" is 7, so "action;action:tap;isLogin:1;extra:x"
// gives "tap|x". The extra runs to the end of the line, and lines lacking either marker are
// skipped.
std::vector<std::string> Recorder::actions() {
    std::vector<std::string> out;
    std::istringstream log(
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or(""));
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("action;action:", 0) != 0) continue;
        const size_t extra = line.find(";extra:");
        const size_t isLogin = line.find(";isLogin:");
        if (extra == std::string::npos || isLogin == std::string::npos) continue;
        out.push_back(line.substr(14, isLogin - 14) + "|" + line.substr(extra + 7));
    }
    return out;
}

// ---- PushRequests ----------------------------------------------------------------------------------

PushRequests::PushRequests() : server_(std::make_unique<testenv::TestServer>()) {
    server_->on("/front/device", testenv::TestServer::Reply::text(
                                     "<yovena><result><status>0</status><message></message></result></yovena>"));
    // The port is known once the server exists, so the address is built here and not in a
    // constant.
    yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(server_->port());
    YVPushManager::sharedPushManager()->m_deviceToken = "0123abcd";
}

// The body runs before server_ is destroyed, so outstanding requests are cancelled and settled
// while the server they talk to still exists.
PushRequests::~PushRequests() {
    yv::HTTPClient::cancelAllOperations();
    testenv::settle();
}

// With a count of zero the wait for requests is skipped. When the expected number does not arrive
// the test is marked failed, but whatever came is still returned. A request with action=bind,
// cookie y_uid=10001 and the preset token reads "bind 10001"; a missing or different token adds "
// (no token)".
std::vector<std::string> PushRequests::received(size_t count) {
    if (count) {
        EXPECT_TRUE(server_->waitForRequests(count)) << "push requests expected: " << count;
    }
    waitFor([] { return false; }, 0.05);  // their answers
    std::vector<std::string> out;
    for (const auto& r : server_->requestsTo("/front/device"))
        out.push_back(r.queryValue("action").value_or("?") + " " + r.cookie("y_uid").value_or("none") +
                      (r.queryValue("token") == "0123abcd" ? "" : " (no token)"));
    return out;
}

void PushRequests::clear() {
    // Requests already on their way (a bind of the sign-in before) reach the server first, so
    // they are not counted with the ones that follow.
    yv::RunLoop::main().runUntilIdle();
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    // Drained again so that completions queued by the finished requests run before the record is
    // emptied.
    yv::RunLoop::main().runUntilIdle();
    server_->clearRequests();
}

testenv::TestServer& PushRequests::server() { return *server_; }

// The log holds just the flag, as "picture:need=1"; the bytes go to lastPicture, where the next
// call overwrites them.
void RecordingLoginDelegate::loginWithPicCodeNeed(const std::vector<uint8_t>& picture, bool need) {
    lastPicture = picture;
    log.push_back(std::string("picture:need=") + (need ? "1" : "0"));
}

// ---- screens ----------------------------------------------------------------------------------------

Screen::Screen() {
    window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor::whiteColor());
    root = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Layout is forced now, so frames can be used without waiting for a run loop pass.
    window->layoutIfNeeded();
}

// Queues a success answer, starts the password login, then moves the clock by the script's answer
// delay so that the answer arrives. The assertions return from this helper alone, so after a
// failure the calling test carries on.
void signInWithQQClient(const std::string& account) {
    auto client = std::make_shared<yv::QQLoginClient>("1.0.0.0");
    auto& script = yv::QQLoginClient::script();
    script.answers.push_back(yv::QQServerAnswer::success());
    struct Target : yv::QQLoginClientDelegate {
        bool done = false;
        void qqLoginSucceeded(const std::string&, const std::vector<yv::QQSignature>&,
                              const std::optional<yv::QQBasicInfo>&) override {
            done = true;
        }
    };
    auto target = std::make_shared<Target>();
    ASSERT_EQ(client->loginWithPassword(account, YVLoginManager::qqLoginAppId(), YVLoginManager::kQQPasswordSigBitmap,
                                        yv::AppConfig::shared().qqDemoPassword, yv::QQLoginClient::kLoginFlagPassword,
                                        target),
              0);
    advance(script.answerDelay);
    ASSERT_TRUE(target->done);
}

// The separator is present whenever an alert is up, so an alert with no texts gives "|" and can be
// told from no alert.
std::string alertText() {
    auto alert = UIAlertView::visibleAlertView();
    return alert ? alert->title() + "|" + alert->message() : "";
}

// The clock moves by a second even when there was no alert to tap, which matters to tests that
// count time.
void dismissAlert() {
    if (auto alert = UIAlertView::visibleAlertView()) alert->tapButtonAtIndex(0);
    advance(1);
}

// A loading view that has no superview counts as no cover. A cover that is up without a label
// gives an empty string, so the two cases stay distinct.
std::optional<std::string> coverText() {
    auto cover = YVLoadingCoverManager::defaultManager();
    if (!cover->loadingView || !cover->loadingView->superview()) return std::nullopt;
    return cover->textLabel ? cover->textLabel->text() : std::string();
}

// Fixes the folder for the login suites; callers pass the bare dump name.
std::string compareWithDump(const std::string& dump, const std::string& name) {
    return testenv::compareWithDump(dump, "Yovenaiphone/login", name);
}

}  // namespace logintest
