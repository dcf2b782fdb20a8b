#pragma once
// What the user centre suites share: the view layer, toasts, cover, login and hooks reset per
// test with a key window; the request layer pointed at a loopback test server; a signed-in user;
// message records and message-box answers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/StatusXML.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace usertest {

class UserCentreTest {
protected:
    UserCentreTest();
    ~UserCentreTest();
    // Makes the request layer talk to `server` (the connection forced on).
    void useServer(testenv::TestServer& server);
    std::shared_ptr<UIWindow> window;
};

// Signs the user `id` in without a request (uin too); nothing for an absent id.
void signIn(const std::optional<std::string>& id = "10001");
using testenv::toast;

// Builders of message records.
std::shared_ptr<YVUserCenterUserObject> user(const std::string& id, const std::string& nickname,
                                             const std::string& photo = "");
std::shared_ptr<YVUserCenterQuestionObject> question(const std::string& id, std::optional<std::string> title,
                                                     std::optional<std::string> content,
                                                     std::shared_ptr<YVUserCenterUserObject> author = nullptr,
                                                     bool anonymous = false);
std::shared_ptr<YVUserCenterAnswerObject> answer(const std::string& id, std::optional<std::string> content,
                                                 std::shared_ptr<YVUserCenterUserObject> author = nullptr,
                                                 bool anonymous = false);
std::shared_ptr<YVUserCenterObject> message(std::optional<std::string> type,
                                            std::vector<std::shared_ptr<YVUserCenterQuestionObject>> questions = {},
                                            std::vector<std::shared_ptr<YVUserCenterAnswerObject>> answers = {},
                                            bool read = false);

// A message-box answer: `count` messages "m<first>"… of the type, unread, each with one
// question "q<n>" and one answer "a<n>"; an optional status and message.
std::string messageBoxXML(int first, int count, const std::string& type = "got_answer", int status = 0,
                          const std::string& statusMessage = "");
using testenv::statusXML;

}  // namespace usertest
