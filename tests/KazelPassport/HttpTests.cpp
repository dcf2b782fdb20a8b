// The account library's HTTP layer and account calls against a loopback test server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "KazelPassport/KZADeviceUUID.h"
#include "KazelPassport/KZAHttpRequest.h"
#include "KazelPassport/KZAPKeyChain.h"
#include "KazelPassport/KZAPNSStringHelper.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KZAccountInterface.h"
#include "KazelPassport/KazelPassport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Text.h"
#include "tests/KazelPassport/KazelPassportTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using testenv::TestServer;

// GoogleTest builds a new fixture for each test, so the server and both answer lists start empty.
// The lists are filled by the callbacks of send(), which makes "which callback ran, and how often"
// something a test can count.
class KZAHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration is one shared object, so it is pointed at this test's own server
        // before any call is made. The two bases differ in their prefix, /kz/ and /kzs/, which
        // lets a test tell from the path alone which of them a call used.
        auto& config = yv::AppConfig::shared();
        config.accountServer = server.url("/kz/");
        config.accountSecureServer = server.url("/kzs/");
    }

    // Sends one request and runs the loop until it has been answered.
    void send(const std::string& path, const nlohmann::json& params, const std::string& method) {
        // The callbacks capture the fixture, so they must have run before the test ends. That is
        // why the run loop is settled here and not left to each test.
        KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
            server.url(path), params, method, [this](const nlohmann::json& r) { successes.push_back(r); },
            [this](const std::optional<NSError>& e) { failures.push_back(e); });
        testenv::settle();
    }

    TestServer server;
    std::vector<nlohmann::json> successes;
    // The optional is kept as it came: a failure reported without an error is an entry that is
    // empty, which is not the same as no entry at all.
    std::vector<std::optional<NSError>> failures;
};

