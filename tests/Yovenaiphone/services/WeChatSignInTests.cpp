// The WeChat sign-in service: the whole OAuth path against the demo service's WeChat stand-in,
// the failures (against a test server playing the OAuth endpoint), the guards of a new login,
// renewal, logout and the head-image sizes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Yovenaiphone/services/QLWeiXinAPI.h"
#include "Yovenaiphone/services/QLWeiXinAnswers.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/URLOpener.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

using namespace logintest;
using Service = QLWeiXinLoginManager;
using nlohmann::json;

namespace {
// The application delegate's part for WeChat's return URLs.
class WeChatAppDelegate : public NSObject, public UIApplicationDelegate {
public:
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication*, const std::string& url,
                                                       const std::string& source, const json&) override {
        // A return URL from WeChat's bundle id goes to the client together with the service, which
        // receives the decoded answer through `onResp`. URLs from other sources are just reported
        // as handled.
        if (source == yv::AppConfig::shared().wechatBundleId)
            return yv::WeChatClient::handleOpenURL(url, Service::sharedInstance());
        return true;
    }
};

// Hears the service's delegate calls, with the state at each.
class RecordingDelegate : public NSObject, public QLWeiXinLoginManagerDelegate {
public:
    std::vector<std::string> calls;
    // The state is read during the call, so "start@1" also proves that the service had entered its
    // authorizing state before it told the delegate.
    void weiXinLogInStart(Service* s) override { calls.push_back("start@" + std::to_string(s->serviceState)); }
    void weiXinLogInDidSuccess(Service*) override { calls.push_back("success"); }
    void weiXinLogInDidFailError(Service*, const NSError& e) override {
        // Example: a broken connection is recorded as "fail:WeiXinLoginService/-1000/network
        // error".
        calls.push_back("fail:" + e.domain + "/" + std::to_string(e.code) + "/" + e.localizedDescription);
    }
    void weiXinLogInDidLogOut(Service*) override { calls.push_back("logout"); }
};

// Asks for the shared instance at each use instead of keeping it, so a test that calls
// `resetForTesting` gets the new service from its next `service()`.
std::shared_ptr<Service> service() { return Service::sharedInstance(); }
NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
// The key serves as both arguments of the keychain lookup, which is how the service stores its
// tokens.
bool keychainHas(const char* key) { return yv::Keychain::password(key, key).has_value(); }

class WeChatSignIn : public ::testing::Test {
protected:
    // Prepares a login that succeeds unless a test changes the script: WeChat is installed and
    // answers Allow, and the delegate that passes on its return URL is in place before the launch
    // is simulated. The recorder starts last, after the launch.
    void SetUp() override {
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
        yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Allow;
        UIApplication::sharedApplication()->setDelegate(app);
        UIApplication::sharedApplication()->simulateLaunch();
        recorder = Recorder::start();
    }
    // Outstanding requests are cancelled and the loop is settled here, while the recorder, the
    // application delegate and the OAuth server still exist; they are members and go after this
    // method.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
    }
    // The WeChat OAuth endpoint is a test server answering these bodies.
    void endpointAnswers(const std::string& token, const std::string& userInfo = "") {
        // The token body answers both the first token request and a renewal, so a test that needs
        // a different renewal answer replaces that path afterwards. Without a second argument the
        // user information is an empty body.
        yv::AppConfig::shared().wechatOAuthServer = oauth.baseURL() + "/";
        oauth.on("/sns/oauth2/access_token", testenv::TestServer::Reply::text(token));
        oauth.on("/sns/oauth2/refresh_token", testenv::TestServer::Reply::text(token));
        oauth.on("/sns/userinfo", testenv::TestServer::Reply::text(userInfo));
    }
    // Runs the clock in small steps, waiting for network answers, until `done`; the states the
    // service passes through are recorded on the way.
    bool until(const std::function<bool()>& done) {
        // 400 steps of 0.1 give the condition about 40 seconds of clock time. The state is noted
        // before the condition is tested, and again while network answers are awaited, so the
        // closing state is in the list as well.
        for (int i = 0; i < 400; ++i) {
            note();
            if (done()) return true;
            testenv::settle(0, [&] {
                note();
                return done();
            });
            advance(0.1);
        }
        return done();
    }
    void note() {
        // Adds a state only when it differs from the last one, so repeated polls of one state
        // leave one entry. A state entered and left between two calls is missed, which is why the
        // full-path test slows its answers down.
        const uint64_t s = Service::getServiceState();
        if (states.empty() || states.back() != s) states.push_back(s);
    }
    bool finished() {
        // Looks through every login notification recorded since the start or the last `clear`. A
        // test that runs a second attempt must clear the recorder first, or `until` returns at
        // once on the earlier result.
        auto names = recorder->loginNames();
        return std::find(names.begin(), names.end(), Service::kDidSuccessNotification) != names.end() ||
               std::find(names.begin(), names.end(), Service::kDidFailNotification) != names.end();
    }
    json lastInfo(const std::string& name) {
        // Searches from the newest entry back, relying on `names` and `infos` having the same
        // indices. The test `i-- > 0` compares before it decrements, so the unsigned index ends
        // properly at 0 and an empty list is skipped. Without a match the result is JSON null.
        for (size_t i = recorder->names.size(); i-- > 0;)
            if (recorder->names[i] == name) return recorder->infos[i];
        return nullptr;
    }

    std::shared_ptr<WeChatAppDelegate> app = std::make_shared<WeChatAppDelegate>();
    std::shared_ptr<Recorder> recorder;
    std::vector<uint64_t> states;
    // Declared last, so it is destroyed first among the members, after TearDown has cancelled the
    // requests to it.
    testenv::TestServer oauth;
};

