/*
 * Sets up a signed-in profile editor against a loopback server and reads back what the editor
 * sent. The constructor prepares the answers and the navigation stack; tests then push a screen,
 * wait for its submitter and look at the fields of the newest "setuser" request.
 */
#include "tests/Yovenaiphone/usercenter/EditorTestSupport.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/Settle.h"

namespace editortest {

using Reply = testenv::TestServer::Reply;

std::string userXML(const UserRecord& r) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    x += "<user id=\"10001\"><name>" + r.name + "</name><photo>" + r.photo + "</photo>";
    // An unset optional leaves its element out altogether, while an empty string still writes an
    // empty one. Values go in unescaped, so they must already be valid XML text.
    if (r.gender) x += "<gender>" + *r.gender + "</gender>";
    if (r.location) x += "<location>" + *r.location + "</location>";
    if (r.introduction) x += "<introduction>" + *r.introduction + "</introduction>";
    for (const auto& k : r.keywords) x += "<keyword>" + k + "</keyword>";
    return x + "</user></yovena>";
}

EditorTest::EditorTest() {
    YVUserInfoManager::resetForTesting();
    usertest::signIn();
    useServer(server);
    // Both answers stand before any screen is pushed, because a screen may fetch as soon as it is
    // shown.
    server.on(kSetUserPath, Reply::text(usertest::statusXML(0)));
    server.on(kUserPath, Reply::text(userXML({})));
    root = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(root);
    window->setRootViewController(nav);
}

void EditorTest::open(const std::shared_ptr<UIViewController>& screen) {
    show(screen);
    settle();
}

void EditorTest::show(const std::shared_ptr<UIViewController>& screen) {
    nav->pushViewController(screen, false);
    window->layoutIfNeeded();
}

bool EditorTest::answered(const std::shared_ptr<TMFormDataSubmiter>& submitter) {
    // settle() waits for answers, so the submitter may have its answer already.
    if (!submitter) return false;
    return testenv::settle(0, [&] { return !submitter->isLoading(); });
}

void EditorTest::settle(double seconds) {
    testenv::settle(seconds);
    // Answers and timers that ran may have changed views, so frames are brought up to date before
    // a test reads them.
    window->layoutIfNeeded();
}

std::vector<std::pair<std::string, std::string>> EditorTest::lastFields() const {
    std::vector<std::pair<std::string, std::string>> out;
    auto requests = server.requestsTo(kSetUserPath);
    if (requests.empty()) return out;
    for (const auto& part : requests.back().parts)
        if (!part.fileName) out.emplace_back(part.name, part.data);
    return out;
}

std::string EditorTest::lastFieldValue(const std::string& name) const {
    for (const auto& [key, value] : lastFields())
        if (key == name) return value;
    // A marker instead of an empty string, so that a field not sent differs from one sent empty.
    return "<absent>";
}

}  // namespace editortest