// One path is answered differently for each row, and each row is checked both ways: what went over
// the wire and which callback heard of the answer.
TEST_F(KZAHttpTest, MethodsBodiesAndAnswers) {
    struct Case {
        const char* name;
        const char* method;
        nlohmann::json params;
        TestServer::Reply reply;
        const char* sentMethod;  // "" when nothing may be sent
        const char* sentTarget;
        const char* sentBody;
        // Both counts are 0 when the call ends silently. The refused PUT is such a case: no
        // request leaves and neither callback is told.
        int successes;
        int failures;
    };
    // GET puts the parameters in the query and keeps the question mark without any, hence
    // "/kz/x?". A post puts them in the body and leaves the target bare, and its method is sent in
    // upper case. Names go out sorted, so {b, a} becomes a=...&b=2, and values are escaped as
    // UTF-8 bytes: "1&x=2" becomes 1%26x%3D2. The 500 row shows that the HTTP status does not
    // decide: a body that parses is a success.
    const Case cases[] = {
        {"GET with an empty dictionary", "GET", nlohmann::json::object(), TestServer::Reply::text("{\"status\":0}"),
         "GET", "/kz/x?", "", 1, 0},
        {"lower-case post",
         "post",
         {{"b", "2"}, {"a", "一"}},
         TestServer::Reply::text("{\"status\":0}"),
         "POST",
         "/kz/x",
         "a=%E4%B8%80&b=2",
         1,
         0},
        {"value with & and =",
         "GET",
         {{"v", "1&x=2"}},
         TestServer::Reply::text("[]"),
         "GET",
         "/kz/x?v=1%26x%3D2",
         "",
         1,
         0},
        {"PUT refused", "PUT", {{"a", "1"}}, TestServer::Reply::text("{}"), "", "", "", 0, 0},
        {"500 with JSON",
         "GET",
         {{"n", 5}},
         TestServer::Reply::text("{\"status\":\"500\"}", 500),
         "GET",
         "/kz/x?n=5",
         "",
         1,
         0},
        {"empty body", "POST", nlohmann::json::object(), TestServer::Reply::text(""), "POST", "/kz/x", "", 0, 1},
        {"not JSON", "GET", nlohmann::json::object(), TestServer::Reply::text("<html>"), "GET", "/kz/x?", "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and answers add up over the loop, so without these three clears the second row
        // would already count two.
        server.clearRequests();
        successes.clear();
        failures.clear();
        server.on("/kz/x", c.reply);
        send("/kz/x", c.params, c.method);
        EXPECT_EQ(static_cast<int>(successes.size()), c.successes);
        EXPECT_EQ(static_cast<int>(failures.size()), c.failures);
        // With no request there is none to inspect, so the row ends here, before lastRequest() is
        // asked.
        if (std::string(c.sentMethod).empty()) {
            EXPECT_EQ(server.requestCount(), 0u);
            continue;
        }
        // A fatal check, because the lines below read the request.
        ASSERT_EQ(server.requestCount(), 1u);
        auto r = server.lastRequest();
        EXPECT_EQ(r.method, c.sentMethod);
        // The target is path and query together, so this also finds parameters that ended up in
        // the wrong place.
        EXPECT_EQ(r.target, c.sentTarget);
        EXPECT_EQ(r.body, c.sentBody);
        EXPECT_EQ(r.header("cinfo"), "platform=ios");
        // The failing rows are the empty body and the HTML. Both reached the client whole but are
        // not JSON, and both report the same code.
        if (c.failures) {
            ASSERT_TRUE(failures[0]);
            EXPECT_EQ(failures[0]->code, 3840);
        }
    }
    // The lists were cleared at the start of the last row, so this speaks only of that row, the
    // answer that is not JSON.
    EXPECT_EQ(successes.size(), 0u);
}

// Here the server closes the connection and there is no answer to parse. The error must be present
// and carry the URL domain, which separates it from the parse failures of the table above.
TEST_F(KZAHttpTest, TransportFailureReachesTheFailureCallback) {
    server.on("/kz/x", TestServer::Reply::closing());
    send("/kz/x", nlohmann::json::object(), "GET");
    ASSERT_EQ(failures.size(), 1u);
    ASSERT_TRUE(failures[0]);
    EXPECT_EQ(failures[0]->domain, "NSURLErrorDomain");
}

// ---- the signed logout ---------------------------------------------------------------------

class KZALogoutTest : public KZAHttpTest {
protected:
    void storeAccount() {
        // Account id and client id are items of their own beside the user record. A loaded record
        // does not bring an account id back, so the logout cannot take it from there.
        KZAPKeyChain::save("kzpp_login_kzid", "kz_demo_10001");
        // Stored as a number, yet it takes part in the signed text as the digits 1001.
        KZAPKeyChain::save("kzpp_client_id", 1001);
        KZAUserInfo info;
        info.userId = "kzu10001";
        KZAPKeyChain::saveUserInfo("kzpp_login_userinfo", info);
    }
    void logout() {
        KazelPassport::sharedInstance()->logoutWithSuccessBlockLogoutFailBlock(
            [this](const std::string& text) { statusTexts.push_back(text); },
            [this](const NSError& e) { errors.push_back(e); });
        testenv::settle();
    }
    std::vector<std::string> statusTexts;
    // The logout reports a plain error, never an absent one, so no optional is needed here.
    std::vector<NSError> errors;
};

// Follows one logout from the stored items to the body on the wire. The expected digest is a fixed
// text and not computed here, so a change in the order or joining of the signed text cannot go
// unnoticed.
TEST_F(KZALogoutTest, SignatureTextAndDigest) {
    // The device id is read from the defaults. Setting it first fixes the instance_id, which would
    // otherwise be made anew and change the digest.
    NSUserDefaults::standardUserDefaults().setString("UUID-OF-DEVICE", "UUID");
    storeAccount();
    // A secret held in memory is the one that signs. The next test leaves it unset and gets the
    // configured one.
    KazelPassport::sharedInstance()->client_secret = "00112233445566778899aabbccddeeff";
    server.on("/kzs/mapp/logout", TestServer::Reply::text("{\"status\":\"0\",\"statusText\":\"退出成功\"}"));
    logout();
    ASSERT_EQ(server.requestCountTo("/kzs/mapp/logout"), 1u);
    const auto r = server.lastRequest();
    // The signed text is the parameters sorted by name and joined with &, then one more & and the
    // secret. The code itself is not part of it, as it is the result.
    const std::string signed_ =
        "client_id=1001&instance_id=UUID-OF-DEVICE&kzid=kz_demo_10001&"
        "00112233445566778899aabbccddeeff";
    // The digest as any MD5 tool gives it for that text.
    const std::string code = "d0f32cf61ab2626f142b2e3bd3b3ae5e";
    // Checked apart from the request: if this holds and the body check fails, the library signed
    // another text, and the digest function is not to blame.
    EXPECT_EQ(KZAPNSStringHelper::md5(signed_), code);
    EXPECT_EQ(r.method, "POST");
    // The digest joins the other parameters as "code" and is sorted in with them, so it stands
    // between client_id and instance_id.
    EXPECT_EQ(r.body, "client_id=1001&code=" + code + "&instance_id=UUID-OF-DEVICE&kzid=kz_demo_10001");
    EXPECT_EQ(r.body.find("00112233"), std::string::npos);  // the secret itself is never sent
    EXPECT_EQ(statusTexts, std::vector<std::string>{"退出成功"});
}

TEST_F(KZALogoutTest, SecretFromTheSettingAfterARestart) {
    NSUserDefaults::standardUserDefaults().setString("D", "UUID");
    storeAccount();
    server.on("/kzs/mapp/logout", TestServer::Reply::text("{\"status\":0}"));
    logout();  // no sign-in in this process: the configured secret signs
    // The same text as in the test before with the device id "D", so the digest is computed here
    // from whatever secret is configured.
    const std::string expected = *KZAPNSStringHelper::md5("client_id=1001&instance_id=D&kzid=kz_demo_10001&" +
                                                          yv::AppConfig::shared().accountClientSecret);
    EXPECT_NE(server.lastRequest().body.find("code=" + expected), std::string::npos);
}

// Each row is a whole logout with a stored account. It checks the callback, the error code and
// what is left of the account afterwards.
TEST_F(KZALogoutTest, StatusDecidesBetweenSuccessAndFailure) {
    struct Case {
        const char* body;
        bool success;
        int64_t code;
    };
    // Success is exactly the number 0 or the text "0". The code alone does not tell: a missing
    // status and the text "00" are failures whose code is 0 as well. A fraction is cut, so 2.5
    // gives 2. The last number is 2^64-1, above the largest int64_t, 9223372036854775807.
    const Case cases[] = {
        {"{\"status\":\"0\",\"statusText\":\"ok\"}", true, 0},
        {"{\"status\":0,\"statusText\":\"ok\"}", true, 0},
        {"{\"status\":\"10021\",\"statusText\":\"签名错误\"}", false, 10021},
        {"{\"status\":1}", false, 1},
        {"{\"statusText\":\"none\"}", false, 0},
        {"{\"status\":\"00\"}", false, 0},
        {"{\"status\":2.5}", false, 2},
        // Numbers no integer can hold are an unknown status, never a conversion out of range.
        {"{\"status\":1e300}", false, KZAccountInterface::kUnknownStatus},
        {"{\"status\":-1e300}", false, KZAccountInterface::kUnknownStatus},
        {"{\"status\":18446744073709551615}", false, KZAccountInterface::kUnknownStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        statusTexts.clear();
        errors.clear();
        // Stored again for each row, because the successful rows remove it.
        storeAccount();
        // Set to something other than 0, so that the reset after a success can be seen and a
        // failure can be seen to leave it alone.
        KazelPassport::sharedInstance()->currentLoginType = 5;
        server.on("/kzs/mapp/logout", TestServer::Reply::text(c.body));
        logout();
        EXPECT_EQ(statusTexts.size(), c.success ? 1u : 0u);
        // Fatal, since the first error is read next.
        ASSERT_EQ(errors.size(), c.success ? 0u : 1u);
        if (!c.success) {
            // For a refused logout the domain is the library's own and the service's number is the
            // code. The registration below puts the service's text in the domain instead.
            EXPECT_EQ(errors[0].domain, KazelPassportErrorDomain);
            EXPECT_EQ(errors[0].code, c.code);
        }
        // The account leaves the keychain only after a success.
        EXPECT_EQ(KazelPassport::sharedInstance()->getKzid().has_value(), !c.success);
        // The record itself is still returned after a logout; it is its fields that are absent, so
        // the field is tested and not the pointer.
        EXPECT_EQ(KazelPassport::sharedInstance()->getUserInfo()->userId.has_value(), !c.success);
        EXPECT_EQ(KazelPassport::sharedInstance()->currentLoginType, c.success ? 0 : 5);
    }
}

// Only the client id is stored. The error is made by the library without asking the service, and
// its domain is the message text.
TEST_F(KZALogoutTest, WithoutAnAccountNothingIsSent) {
    KZAPKeyChain::save("kzpp_client_id", 1001);
    logout();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].domain, "kzid或者clientId错误");
    EXPECT_EQ(errors[0].code, 10019);
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- the other account calls ---------------------------------------------------------------

TEST_F(KZAHttpTest, NativeLoginAnswers) {
    // A shared instance: the client id set below stays on it, which is why the test clears it
    // again before its last call.
    auto account = KZAccountInterface::sharedInstance();
    struct Case {
        const char* body;
        int successes;
        int failures;
        bool errorPresent;
    };
    // Four kinds of answer. A zero status with an account id is a success; without the id neither
    // callback runs. An answer without a status fails with an absent error, so a caller must test
    // the optional before reading it. A nonzero status fails with an error that is present.
    const Case cases[] = {
        {R"({"status":0,"data":{"userid":"9","uniqname":"Ann","gender":"1","avatarurl":null,"kzid":"123"}})", 1, 0,
         false},
        {R"({"status":"0","data":{"userid":"9"}})", 0, 0, false},  // no account id: nothing
        {R"({"data":{}})", 0, 1, false},                           // no status: an absent error
        {R"({"status":10012,"statusText":"用户名或密码错误"})", 0, 1, true},
    };
    // The login needs a client id; the end of this test shows that nothing is sent without one.
    account->client_id = 1001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Back to 0, so that the 5 checked after the successful row was set by that very login.
        KazelPassport::sharedInstance()->currentLoginType = 0;
        server.on("/kz/wap/login", TestServer::Reply::text(c.body));
        // The callbacks hold these locals by reference. The loop is settled inside the same pass,
        // before they go out of scope.
        std::vector<std::string> ids;
        std::vector<std::optional<NSError>> fails;
        std::shared_ptr<KZAUserInfo> info;
        account->loginWithAccountPasswordTokenCaptchaSuccessFail(
            "kazel10001", "kazel2016", std::nullopt, std::nullopt,
            [&](const std::string& kzid, const std::shared_ptr<KZAUserInfo>& i) {
                ids.push_back(kzid);
                info = i;
            },
            [&](const std::optional<NSError>& e) { fails.push_back(e); });
        testenv::settle();
        EXPECT_EQ(static_cast<int>(ids.size()), c.successes);
        ASSERT_EQ(static_cast<int>(fails.size()), c.failures);
        if (c.failures) {
            // The failure callback ran in both rows; the difference is only whether it was given
            // an error.
            EXPECT_EQ(fails[0].has_value(), c.errorPresent);
        }
        // The account id comes as the callback's first argument and is not in the record. The JSON
        // null for the avatar becomes an absent field, not an empty text.
        if (c.successes) {
            EXPECT_EQ(ids[0], "123");
            EXPECT_EQ(info->uniqName, "Ann");
            EXPECT_FALSE(info->tinyAvatar);
            EXPECT_FALSE(info->kzid);
            EXPECT_EQ(KazelPassport::sharedInstance()->currentLoginType, 5);
        }
    }
    // The request of the last row. The password goes out as its MD5 digest, and the second check
    // makes sure that the typed text is nowhere in the body.
    auto r = server.lastRequest();
    EXPECT_NE(r.body.find("password=" + *KZAPNSStringHelper::md5(std::string("kazel2016"))), std::string::npos);
    EXPECT_EQ(r.body.find("kazel2016"), std::string::npos);
    // Without a client id nothing is sent.
    account->client_id.reset();
    server.clearRequests();
    // With null callbacks the request count is the only thing left to judge by.
    account->loginWithAccountPasswordTokenCaptchaSuccessFail("a", "b", std::nullopt, std::nullopt, nullptr, nullptr);
    testenv::settle();
    EXPECT_EQ(server.requestCount(), 0u);
}

