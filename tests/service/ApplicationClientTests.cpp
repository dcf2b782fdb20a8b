// The demo service as the application's own HTTP client reaches it: multipart posts built by
// the client (fields, file parts, repeated message parts, and a form without parts whose pairs
// travel in the query) and GETs carrying the session cookies from the shared cookie storage.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "service/src/DemoService.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {

struct Outcome {
    bool done = false;
    int64_t status = -1;  // HTTP status
    std::string body;
    std::unique_ptr<svctest::Node> root;
    int result() const { return root && root->child("result") ? std::atoi(root->at("result/status").c_str()) : -1; }
};

class ApplicationClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<DemoService>(testenv::sandbox() + "/demo");
        port = service->start();
        ASSERT_GT(port, 0);
        base = service->baseURL();
    }
    void TearDown() override {
        yv::HTTPClient::resetForTesting();
        service.reset();
    }

    Outcome run(const std::function<void(HTTPRequestOperationManager&, HTTPRequestOperationManager::Success,
                                         HTTPRequestOperationManager::Failure)>& send) {
        auto outcome = std::make_shared<Outcome>();
        auto manager = HTTPRequestOperationManager::manager();
        send(
            *manager,
            [outcome](const std::shared_ptr<HTTPRequestOperation>& op, const std::vector<uint8_t>& data) {
                outcome->body.assign(data.begin(), data.end());
                outcome->status = op->response() ? op->response()->statusCode : 0;
                outcome->root = svctest::parseXML(outcome->body);
                outcome->done = true;
            },
            [outcome](const std::shared_ptr<HTTPRequestOperation>& op, const NSError&) {
                outcome->status = op->response() ? op->response()->statusCode : 0;
                outcome->done = true;
            });
        EXPECT_TRUE(yv::RunLoop::main().runUntil([&] { return outcome->done; }, 20));
        return std::move(*outcome);
    }

    Outcome post(const std::string& uri, HTTPRequestOperationManager::Parameters fields,
                 HTTPRequestOperationManager::BodyBlock block = nullptr) {
        return run([&](auto& m, auto ok, auto fail) { m.POST(base + uri, fields, block, ok, fail); });
    }
    Outcome get(const std::string& uri, HTTPRequestOperationManager::Parameters params) {
        return run([&](auto& m, auto ok, auto fail) { m.GET(base + uri, params, ok, fail); });
    }

    std::unique_ptr<DemoService> service;
    int port = 0;
    std::string base;
};

TEST_F(ApplicationClientTest, FormsAndCookiesOfTheApplicationsClientAreUnderstood) {
    // The credential exchange, then the session cookies as the cookie manager stores them.
    Outcome login = post("login", {{"type", "kazel"}, {"kzid", "kz_demo_10001"}});
    ASSERT_EQ(login.result(), 0) << login.body;
    auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    for (auto [name, value] : {std::pair<std::string, std::string>{"y_uid", login.root->at("ticket/uid")},
                               {"y_key", login.root->at("ticket/secret")}}) {
        NSHTTPCookie cookie;
        cookie.name = name;
        cookie.value = value;
        cookie.domain = "127.0.0.1";
        storage->setCookie(cookie);
    }

    // Fields first, then a JPEG file part, as the question composer sends them.
    Outcome ask = post("ask", {{"anonymous", "true"}, {"title", "用应用的客户端提问"}}, [](MultipartFormData& form) {
        std::string jpeg = svctest::jpegBytes();
        form.appendPartWithFileData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), "pic1", "pic1", "*/*");
    });
    EXPECT_EQ(ask.status, 200);
    EXPECT_EQ(ask.result(), 0) << ask.body;
    Outcome mine = get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}});
    ASSERT_EQ(mine.result(), 0) << mine.body;
    const svctest::Node* newest = mine.root->child("qhistory")->all("question").front();
    EXPECT_EQ(newest->at("title"), "用应用的客户端提问");
    EXPECT_EQ(newest->at("anonymous"), "true");
    EXPECT_EQ(newest->all("image").size(), 1u);

    // The keyword editor's form has no parts at all: its pairs travel in the query.
    Outcome keywords = post("setuser?keyword=%E6%97%85%E6%B8%B8&keyword=%E7%BE%8E%E9%A3%9F", {});
    EXPECT_EQ(keywords.result(), 0) << keywords.body;
    Outcome user = get("user", {});
    ASSERT_TRUE(user.root);
    auto words = user.root->child("user")->all("keyword");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1]->text, "美食");

    // The message box's read post: one escaped text part named "id" per message.
    Outcome box = get("msgbox", {{"offset", "0"}, {"limit", "20"}});
    std::vector<std::string> unread;
    for (auto* m : box.root->child("msgbox")->all("msg"))
        if (m->at("read") == "false") unread.push_back(m->id());
    ASSERT_GE(unread.size(), 2u);
    Outcome read = post("readmsg", {}, [&](MultipartFormData& form) {
        for (auto& id : unread) form.appendPartWithFormText(svctest::escapeValue(id), "id");
    });
    EXPECT_EQ(read.result(), 0) << read.body;
    Outcome after = get("checkupdate", {{"appledev", "t0k3n"}, {"devtype", "apple"}});
    EXPECT_EQ(after.root->at("userInfo/msgCnt"), "0");

    // Without the cookies the same request is refused as signed out.
    storage->removeAllCookies();
    EXPECT_EQ(get("msgbox", {{"offset", "0"}, {"limit", "20"}}).result(), 101);
}