// The openid here and in the user information below must agree: the service fails a login whose
// information belongs to another openid, as the failure table shows.
const std::string kToken =
    R"({"access_token":"AT-1","expires_in":7200,"refresh_token":"RT-1","openid":"OPEN-1","scope":"snsapi_userinfo"})";
const std::string kUserInfo =
    R"({"openid":"OPEN-1","nickname":"小悠","headimgurl":"http://127.0.0.1/h/0","unionid":"UNION-1"})";
}  // namespace

TEST_F(WeChatSignIn, FullPathAgainstTheDemoStandIn) {
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    std::mutex logMutex;
    std::vector<std::string> log;
    // The mutex guards the list because the demo service may log from a thread of its own while
    // the test is running.
    options.log = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        log.push_back(line);
    };
    DemoService demo(options);
    ASSERT_GT(demo.start(), 0);
    yv::AppConfig::shared().apiServer = demo.serverURL();
    // Between the application and the stand-in, a relay that holds each answer a moment, so that
    // every state of the path lasts long enough to be seen.
    testenv::TestServer relay;
    for (const char* path : {"/sns/oauth2/access_token", "/sns/userinfo"}) {
        relay.on(path, [&demo, path](const testenv::TestServer::Request& r) {
            httplib::Client standIn(demo.serverURL());
            auto answer = standIn.Get(std::string("/wxoauth") + path + "?" + r.rawQuery);
            return testenv::TestServer::Reply::text(answer ? answer->body : "").after(0.2);
        });
    }
    yv::AppConfig::shared().wechatOAuthServer = relay.baseURL() + "/";
    // The lower bound for the stored expiry. The exact moment the token answer arrives is not
    // known here, because `until` moves the clock while it waits.
    const double started = yv::RunLoop::main().manualClock()->now();

    auto delegate = std::make_shared<RecordingDelegate>();
    note();
    service()->logIn(delegate);
    EXPECT_EQ(service()->serviceOptions, 9u);
    EXPECT_EQ(yv::WeChatClient::sentKinds(), std::vector<std::string>{"auth"});
    ASSERT_TRUE(until([&] { return finished(); }));
    // The network is drained before the demo service stops, so no request is cut off and the log
    // is complete when it is read below.
    yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
    demo.stop();

    // Idle, authorizing, token request, user information request, signed in. The list is exact, so
    // a skipped or repeated state fails the test.
    EXPECT_EQ(states, (std::vector<uint64_t>{0, 1, 3, 4, 6}));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start@1", "success"}));
    EXPECT_EQ(recorder->loginNames(),
              (std::vector<std::string>{Service::kStartNotification, Service::kDidSuccessNotification}));
    const json info = lastInfo(Service::kDidSuccessNotification);
    EXPECT_EQ(info["kWeiXinLoginOpenID"], "oYvDemoOpen10002");
    EXPECT_EQ(info["kWeiXinLoginRefreshToken"], "wx-refresh-demo-10002") << "the token the login exchange takes";
    EXPECT_TRUE(info["kWeiXinLoginAccessToken"].is_string());
    EXPECT_EQ(info["kWeiXinLoginUserInfo"]["unionid"], "oYvDemoUnion10002");
    EXPECT_EQ(info["kWeiXinLoginUserInfo"]["nickname"], "老王爱钓鱼");

    const int64_t expiry = std::stoll(defaults().stringForKey(Service::kExpireTimeKey).value_or("0"));
    EXPECT_GE(expiry, static_cast<int64_t>(started) + 7200);
    EXPECT_LE(expiry, static_cast<int64_t>(yv::RunLoop::main().manualClock()->now()) + 7200);
    EXPECT_EQ(defaults().stringForKey(Service::kOpenIDKey), "oYvDemoOpen10002");
    EXPECT_EQ(defaults().stringForKey(Service::kScopeKey), "snsapi_userinfo");
    EXPECT_EQ(defaults().integerForKey(Service::kOptionsKey), 9);
    // Tokens are keychain items, never user defaults.
    EXPECT_FALSE(defaults().objectForKey(Service::kAccessTokenKey));
    EXPECT_FALSE(defaults().objectForKey(Service::kRefreshTokenKey));
    EXPECT_EQ(yv::Keychain::password(Service::kRefreshTokenKey, Service::kRefreshTokenKey), "wx-refresh-demo-10002");
    EXPECT_TRUE(QLWeiXinAPI::isLoggedIn());
    EXPECT_EQ(QLWeiXinAPI::myNickname(), "老王爱钓鱼");

    // The secret travelled in the token request only, and the service's log hides it.
    std::lock_guard lock(logMutex);
    // Without this flag the search for the secret could pass on an empty log. It demands at least
    // one line for the very request that carried the secret.
    bool sawTokenRequest = false;
    for (const auto& line : log) {
        EXPECT_EQ(line.find(yv::AppConfig::shared().wechatAppSecret), std::string::npos) << line;
        sawTokenRequest |= line.find("/wxoauth/sns/oauth2/access_token") != std::string::npos;
    }
    EXPECT_TRUE(sawTokenRequest);
}