// Goes through the calls one after another on the same shared instance. The order matters: the
// registration sets the default client id, and the SMS request further down sends it.
TEST_F(KZAHttpTest, RegistrationNameCheckSMSAndCaptcha) {
    auto account = KZAccountInterface::sharedInstance();
    // Cleared so that the registration has to fall back on its default.
    account->client_id.reset();
    server.on("/kz/wap/reguser", TestServer::Reply::text(R"({"status":"10017","statusText":"短信验证码错误"})"));
    std::vector<NSError> errors;
    account->registerAccountPasswordProviderAuthKeySuccessFail("ann", "pw&1", 0, "123456", nullptr,
                                                               [&](const NSError& e) { errors.push_back(e); });
    testenv::settle();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].domain, "短信验证码错误");  // the service's text is the domain here
    EXPECT_EQ(errors[0].code, 10017);
    // Sorted by name as for every post here. The provider 0 is sent as v, the key from the message
    // as captcha, and the & of the password as %26, so that it does not start a new parameter.
    EXPECT_EQ(server.lastRequest().body,
              "captcha=123456&client_id=1000&password=pw%261&ru=" +
                  yv::Text::percentEscape(yv::AppConfig::shared().accountMobileSiteAddressURL()) + "&username=ann&v=0");
    EXPECT_EQ(account->client_id, 1000);  // the library's default client id

    server.on("/kz/wap/reguser",
              TestServer::Reply::text(R"({"status":0,"data":{"kzid":"kz9","userid":"9","avatarurl":"a"}})"));
    std::shared_ptr<KZAUserInfo> made;
    account->registerAccountPasswordProviderAuthKeySuccessFail(
        "ann", "pw", 0, "123456", [&](const std::string& kzid, const std::shared_ptr<KZAUserInfo>& i) { made = i; },
        nullptr);
    testenv::settle();
    ASSERT_TRUE(made);
    // Unlike the native login, the registration also puts the account id in the record. The
    // answer's single avatar address becomes the large one, and the tiny one stays absent.
    EXPECT_EQ(made->kzid, "kz9");
    EXPECT_EQ(made->largeAvatar, "a");
    EXPECT_FALSE(made->tinyAvatar);

    server.on("/kz/web/account/checkusername", TestServer::Reply::text(R"({"status":"0"})"));
    server.on("/kz/web/sendsms", TestServer::Reply::text(R"({"status":"0"})"));
    // Both calls are on their way at once and a counter takes their answers, so the test does not
    // depend on which arrives first. The requests are then looked up by path.
    int answers = 0;
    account->checkUserNameSuccessFail(
        "小 悠", [&](const nlohmann::json&) { ++answers; }, nullptr);
    account->getAuthKeySuccessFail(
        "13800000000", [&](const nlohmann::json&) { ++answers; }, nullptr);
    testenv::settle();
    EXPECT_EQ(answers, 2);
    // A space is escaped as %20, not as a plus sign, and each of the two characters as its three
    // UTF-8 bytes.
    EXPECT_EQ(server.requestsTo("/kz/web/account/checkusername")[0].rawQuery, "username=%E5%B0%8F%20%E6%82%A0");
    EXPECT_EQ(server.requestsTo("/kz/web/sendsms")[0].rawQuery, "client_id=1000&mobile=13800000000");

    // The captcha is fetched on the calling thread; its token is escaped.
    server.on("/kz/captcha", TestServer::Reply::text("GIF89a"));
    std::optional<std::vector<uint8_t>> image;
    account->getLoginVerifyCoreSuccessFail(
        "a&b", [&](const auto& bytes) { image = bytes; }, nullptr);
    // The run loop is not settled in between: the image has to be there as soon as the call
    // returns.
    ASSERT_TRUE(image);
    EXPECT_EQ(std::string(image->begin(), image->end()), "GIF89a");
    EXPECT_EQ(server.requestsTo("/kz/captcha")[0].rawQuery, "token=a%26b");
}
}  // namespace