// A careless server on the service's host sets 450 lasting cookies in each of 20 answers (once
// they filled the cookie file with 1,800 and every later request was refused as too large, after
// a restart too). The application goes on talking to its service, signed in, and so does it after
// the store is read again from its file.
TEST_F(ApplicationClientTest, AFloodOfLastingCookiesLeavesTheApplicationTalkingToItsService) {
    Outcome login = post("login", {{"type", "kazel"}, {"kzid", "kz_demo_10001"}});
    ASSERT_EQ(login.result(), 0) << login.body;
    // The session as the cookie manager keeps it: in memory, from the keychain at each start.
    std::vector<NSHTTPCookie> session;
    for (auto [name, value] : {std::pair<std::string, std::string>{"y_uid", login.root->at("ticket/uid")},
                               {"y_key", login.root->at("ticket/secret")}}) {
        NSHTTPCookie cookie;
        cookie.name = name;
        cookie.value = value;
        cookie.domain = ".127.0.0.1";
        cookie.expiresDate = NSDateNow() + std::chrono::hours(24 * 365);
        session.push_back(cookie);
    }
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesInMemoryOnly(session);

    testenv::TestServer careless;  // on 127.0.0.1 as well: cookies know no ports
    for (int answer = 0; answer < 20; ++answer) {
        testenv::TestServer::Reply flood = testenv::TestServer::Reply::text("<ok/>");
        for (int i = 0; i < 450; ++i)
            flood.header("Set-Cookie", "a" + std::to_string(answer) + "c" + std::to_string(i) + "=" +
                                           std::string(440, 'x') + "; Path=/; Max-Age=31536000");
        careless.on("/flood", flood);
        Outcome o = run([&](auto& m, auto ok, auto fail) { m.GET(careless.url("/flood"), {}, ok, fail); });
        ASSERT_EQ(o.status, 200);
    }
    auto signedIn = [&] {
        Outcome mine = get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}});
        EXPECT_EQ(mine.status, 200);
        return mine.result() == 0;
    };
    EXPECT_TRUE(signedIn());
    Outcome look = run([&](auto& m, auto ok, auto fail) { m.GET(careless.url("/look"), {}, ok, fail); });
    const auto sent = careless.lastRequest().header("Cookie");
    ASSERT_TRUE(sent);
    EXPECT_LE(sent->size(), NSHTTPCookieStorage::kMaxHeaderValueBytes);
    EXPECT_NE(sent->find("y_key="), std::string::npos);
    EXPECT_NE(sent->find("a19c449="), std::string::npos) << "the newest travel";

    // A new start: the store reads its file (the site's cookies within its limit, with the
    // session's places), the session comes back from where it is kept.
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    auto again = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_EQ(again->cookies().size(), NSHTTPCookieStorage::kMaxCookiesPerSite - session.size());
    again->setCookiesInMemoryOnly(session);
    EXPECT_TRUE(signedIn());
}

}  // namespace
