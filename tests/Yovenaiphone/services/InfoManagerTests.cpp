// The user information manager against the loopback test server: the order of its callbacks
// for each kind of answer, what it stores, a replaced or stopped request, and the request made
// while nobody is signed in.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "tests/Yovenaiphone/usercenter/MyTabTestSupport.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

using namespace mytabtest;
using Reply = testenv::TestServer::Reply;

namespace {

// Writes down each callback, with what the login manager holds at that moment.
class InfoManagerRecorder : public NSObject, public YVUserInfoManagerDelegate {
public:
    // Noting the stored name inside the callback exposes the order of storing and reporting:
    // "done/小悠" followed by "updated/新名字" means the new user was stored between the two calls.
    void getUserInfoDone(const std::shared_ptr<YVUserContainerObject>&) override { calls.push_back("done/" + held()); }
    void getUserInfoFailedWithError(YVUserInfoManager*, const NSError& error) override {
        calls.push_back("failed " + error.domain + " " + std::to_string(error.code) + " " + error.localizedDescription);
    }
    void updateUserInfoDone() override { calls.push_back("updated/" + held()); }
    // Gives "-" both when nobody is signed in and when the user has no name.
    static std::string held() {
        auto u = YVLoginManager::sharedLoginManager()->userObject;
        return u && u->name ? *u->name : "-";
    }
    std::vector<std::string> calls;
};

class InfoManager : public usertest::UserCentreTest, public ::testing::Test {
protected:
    // The manager is a shared instance, so it is reset before it is fetched; otherwise a delegate
    // or request from an earlier test could carry over. The user is signed in last and gives each
    // test the name 小悠 and the id 10001.
    void SetUp() override {
        useServer(server);
        YVUserInfoManager::resetForTesting();
        manager = YVUserInfoManager::share();
        usertest::signIn();
    }
    void TearDown() override { YVUserInfoManager::resetForTesting(); }
    // Waits in stages: the HTTP operations, then background work, then whatever is queued on the
    // main loop. A test that looked at the recorder sooner could miss callbacks still on their
    // way.
    void finish() {
        yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
        yv::waitForBackgroundWork();
        yv::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(waitFor([&] { return !manager->isRequesting(); }));
    }
    testenv::TestServer server;
    std::shared_ptr<YVUserInfoManager> manager;
    std::shared_ptr<InfoManagerRecorder> recorder = std::make_shared<InfoManagerRecorder>();
};

// Spelled as the recorder writes it: "failed", domain, code, text. Three cases share it, because
// the manager reports this one error whatever code or message the service sent.
const std::string kOwnError = "failed GetUserInfoError 250 服务器数据错误,请退出重新登录";

TEST_F(InfoManager, CallbacksInOrderForEachAnswer) {
    // A missing result record counts as success, like code 0. An answer without a user reports
    // done first and the error after it, while result codes 105 and 3 lead straight to the error.
    // With store set to false, done is the sole callback and the old name stays.
    struct Case {
        const char* name;
        Reply reply;
        bool store;
        std::vector<std::string> calls;
        const char* heldAfter;
    } cases[] = {
        {"stored",
         Reply::text(userAnswerXML({0, "", true, "10001", "新名字"})),
         true,
         {"done/小悠", "updated/新名字"},
         "新名字"},
        {"not stored", Reply::text(userAnswerXML({0, "", true, "10001", "新名字"})), false, {"done/小悠"}, "小悠"},
        {"no result record",
         Reply::text(userAnswerXML({std::nullopt, "", true, "10001", "新名字"})),
         true,
         {"done/小悠", "updated/新名字"},
         "新名字"},
        {"no user", Reply::text(userAnswerXML({0, "", false})), true, {"done/小悠", kOwnError}, "小悠"},
        {"session expired", Reply::text(userAnswerXML({105, "登录已失效"})), true, {kOwnError}, "小悠"},
        {"refused", Reply::text(userAnswerXML({3, "服务器忙"})), true, {kOwnError}, "小悠"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again puts 小悠 back, since the "stored" case leaves 新名字 behind and would
        // falsify the names in the next rounds.
        usertest::signIn();
        recorder->calls.clear();
        server.on("/front/user", c.reply);
        // The delegate is read when the answer comes, so it may be set after the start.
        manager->getUserInfoCacheOrNot(c.store);
        manager->setDelegate(recorder);
        finish();
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_EQ(InfoManagerRecorder::held(), c.heldAfter);
        // Holds for result code 105 as well: an expired session is reported, and the user object
        // is left in place.
        EXPECT_TRUE(YVLoginManager::sharedLoginManager()->userObject) << "never signs out";
    }
}

// When the connection closes without an answer there is a single failure callback and no done
// before it. The error keeps its own domain and is not replaced by GetUserInfoError.
TEST_F(InfoManager, ATransportFailureKeepsItsError) {
    server.on("/front/user", Reply::closing());
    manager->setDelegate(recorder);
    manager->getUserInfoCacheOrNot(true);
    finish();
    ASSERT_EQ(recorder->calls.size(), 1u);
    // A search from the back limited to position 0, which amounts to a starts-with test.
    EXPECT_EQ(recorder->calls[0].rfind("failed ", 0), 0u);
    EXPECT_EQ(recorder->calls[0].find("GetUserInfoError"), std::string::npos);
}

TEST_F(InfoManager, OnlyTheLatestRequestIsHeard) {
    // Atomic because the server's handler increments it while the test runs on its own thread.
    std::atomic<int> served = 0;
    server.on("/front/user", [&](const testenv::TestServer::Request&) {
        // The first answer is held back for half a second, so it comes in after the second. If it
        // were still heard, 第一 would appear in the recorded calls.
        return ++served == 1 ? Reply::text(userAnswerXML({0, "", true, "10001", "第一"})).after(0.5)
                             : Reply::text(userAnswerXML({0, "", true, "10001", "第二"}));
    });
    manager->setDelegate(recorder);
    manager->getUserInfoCacheOrNot(true);
    // The first request reaches the service (and gets the slow answer) before the second.
    ASSERT_TRUE(server.waitForRequests(1));
    manager->getUserInfoCacheOrNot(true);
    finish();
    // The manager may stop reporting a request once the latest answer is in, so everything is
    // drained again to give a late first answer its chance to show up.
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
    // Both requests were answered, so the silence about the first is the manager's doing and not a
    // request that was never served.
    EXPECT_EQ(served.load(), 2);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"done/小悠", "updated/第二"}));

    // Stopped before the answer: nothing at all.
    recorder->calls.clear();
    manager->getUserInfoCacheOrNot(true);
    // This request would get the immediate 第二 answer, as the counter is already past 1. The empty
    // recorder therefore shows that stopping suppresses even a prompt success.
    manager->stopRequestUserInfo();
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(InfoManager, TheRequestNamesTheSignedInUser) {
    // The content of the answer does not matter here; the checks look at the query the server
    // received.
    server.on("/front/user", Reply::text(userAnswerXML({})));
    YVLoginManager::sharedLoginManager()->setDeviceToken("token-1");
    manager->getUserInfoCacheOrNot(false);
    finish();
    auto signedIn = server.lastRequest();
    EXPECT_EQ(signedIn.queryValue("id"), "10001");
    EXPECT_EQ(signedIn.queryValue("appledev"), "token-1");

    // Nobody signed in: the parameter list ends at the absent id.
    usertest::signIn(std::nullopt);
    manager->getUserInfoCacheOrNot(false);
    finish();
    // The device token is still set, yet it is missing too, because it comes after the absent id.
    // The empty query also proves that a second request was sent, since the earlier one carried
    // parameters.
    EXPECT_TRUE(server.lastRequest().query.empty());
}

}  // namespace
