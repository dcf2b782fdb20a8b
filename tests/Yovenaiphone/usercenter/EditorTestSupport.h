#pragma once
// What the profile editor suites share: a signed-in user, a loopback server answering "setuser"
// with status 0 unless told otherwise, a navigation stack over a plain root screen, and user
// records as the "user" answer carries them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

class TMFormDataSubmiter;
class UINavigationController;
class UIViewController;

namespace editortest {

inline constexpr const char* kSetUserPath = "/front/setuser";
inline constexpr const char* kUserPath = "/front/user";

struct UserRecord {
    std::string name = "小悠同学";
    std::optional<std::string> gender = "女";
    std::optional<std::string> location = "北京 海淀";
    std::optional<std::string> introduction = "有问必答";
    std::vector<std::string> keywords = {"旅游", "诗词"};
    std::string photo = "yvavatr_01.png";
};
// The "user" answer holding the record (status 0).
std::string userXML(const UserRecord& record);

class EditorTest : public usertest::UserCentreTest {
protected:
    EditorTest();
    // Pushes the screen (not animated) over the root and lets the run loop settle.
    void open(const std::shared_ptr<UIViewController>& screen);
    // Pushes the screen and lays it out without letting anything run: its first fetch is still in
    // flight.
    void show(const std::shared_ptr<UIViewController>& screen);
    // Runs until the submitter has its answer (settle() may have let it come already); false
    // without a submitter or when the answer did not come.
    bool answered(const std::shared_ptr<TMFormDataSubmiter>& submitter);
    // Lets the manual clock run on (animations, toasts), with the answers of requests in flight.
    void settle(double seconds = 0.5);
    // The text fields of the last "setuser" request.
    std::vector<std::pair<std::string, std::string>> lastFields() const;
    std::string lastFieldValue(const std::string& name) const;

    testenv::TestServer server;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> nav;
};

}  // namespace editortest
