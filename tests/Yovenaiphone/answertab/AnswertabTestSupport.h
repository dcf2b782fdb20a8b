#pragma once
// Shared by the answer tab's suites: a fresh application state per test with a key window and a
// loopback server as the API server, users to sign in, answers in the service's XML, the toast
// shown, the notifications posted, and the run loop moved on (network answers included).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace answertabtest {

class AnswertabTest : public ::testing::Test {
protected:
    AnswertabTest();
    ~AnswertabTest() override;

    testenv::TestServer server;
    std::shared_ptr<UIWindow> window;
};

// A signed-in user: id "1001", the login type, expertise keywords and most-answered categories
// (name, id).
void signIn(int64_t loginType, std::vector<std::string> keywords = {},
            std::vector<std::pair<std::string, std::string>> mostAnswered = {});
void signOut();
void setOnline(bool online);

using testenv::settle;
using testenv::toast;

// An answer document with the given inner elements and status.
std::string answerXML(const std::string& inner, int status = 0, const std::string& message = "");
// Questions "<prefix><n>" for n in [first, first + count), plain (title only, one user).
std::string questionsXML(int first, int count, const std::string& prefix = "q");
// Two categories with entries: 数码 (101: 手机 10101, 电脑 10102) and 生活 (102: 美食 10201).
std::string categoriesXML();

// Records "refreshDadaData" posts (their user information) and "logout" posts.
class PostLog : public NSObject {
public:
    static std::shared_ptr<PostLog> start();
    std::vector<nlohmann::json> choices;
    int logouts = 0;
};

}  // namespace answertabtest