// WeChat's answer is handed over directly and the clock stands still, so the receipt time is
// known: its fraction of a second is dropped from the stored expiry.
TEST_F(WeChatSignIn, RequestsCarryEscapedValuesAndNoCookiesAndTheExpiryDropsTheFraction) {
    endpointAnswers(kToken, kUserInfo);
    // The ampersand, equals sign and blank would each alter an unescaped query: the value would
    // end at "a" and a parameter "b" would appear. Reading "a&b=c d" back on the server shows it
    // was sent as one value.
    yv::AppConfig::shared().wechatAppSecret = "a&b=c d";
    // Receipt at 1767225600.75 with 7200 seconds must store 1767232800; the .75 shows that the
    // fraction is dropped and not rounded up.
    yv::RunLoop::main().manualClock()->set(1767225600.75);
    // With no scripted answer WeChat stays silent, so the response handed to `onResp` below is the
    // one the service acts on.
    yv::WeChatClient::script().answer.reset();
    service()->logIn(nullptr);
    yv::WeChatAuthResponse allowed;
    allowed.code = "c0de";
    // The answer has to carry the state of the pending request. With another one the service would
    // refuse it, as the "wrong state" case of the failure table does.
    allowed.state = service()->pendingAuthorizationState();
    service()->onResp(allowed);
    EXPECT_EQ(Service::getServiceState(), Service::kStateTokenRequest);
    // Settles with a zero advance instead of using `until`, whose steps would move the clock and
    // make the receipt time uncertain.
    ASSERT_TRUE(testenv::settle(0, [&] { return finished(); }));
    EXPECT_EQ(Service::getServiceState(), Service::kStateSignedIn);
    EXPECT_EQ(defaults().stringForKey(Service::kExpireTimeKey), std::to_string(1767225600 + 7200));
    auto token = oauth.requestsTo("/sns/oauth2/access_token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].queryValue("secret"), "a&b=c d") << "one value, however it is spelled";
    EXPECT_EQ(token[0].queryValue("grant_type"), "authorization_code");
    EXPECT_EQ(token[0].header("Content-Type"), "text/html");
    EXPECT_FALSE(token[0].header("Cookie"));
    auto info = oauth.requestsTo("/sns/userinfo");
    ASSERT_EQ(info.size(), 1u);
    // Compared as raw text, so this also fixes the order of the two parameters and the absence of
    // further ones.
    EXPECT_EQ(info[0].rawQuery, "access_token=AT-1&openid=OPEN-1");
}

// The token answer's "expires_in" as a number or a text, read by its value and saturated: an
// expiry beyond 64 bits once wrapped to a time long past, and a number written with an exponent
// read as its first digit.
TEST_F(WeChatSignIn, ExpiryOfTheTokenAnswerSaturates) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The text is spliced into the body as it stands, so the escaped quotes decide whether the
    // value is a JSON number or a string. Trailing letters and fractions are dropped, as "7200s"
    // and 7200.9 both give 7200. 18446744073709551615 fits an unsigned 64-bit value but not a
    // signed one, so it becomes the maximum.
    const struct {
        const char* expiresIn;
        int64_t seconds;
    } cases[] = {
        {"7200", 7200},
        {"\"7200\"", 7200},
        {"\"7200s\"", 7200},
        {"7200.9", 7200},
        {"1e20", kMax},
        {"\"99999999999999999999\"", kMax},
        {"18446744073709551615", kMax},
        {"-1e30", std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        const std::string body = std::string(R"({"access_token":"A","refresh_token":"R","openid":"O","scope":"s",)") +
                                 R"("expires_in":)" + c.expiresIn + "}";
        auto token = qlweixin::readTokenAnswer(qlweixin::parseAnswer({body.begin(), body.end()}));
        ASSERT_TRUE(token);
        EXPECT_EQ(token->expiresIn, c.seconds);
    }
    // The sum of receipt time and duration must saturate as well: 1767225600 added to the largest
    // int64 would overflow, and the mirrored case would underflow.
    EXPECT_EQ(qlweixin::expiryTime(1767225600, kMax), kMax);
    EXPECT_EQ(qlweixin::expiryTime(-1767225600, std::numeric_limits<int64_t>::min()),
              std::numeric_limits<int64_t>::min());

    // Through a whole login: signed in, the stored expiry at the far end, not expired.
    endpointAnswers(
        R"({"access_token":"AT-1","expires_in":"99999999999999999999","refresh_token":"RT-1","openid":"OPEN-1","scope":"snsapi_userinfo"})",
        kUserInfo);
    service()->logIn(nullptr);
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(Service::getServiceState(), Service::kStateSignedIn);
    EXPECT_EQ(defaults().stringForKey(Service::kExpireTimeKey), std::to_string(kMax));
    // A wrapped expiry would be a negative time and count as long past, so these two checks catch
    // an overflow anywhere between the answer and the stored text.
    EXPECT_FALSE(service()->isExpired());
    EXPECT_FALSE(service()->isWillExpired());
}

// Each failure ends in state 0 with the delegate's and the notification's failure; a failed login
// keeps no tokens.
TEST_F(WeChatSignIn, FailureTable) {
    struct Case {
        const char* name;
        std::optional<yv::WeChatClient::Answer> answer;  // none: a forged answer with another state
        std::string token, userInfo;
        const char* text;
        json details;  // null: not checked
        std::string alert;
        bool loggedOut;  // the WeChat session was signed out on the way
    };
    // Used twice: serialised as the body of the answer, and as the details the failure
    // notification must hand back unchanged.
    const json tokenWithoutScope = {
        {"access_token", "AT-1"}, {"expires_in", 7200}, {"refresh_token", "RT-1"}, {"openid", "OPEN-1"}};
    // The cases follow the path of a login. A refusal before the token request gives the
    // parameters error. An unusable token or user information answer gives the data error. An
    // alert and a sign-out come together in two cases, the missing scope and WeChat's own error
    // code; the remaining failures stay quiet.
    const std::vector<Case> cases = {
        {"refused",
         yv::WeChatClient::Answer::Refuse,
         kToken,
         kUserInfo,
         Service::kParamsError,
         {{"code", ""}},
         "",
         false},
        {"cancelled",
         yv::WeChatClient::Answer::Cancel,
         kToken,
         kUserInfo,
         Service::kParamsError,
         {{"code", ""}},
         "",
         false},
        {"missing scope", yv::WeChatClient::Answer::Allow, tokenWithoutScope.dump(), kUserInfo,
         Service::kResponseDataError, tokenWithoutScope, "提示|微信登录已下线()，请重新登录", true},
        {"error answer",
         yv::WeChatClient::Answer::Allow,
         R"({"errcode":40029,"errmsg":"invalid code"})",
         kUserInfo,
         Service::kResponseDataError,
         {{"errcode", 40029}, {"errmsg", "invalid code"}},
         "提示|微信登录已下线(invalid code)，请重新登录",
         true},
        {"token not JSON",
         yv::WeChatClient::Answer::Allow,
         "<html>",
         kUserInfo,
         Service::kResponseDataError,
         {{"response data", nullptr}},
         "",
         false},
        {"empty nickname",
         yv::WeChatClient::Answer::Allow,
         kToken,
         R"({"openid":"OPEN-1","nickname":""})",
         Service::kResponseDataError,
         {{"openid", "OPEN-1"}, {"nickname", ""}},
         "",
         false},
        {"another account's information", yv::WeChatClient::Answer::Allow, kToken,
         R"({"openid":"OPEN-2","nickname":"别人"})", Service::kResponseDataError, nullptr, "", false},
        {"information not an object",
         yv::WeChatClient::Answer::Allow,
         kToken,
         "[1]",
         Service::kResponseDataError,
         {{"response data", json::array({1})}},
         "",
         false},
        // Last: WeChat's own answer to this attempt stays pending.
        {"wrong state", std::nullopt, kToken, kUserInfo, Service::kParamsError, {{"code", ""}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's failure, which would otherwise end the wait below before this
        // attempt has finished.
        recorder->clear();
        // Repeated for each case, because the reset at the end of the loop body also covers the
        // installed applications.
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
        endpointAnswers(c.token, c.userInfo);
        // The test has to hold the delegate, since the service keeps a weak reference to it.
        auto delegate = std::make_shared<RecordingDelegate>();
        if (c.answer) {
            yv::WeChatClient::script().answer = *c.answer;
            service()->logIn(delegate);
        } else {
            yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Allow;
            // 60 seconds is beyond the roughly 40 that `until` can run, so the forged answer is
            // the one that decides this case.
            yv::WeChatClient::script().answerDelay = 60;  // WeChat's own answer comes too late
            service()->logIn(delegate);
            yv::WeChatAuthResponse forged;
            forged.code = "0123456789abcdef0123456789abcdef";
            // The forged state is just the fixed prefix and the application id. A pending state
            // begins with the same text, so this case shows that matching the beginning is not
            // enough.
            forged.state = "login_for_" + yv::AppConfig::shared().wechatAppId;
            service()->onResp(forged);
        }
        ASSERT_TRUE(until([&] { return finished(); }));
        EXPECT_EQ(Service::getServiceState(), Service::kStateIdle);
        // Fatal, because `back()` on an empty list would be undefined behaviour.
        ASSERT_FALSE(delegate->calls.empty());
        EXPECT_EQ(delegate->calls.back(), std::string("fail:WeiXinLoginService/-1000/") + c.text);
        const json info = lastInfo(Service::kDidFailNotification);
        EXPECT_EQ(info["NSLocalizedDescription"], c.text);
        if (!c.details.is_null()) {
            EXPECT_EQ(info["info"], c.details);
        }
        EXPECT_EQ(alertText(), c.alert);
        auto names = recorder->loginNames();
        // The count is exact, so a sign-out announced twice fails just like one that is missing or
        // unexpected.
        EXPECT_EQ(std::count(names.begin(), names.end(), Service::kDidLogOutNotification), c.loggedOut ? 1 : 0);
        EXPECT_FALSE(keychainHas(Service::kAccessTokenKey));
        EXPECT_FALSE(keychainHas(Service::kRefreshTokenKey));
        for (const char* key :
             {Service::kOpenIDKey, Service::kExpireTimeKey, Service::kScopeKey, Service::kUserInfoKey})
            EXPECT_FALSE(defaults().objectForKey(key)) << key << ": the defaults are as before the attempt";
        EXPECT_FALSE(QLWeiXinAPI::isLoggedIn());
        if (!c.answer) {
            EXPECT_EQ(oauth.requestCountTo("/sns/oauth2/access_token"), 0u) << "no code of a forgery is used";
        }
        // An alert left up would be read by `alertText` in the next case.
        if (!c.alert.empty()) dismissAlert();
        oauth.clearRequests();
        yv::OutsideApplication::resetForTesting();
        // The next case starts with a new service, so neither the pending authorization nor the
        // state of this one carries over. The default answer delay is restored after it for the
        // same reason.
        Service::resetForTesting();
        yv::WeChatClient::script().answerDelay = 0.5;
    }
}

TEST_F(WeChatSignIn, TransportFailureReturnsToIdleSoALaterLoginCanStart) {
    yv::AppConfig::shared().wechatOAuthServer = oauth.baseURL() + "/";
    // The connection is closed without an answer. That differs from a bad body: it gives "network
    // error" and not the data error.
    oauth.on("/sns/oauth2/access_token", testenv::TestServer::Reply::closing());
    auto delegate = std::make_shared<RecordingDelegate>();
    service()->logIn(delegate);
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(delegate->calls.back(), "fail:WeiXinLoginService/-1000/network error");
    EXPECT_EQ(Service::getServiceState(), Service::kStateIdle);

    // A later login is not refused.
    endpointAnswers(kToken, kUserInfo);
    recorder->clear();
    service()->logIn(delegate);
    // The state changes inside `logIn` itself, so it can be checked before the loop runs. A
    // service stuck in the token request state would have ignored the call.
    EXPECT_EQ(Service::getServiceState(), Service::kStateAuthorizing);
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(Service::getServiceState(), Service::kStateSignedIn);
}

namespace {
// What a WeChat sign-in keeps, for comparisons.
json storedSignIn() {
    // Keys without a value are left out rather than stored as null, so the number of entries tells
    // whether the sign-in is complete, and two snapshots are equal only if the same keys exist
    // with the same values.
    json out = json::object();
    for (const char* key : {Service::kOpenIDKey, Service::kExpireTimeKey, Service::kScopeKey, Service::kUserInfoKey})
        if (auto value = defaults().objectForKey(key)) out[key] = *value;
    for (const char* key : {Service::kAccessTokenKey, Service::kRefreshTokenKey})
        if (auto value = yv::Keychain::password(key, key)) out[key] = *value;
    return out;
}
}  // namespace

// A login that fails, at any step, leaves the earlier WeChat sign-in stored as it was.
TEST_F(WeChatSignIn, AFailedLoginLeavesTheEarlierSignInAsItWas) {
    endpointAnswers(kToken, kUserInfo);
    service()->logIn(nullptr);
    ASSERT_TRUE(until([&] { return finished(); }));
    ASSERT_TRUE(service()->isLoggedIn());
    const json before = storedSignIn();
    // Four user defaults and two keychain tokens. Without this check two empty snapshots would
    // compare equal and the test would prove nothing.
    ASSERT_EQ(before.size(), 6u) << before.dump();

    // Differs from the earlier sign-in in tokens, openid, scope and lifetime, so whichever of them
    // a failed attempt left behind would show in the comparison.
    const std::string otherToken =
        R"({"access_token":"AT-2","expires_in":100,"refresh_token":"RT-2","openid":"OPEN-2","scope":"snsapi_base"})";
    using Reply = testenv::TestServer::Reply;
    struct Case {
        const char* name;
        yv::WeChatClient::Answer answer;
        Reply token, userInfo;
    };
    // The failures move along the path: before a token is asked for, at the token request, and
    // twice after the new token has arrived. The last two are the hard ones, since the service
    // then holds a valid token for OPEN-2 and must still end with OPEN-1.
    const std::vector<Case> cases = {
        {"refused in WeChat", yv::WeChatClient::Answer::Refuse, Reply::text(otherToken), Reply::text(kUserInfo)},
        {"token request fails", yv::WeChatClient::Answer::Allow, Reply::closing(), Reply::text(kUserInfo)},
        {"user information refused", yv::WeChatClient::Answer::Allow, Reply::text(otherToken),
         Reply::text(R"({"openid":"OPEN-2","nickname":""})")},
        {"user information request fails", yv::WeChatClient::Answer::Allow, Reply::text(otherToken), Reply::closing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->clear();
        oauth.on("/sns/oauth2/access_token", c.token);
        oauth.on("/sns/userinfo", c.userInfo);
        yv::WeChatClient::script().answer = c.answer;
        service()->logIn(nullptr);
        ASSERT_TRUE(until([&] { return finished(); }));
        EXPECT_EQ(recorder->loginNames().back(), Service::kDidFailNotification);
        EXPECT_EQ(storedSignIn(), before);
        EXPECT_TRUE(service()->isLoggedIn());
        // The getters are checked besides the stores, so values of the failed attempt left in
        // memory would be noticed too.
        EXPECT_EQ(service()->getOpenID(), "OPEN-1");
        EXPECT_EQ(service()->getAccessToken(), "AT-1");
        EXPECT_EQ(service()->getNickname(), "小悠");
    }
}

// A renewal that cannot reach WeChat keeps the tokens; WeChat's refusal of a renewal drops them.
TEST_F(WeChatSignIn, RenewalKeepsTheTokensUnlessWeChatRefusesIt) {
    endpointAnswers(kToken, kUserInfo);
    service()->logIn(nullptr);
    ASSERT_TRUE(until([&] { return finished(); }));
    const json before = storedSignIn();

    recorder->clear();
    oauth.on("/sns/oauth2/refresh_token", testenv::TestServer::Reply::closing());
    // Starts the renewal directly, without the growing delay of `tryToRefreshAccessTokenDelay`,
    // and enters the renewal state before it returns.
    service()->refreshAccessTokenAtOnce();
    EXPECT_EQ(Service::getServiceState(), Service::kStateRenewal);
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(lastInfo(Service::kDidFailNotification)["NSLocalizedDescription"], Service::kNetworkError);
    EXPECT_EQ(storedSignIn(), before);
    EXPECT_TRUE(service()->isLoggedIn());

    recorder->clear();
    oauth.on("/sns/oauth2/refresh_token",
             testenv::TestServer::Reply::text(R"({"errcode":40030,"errmsg":"invalid refresh_token"})"));
    // The same call as above, now with an answer that WeChat has signed with an error code. This
    // takes the path of the "error answer" login failure, alert included, and removes the tokens.
    service()->refreshAccessTokenAtOnce();
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(alertText(), "提示|微信登录已下线(invalid refresh_token)，请重新登录");
    dismissAlert();
    EXPECT_FALSE(keychainHas(Service::kAccessTokenKey));
    EXPECT_FALSE(keychainHas(Service::kRefreshTokenKey));
    EXPECT_FALSE(service()->isLoggedIn());
}

// Without the user-information request the success notification's list stops at the missing
// user information: no fourth entry.
TEST_F(WeChatSignIn, SuccessWithoutUserInformationHasNoEntryForIt) {
    endpointAnswers(kToken, kUserInfo);
    service()->logInDelegate(Service::kOptionUserInfoScope, nullptr);
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(oauth.requestCountTo("/sns/userinfo"), 0u);
    // The whole object is compared, so a user information entry would fail the test even if its
    // value were null.
    EXPECT_EQ(lastInfo(Service::kDidSuccessNotification), (json{{"kWeiXinLoginOpenID", "OPEN-1"},
                                                                {"kWeiXinLoginAccessToken", "AT-1"},
                                                                {"kWeiXinLoginRefreshToken", "RT-1"}}));
}

TEST_F(WeChatSignIn, LogInGuards) {
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    service()->logInDelegate(0, first);
    EXPECT_EQ(Service::getServiceState(), Service::kStateIdle);
    EXPECT_TRUE(yv::WeChatClient::sentKinds().empty()) << "options 0 start nothing";
    // `first` is still alive here, so an expired weak pointer means that the delegate was not
    // taken over at all.
    EXPECT_TRUE(service()->delegate.expired());

    for (uint64_t busy : {Service::kStateTokenRequest, Service::kStateUserInfoRequest, Service::kStateRenewal}) {
        service()->delegate = first;
        // The state is set by hand, which tests the guard without any network. Delegate and state
        // are set anew in each pass, so one busy state cannot hide a fault in the next.
        service()->serviceState = busy;
        service()->logInDelegate(9, second);
        EXPECT_EQ(service()->serviceState, busy);
        EXPECT_EQ(service()->delegate.lock(), first) << "the old delegate stays";
    }
    service()->serviceState = Service::kStateSignedIn;
    service()->logInDelegate(9, second);
    // Signed in is not among the busy states: the login starts, and the new delegate replaces the
    // old one.
    EXPECT_EQ(service()->serviceState, Service::kStateAuthorizing) << "a signed-in service starts a new login";
    EXPECT_EQ(service()->delegate.lock(), second);
}

TEST_F(WeChatSignIn, ScopesFollowTheOptions) {
    struct Case {
        uint64_t options;
        std::string scope;
    };
    // The options are bits. Going from 1 to 5 adds the contact scope, and from 5 to 7 the friend
    // scope. Yet 2 alone gives an empty scope, and the 8 in 9 adds nothing to the text.
    for (const auto& c : std::vector<Case>{{1, "snsapi_userinfo"},
                                           {2, ""},
                                           {7, "snsapi_userinfo,snsapi_friend,snsapi_contact"},
                                           {9, "snsapi_userinfo"},
                                           {5, "snsapi_userinfo,snsapi_contact"}}) {
        SCOPED_TRACE(c.options);
        yv::WeChatClient::script().answer.reset();  // WeChat's screen stays up
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
        // Every case starts from a fresh idle service, because the login of the previous case is
        // still waiting for WeChat.
        Service::resetForTesting();
        service()->logInDelegate(c.options, nullptr);
        EXPECT_EQ(Service::getServiceState(), Service::kStateAuthorizing);
        EXPECT_EQ(yv::WeChatClient::lastAuthRequest().scope, c.scope);
        EXPECT_EQ(yv::WeChatClient::lastAuthRequest().state, service()->pendingAuthorizationState());
        EXPECT_TRUE(
            service()->pendingAuthorizationState().starts_with("login_for_" + yv::AppConfig::shared().wechatAppId));
        yv::OutsideApplication::resetForTesting();
    }
}

TEST_F(WeChatSignIn, WithoutWeChatAnAlertOffersToInstallOrUpdate) {
    struct Case {
        bool installed, supported;
        std::string alert, button;
    };
    // One row per obstacle: WeChat missing, and WeChat present but without the needed interface.
    // Both end before a login begins, so the state stays idle and neither a start nor a failure is
    // announced.
    for (const auto& c : std::vector<Case>{{false, true, "提示|登录需要先安装微信客户端", "安装微信"},
                                           {true, false, "提示|登录需要先更新微信客户端", "更新微信"}}) {
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, c.installed);
        yv::WeChatClient::script().supportsApi = c.supported;
        recorder->clear();
        service()->logIn(nullptr);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(Service::getServiceState(), Service::kStateIdle);
        EXPECT_TRUE(recorder->loginNames().empty());
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "下次再说");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), c.button);
        // Remembers the number of opened URLs, since the record is shared by both cases; the tap
        // must add exactly one.
        const size_t opened = yv::URLOpener::shared().record().size();
        alert->tapButtonAtIndex(1);
        advance(1);
        ASSERT_EQ(yv::URLOpener::shared().record().size(), opened + 1);
        // Installing and updating lead to the same address, so the two alerts differ in their
        // wording only.
        EXPECT_EQ(yv::URLOpener::shared().record().back().url, yv::WeChatClient::getWXAppInstallUrl());
    }
}

TEST_F(WeChatSignIn, RestoredAtCreationAndSignedOutByLogout) {
    // The stores are filled before the first `service()`, because the service restores its state
    // when it is created.
    defaults().setObject("OPEN-9", Service::kOpenIDKey);
    defaults().setObject("1767232800", Service::kExpireTimeKey);
    defaults().setObject("snsapi_userinfo", Service::kScopeKey);
    defaults().setObject(json{{"nickname", "旧"}, {"headimgurl", "http://h/x/0"}}, Service::kUserInfoKey);
    defaults().setInteger(9, Service::kOptionsKey);
    // An older version kept the tokens in the user defaults: they move to the keychain.
    defaults().setObject("AT-9", Service::kAccessTokenKey);
    defaults().setObject("RT-9", Service::kRefreshTokenKey);

    // Asking for the state does not create the service. With these stores a created one would
    // already report signed in, as the next lines show.
    EXPECT_EQ(Service::getServiceState(), Service::kStateIdle) << "no service yet";
    auto s = service();
    EXPECT_EQ(s->serviceState, Service::kStateSignedIn);
    EXPECT_EQ(s->serviceOptions, 9u);
    EXPECT_EQ(s->getAccessToken(), "AT-9");
    EXPECT_EQ(s->getRefreshToken(), "RT-9");
    // After the move the old copy is gone, so the token exists in the keychain alone.
    EXPECT_FALSE(defaults().objectForKey(Service::kAccessTokenKey));
    // The last part of the address is the size: the 0 of the original is replaced by 96, while the
    // original address is returned as stored.
    EXPECT_EQ(QLWeiXinAPI::myHeadImage96URL(), "http://h/x/96");
    EXPECT_EQ(QLWeiXinAPI::myHeadImageOriginalURL(), "http://h/x/0");

    auto delegate = std::make_shared<RecordingDelegate>();
    s->delegate = delegate;
    s->logOut();
    EXPECT_EQ(s->serviceState, Service::kStateIdle);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"logout"});
    EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{Service::kDidLogOutNotification});
    for (const char* key : {Service::kOpenIDKey, Service::kExpireTimeKey, Service::kScopeKey, Service::kUserInfoKey})
        EXPECT_FALSE(defaults().objectForKey(key)) << key;
    EXPECT_EQ(defaults().integerForKey(Service::kOptionsKey), 9) << "the options stay";
    EXPECT_FALSE(keychainHas(Service::kAccessTokenKey));
    EXPECT_FALSE(keychainHas(Service::kRefreshTokenKey));
    EXPECT_FALSE(s->isLoggedIn());
}

TEST_F(WeChatSignIn, HeadImageSizes) {
    struct Case {
        json info;
        std::optional<std::string> size96, size46;
    };
    // Only an address ending in size 0 is rewritten. One that already ends in 46 keeps it even
    // when 96 is asked for, and without an address there is no result rather than an empty text.
    for (const auto& c : std::vector<Case>{
             {{{"headimgurl", "http://w/a/0"}}, "http://w/a/96", "http://w/a/46"},
             {{{"headimgurl", "http://w/a/46"}}, "http://w/a/46", "http://w/a/46"},
             {{{"headimgurl", "/0"}}, "/96", "/46"},
             {json::object(), std::nullopt, std::nullopt},
         }) {
        defaults().setObject(c.info, Service::kUserInfoKey);
        // Forces a new service, so the getters read the information written in this pass.
        Service::resetForTesting();
        EXPECT_EQ(QLWeiXinAPI::myHeadImage96URL(), c.size96) << c.info.dump();
        EXPECT_EQ(QLWeiXinAPI::myHeadImage46URL(), c.size46) << c.info.dump();
    }
}

TEST_F(WeChatSignIn, ExpiryArithmetic) {
    const double now = yv::RunLoop::main().manualClock()->now();
    auto s = service();
    // Without a stored expiry the token counts as expired, and the remaining time is 0.
    EXPECT_TRUE(s->isExpired());
    EXPECT_TRUE(s->isWillExpired());
    EXPECT_EQ(s->expiredTimeInterval(), 0);
    // Written behind the back of an existing service: the checks below pass because the expiry is
    // read from the user defaults at each question.
    defaults().setObject(std::to_string(static_cast<int64_t>(now) + 1000), Service::kExpireTimeKey);
    EXPECT_FALSE(s->isExpired());
    EXPECT_FALSE(s->isWillExpired());
    // The stored expiry is a whole second while the clock may hold a fraction, so the remaining
    // time can lie slightly under 1000.
    EXPECT_DOUBLE_EQ(s->expiredTimeInterval(), static_cast<int64_t>(now) + 1000 - now);
    advance(500);
    EXPECT_FALSE(s->isExpired());
    EXPECT_TRUE(s->isWillExpired()) << "within 600 seconds of the end";
    // 1100 seconds have now passed against a lifetime of 1000. The remaining time stops at 0 and
    // does not become about -100.
    advance(600);
    EXPECT_TRUE(s->isExpired());
    EXPECT_EQ(s->expiredTimeInterval(), 0);
}

TEST_F(WeChatSignIn, RenewalRetriesThreeTimesThenReportsAndANewLoginResetsTheDelay) {
    endpointAnswers(kToken, kUserInfo);
    service()->logIn(nullptr);
    ASSERT_TRUE(until([&] { return finished(); }));
    ASSERT_EQ(Service::getServiceState(), Service::kStateSignedIn);
    recorder->clear();
    // Each call raises the delay by ten seconds. The clock is not moved in between, so the planned
    // renewals do not run and the state stays signed in. The fourth call finds the three retries
    // used up and reports the failure.
    for (double expected : {10.0, 20.0, 30.0}) {
        service()->tryToRefreshAccessTokenDelay();
        EXPECT_EQ(service()->retryDelay(), expected);
        EXPECT_EQ(Service::getServiceState(), Service::kStateSignedIn);
    }
    EXPECT_TRUE(recorder->loginNames().empty());
    service()->tryToRefreshAccessTokenDelay();
    EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{Service::kDidFailNotification});
    EXPECT_EQ(lastInfo(Service::kDidFailNotification)["NSLocalizedDescription"], "network error");
    EXPECT_EQ(Service::getServiceState(), Service::kStateSignedIn) << "the retry keeps the session";
    EXPECT_TRUE(service()->isLoggedIn());

    service()->logIn(nullptr);
    EXPECT_EQ(service()->retryDelay(), 0) << "a new login starts the delay again";
}

TEST_F(WeChatSignIn, RenewalForAnotherAccountIsRefused) {
    endpointAnswers(kToken, kUserInfo);
    service()->logIn(nullptr);
    ASSERT_TRUE(until([&] { return finished(); }));
    recorder->clear();
    oauth.on("/sns/oauth2/refresh_token",
             testenv::TestServer::Reply::text(
                 R"({"access_token":"AT-X","expires_in":7200,"refresh_token":"RT-X","openid":"OPEN-X","scope":"s"})"));
    service()->refreshAccessTokenAtOnce();
    EXPECT_EQ(Service::getServiceState(), Service::kStateRenewal);
    ASSERT_TRUE(until([&] { return finished(); }));
    EXPECT_EQ(lastInfo(Service::kDidFailNotification)["NSLocalizedDescription"], Service::kResponseDataError);
    // An answer for OPEN-X while OPEN-1 is signed in ends the session, unlike a renewal that fails
    // on the network, which keeps it.
    EXPECT_FALSE(service()->isLoggedIn());
    EXPECT_EQ(oauth.requestsTo("/sns/oauth2/refresh_token").at(0).queryValue("refresh_token"), "RT-1");
}
