/*
 * Runs the QQ login client through password logins, picture codes, signature exchanges and quick
 * login by way of the outside QQ application. A call returns a start code at once; the outcome
 * comes later through a target, which records it as text once advance has moved the clock. Server
 * answers come from a static script or, where none is set, from the demo rules. Stored accounts
 * outlive a single client object, so a later client can go on with what an earlier one saved.
 * Quick login takes a longer path: consent, a URL opened in the application, decoding of that URL,
 * then an exchange.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/clients/ClientsTestSupport.h"

using clientstest::advance;
using yv::QQLoginClient;
using yv::QQServerAnswer;

namespace {
constexpr uint32_t kAppId = 100000001;
// Selects the signatures a request asks for: with this value the answers carry LSKEY, SKEY, VKEY
// and STWEB, while kSigSKEY alone brings just SKEY.
constexpr uint32_t kPasswordBitmap = 0x23237;

// Writes every callback as a line: "ok:<account> <signature names> uin=<n>", "fail:<code>[:<message>]",
// "picture:<wording>".
class LoginLog : public NSObject, public yv::QQLoginClientDelegate {
public:
    std::vector<std::string> events;
    // Signatures of the latest success, replaced each time. The event line holds only their names,
    // so tests that need the data read it here.
    std::vector<yv::QQSignature> signatures;
    void qqLoginSucceeded(const std::string& account, const std::vector<yv::QQSignature>& s,
                          const std::optional<yv::QQBasicInfo>& info) override {
        std::string line = "ok:" + account;
        for (const auto& sig : s) line += " " + sig.name;
        line += info ? " uin=" + std::to_string(info->uin) : " no-info";
        events.push_back(line);
        signatures = s;
    }
    void qqLoginFailed(const std::string&, int32_t code, const std::optional<yv::QQErrorInfo>& error) override {
        // The message is added only when error details came along, so a time-out reads "fail:1"
        // while a wrong password reads "fail:5:" and its text.
        events.push_back("fail:" + std::to_string(code) + (error ? ":" + error->message : ""));
    }
    void qqLoginNeedsPicture(const std::string&, const std::vector<uint8_t>& picture,
                             const std::string& wording) override {
        // The size is checked here because the recorded line keeps the wording and drops the image
        // bytes.
        EXPECT_GT(picture.size(), 100u);
        events.push_back("picture:" + wording);
    }
};

// Pairs one client with the target that records its callbacks. Tests that create several of these
// get separate logs, but the script and the stored accounts are shared among them.
struct Login {
    std::shared_ptr<QQLoginClient> client = std::make_shared<QQLoginClient>("1.0.0.0");
    std::shared_ptr<LoginLog> log = std::make_shared<LoginLog>();
    // The returned number says only whether the request could start; whether the login worked
    // shows up later in the log.
    int32_t withPassword(const std::string& account, const std::string& password) {
        return client->loginWithPassword(account, kAppId, kPasswordBitmap, password, QQLoginClient::kLoginFlagPassword,
                                         log);
    }
};

// Gives the data of the first signature named SKEY as text, or an empty string if there is none.
std::string skeyOf(const std::vector<yv::QQSignature>& signatures) {
    for (const auto& s : signatures)
        if (s.name == "SKEY") return std::string(s.data.begin(), s.data.end());
    return {};
}
}  // namespace

TEST(QQLoginClient, ScriptedServerAnswersReachTheTarget) {
    struct Case {
        const char* name;
        std::vector<QQServerAnswer> answers;
        // One code for each picture in the row. Each check is a new request and takes the next
        // scripted answer, so three answers go with two codes.
        std::vector<std::string> pictureCodes;  // typed after each picture
        std::vector<std::string> events;
    };
    const std::string ok = "ok:10001 LSKEY SKEY VKEY STWEB uin=10001";
    // The password sent is the same in all rows and the script alone decides the outcome, so
    // "whatever" can succeed.
    const Case cases[] = {
        {"success with SKEY", {QQServerAnswer::success()}, {}, {ok}},
        {"success without SKEY", {QQServerAnswer::successWithoutSKEY()}, {}, {"ok:10001 LSKEY VKEY STWEB uin=10001"}},
        {"success without basic information",
         {QQServerAnswer::successWithoutBasicInfo()},
         {},
         {"ok:10001 LSKEY SKEY VKEY STWEB no-info"}},
        {"wrong password", {QQServerAnswer::wrongPassword()}, {}, {"fail:5:您输入的帐号或密码不正确，请重新输入。"}},
        {"network time-out", {QQServerAnswer::networkTimeout()}, {}, {"fail:1"}},
        {"no network", {QQServerAnswer::noNetwork()}, {}, {"fail:19"}},
        {"picture, wrong, right",
         {QQServerAnswer::pictureNeeded(), QQServerAnswer::wrongPicture(), QQServerAnswer::success()},
         {"AAAA", "BBBB"},
         {"picture:为了您的帐号安全，请输入图中字符", "picture:验证码错误，请重新输入", ok}},
        {"picture, then no network",
         {QQServerAnswer::pictureNeeded(), QQServerAnswer::noNetwork()},
         {"AAAA"},
         {"picture:为了您的帐号安全，请输入图中字符", "fail:19"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is static and the rows use the same account, so each row begins from a reset
        // before its own answers go in.
        QQLoginClient::resetForTesting();
        auto& script = QQLoginClient::script();
        script.answers.assign(c.answers.begin(), c.answers.end());
        Login login;
        ASSERT_EQ(login.withPassword("10001", "whatever"), 0);
        // Together with the 0.1 below this brackets the answer: nothing after 0.4 seconds, the
        // first event by 0.5.
        advance(0.4);
        EXPECT_TRUE(login.log->events.empty()) << "answers come later";
        advance(0.1);
        for (const auto& code : c.pictureCodes) {
            ASSERT_EQ(login.client->checkPictureCode(code, login.log), 0);
            advance(0.5);
        }
        EXPECT_EQ(login.log->events, c.events);
        // An empty script proves that all the answers were used; a request that was never sent
        // would leave one behind.
        EXPECT_TRUE(script.answers.empty());
    }
}

TEST(QQLoginClient, DemoRulesPictureOnceThenStoredSignatures) {
    // No answers are scripted in this test, so the demo rules decide and the configured demo
    // password is the one they accept.
    const std::string password = yv::AppConfig::shared().qqDemoPassword;
    Login login;
    EXPECT_FALSE(login.client->lastAccount());
    EXPECT_TRUE(login.client->needsPassword("20002", kAppId));

    EXPECT_EQ(login.withPassword("20002", "wrong"), 0);
    advance(1);
    EXPECT_EQ(login.log->events.back(), "fail:5:您输入的帐号或密码不正确，请重新输入。");

    EXPECT_EQ(login.withPassword("20002", password), 0);
    advance(1);
    EXPECT_EQ(login.log->events.back(), "picture:为了您的帐号安全，请输入图中字符");
    login.client->refreshPictureCode(login.log);
    advance(1);
    // Read after the refresh has been answered, so it belongs to the picture now showing.
    const std::string code = QQLoginClient::currentPictureCode();
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(login.client->checkPictureCode("????", login.log), 0);
    advance(1);
    EXPECT_EQ(login.log->events.back(), "picture:验证码错误，请重新输入");
    // The wrong code brought another picture, so the current code is read again instead of reusing
    // the one above.
    std::string lower = QQLoginClient::currentPictureCode();
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(login.client->checkPictureCode(lower, login.log), 0) << "case does not matter";
    advance(1);
    EXPECT_EQ(login.log->events.back(), "ok:20002 LSKEY SKEY VKEY STWEB uin=20002");
    const std::string skey = skeyOf(login.log->signatures);
    EXPECT_EQ(skey.size(), 10u);
    EXPECT_EQ(skey[0], '@');

    EXPECT_EQ(login.client->lastAccount(), "20002");
    // One complete login leaves the account remembered, with a stored password signature and a
    // valid SKEY.
    EXPECT_FALSE(login.client->needsPassword("20002", kAppId));
    EXPECT_TRUE(login.client->hasStoredPassword("20002"));
    EXPECT_TRUE(login.client->hasValidSignature("20002", kAppId, QQLoginClient::kSigSKEY));

    // A verified device signs in without a picture, also with the stored password signature.
    login.log->events.clear();
    // Passing no password is allowed with this flag, because the stored signature stands in for
    // it. With kLoginFlagPassword the same call is a bad argument.
    EXPECT_EQ(login.client->loginWithPassword("20002", kAppId, kPasswordBitmap, std::nullopt,
                                              QQLoginClient::kLoginFlagStoredPassword, login.log),
              0);
    advance(1);
    EXPECT_EQ(login.client->exchangeSignature("20002", kAppId, kPasswordBitmap, login.log), 0);
    advance(1);
    EXPECT_EQ(login.log->events, (std::vector<std::string>{"ok:20002 LSKEY SKEY VKEY STWEB uin=20002",
                                                           "ok:20002 LSKEY SKEY VKEY STWEB uin=20002"}));

    // The SKEY holds a day; clearing the account forgets its signatures.
    advance(86401);
    // 86401 is one second more than the 86400 of a day, so the SKEY has lapsed, while the
    // longer-lived password signature still counts.
    EXPECT_FALSE(login.client->hasValidSignature("20002", kAppId, QQLoginClient::kSigSKEY));
    EXPECT_TRUE(login.client->hasStoredPassword("20002"));
    login.client->clearAccountData("20002");
    EXPECT_FALSE(login.client->hasStoredPassword("20002"));
    // Clearing removes the signatures but not the memory of which account was used last.
    EXPECT_EQ(login.client->lastAccount(), "20002");
    login.log->events.clear();
    // The exchange still starts and returns 0; that there is nothing left to exchange is reported
    // later, through the target, as code 15.
    EXPECT_EQ(login.client->exchangeSignature("20002", kAppId, kPasswordBitmap, login.log), 0);
    advance(1);
    EXPECT_EQ(login.log->events, (std::vector<std::string>{"fail:15:登录已过期，请重新输入密码"}));
}

TEST(QQLoginClient, CallsThatCannotStartAnswerACodeAtOnce) {
    Login login;
    // The code applies to one call and is then used up, as the two logins below show: 6, then 0.
    QQLoginClient::script().nextStartCode = 6;
    EXPECT_EQ(login.withPassword("10001", "x"), 6);
    EXPECT_EQ(login.withPassword("10001", "x"), 0) << "only the next call";
    // Drops the login that did start. Otherwise its answer would arrive during the final advance
    // and the log would not be empty.
    login.client->resetLogin();
    // The refused accounts are an empty one, one of blanks, one of letters, and 99999999999, which
    // is more than an unsigned 32-bit number can hold.
    EXPECT_EQ(login.withPassword("", "x"), QQLoginClient::kResultBadArgument);
    EXPECT_EQ(login.withPassword("   ", "x"), QQLoginClient::kResultBadArgument);
    EXPECT_EQ(login.withPassword("abcde", "x"), QQLoginClient::kResultBadArgument);
    EXPECT_EQ(login.withPassword("99999999999", "x"), QQLoginClient::kResultBadArgument);
    // This flag promises a password, so leaving it out is refused even though the account is well
    // formed.
    EXPECT_EQ(login.client->loginWithPassword("10001", kAppId, kPasswordBitmap, std::nullopt,
                                              QQLoginClient::kLoginFlagPassword, login.log),
              QQLoginClient::kResultBadArgument);
    EXPECT_EQ(login.client->checkPictureCode("ABCD", login.log), QQLoginClient::kResultGeneralError)
        << "no picture was asked for";
    advance(2);
    // Calls refused at the start report through their return value alone; the target hears nothing
    // about them.
    EXPECT_TRUE(login.log->events.empty());
}

TEST(QQLoginClient, LateAnswersReachNobody) {
    // Four answers for the four requests below: one each from gone and reset, two from replaced.
    QQLoginClient::script().answers = {QQServerAnswer::success(), QQServerAnswer::success(), QQServerAnswer::success(),
                                       QQServerAnswer::success()};
    Login gone;
    gone.withPassword("10001", "x");
    // Releases the test's hold on the target while the answer is pending. There is no log left to
    // compare, so the check is that the advance below gets through without it.
    gone.log.reset();  // the screen went away
    Login reset;
    reset.withPassword("10001", "x");
    reset.client->resetLogin();
    Login replaced;
    replaced.withPassword("10001", "x");
    // The second request asks for SKEY alone, which makes the answers distinguishable: the
    // replaced login would have listed four signatures.
    replaced.client->exchangeSignature("10001", kAppId, QQLoginClient::kSigSKEY, replaced.log);
    advance(1);
    EXPECT_TRUE(reset.log->events.empty());
    EXPECT_EQ(replaced.log->events, (std::vector<std::string>{"ok:10001 SKEY uin=10001"}))
        << "only the newer request's answer";
    // The delegate hears calls that name no target.
    Login viaDelegate;
    // The delegate is the fallback for calls whose target is null, as in the login below.
    viaDelegate.client->setDelegate(viaDelegate.log);
    QQLoginClient::script().answers = {QQServerAnswer::noNetwork()};
    viaDelegate.client->loginWithPassword("10001", kAppId, kPasswordBitmap, "x", QQLoginClient::kLoginFlagPassword,
                                          nullptr);
    advance(1);
    EXPECT_EQ(viaDelegate.log->events, (std::vector<std::string>{"fail:19"}));
}

TEST(QQLoginClient, QuickLoginThroughTheQQApplication) {
    const std::string scheme = "qqshare100000001";
    struct Case {
        const char* name;
        QQLoginClient::ConsentAnswer consent;
        // Both numbers are needed to read an outcome: a cancel has result 0 like an approval but
        // action 2, and a failure has action 1 like an approval but result 6.
        int32_t result, action;
        uint64_t uin;
    };
    const Case cases[] = {
        {"approved", QQLoginClient::ConsentAnswer::Approve, 0, 1, 100001},  // the demo user's number
        {"cancelled", QQLoginClient::ConsentAnswer::Cancel, 0, 2, 0},
        {"failed", QQLoginClient::ConsentAnswer::Fail, 6, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored accounts would carry over between rows and spoil the needsPassword check of the
        // cancelled and failed ones, so everything is reset first.
        clientstest::resetAll();
        auto delegate = clientstest::launchedApplication();
        QQLoginClient::script().consent = c.consent;
        Login login;
        ASSERT_TRUE(login.client->canQuickLogin(scheme));
        ASSERT_TRUE(login.client->quickLogin(kAppId, 1, scheme));
        // After 0.1 seconds the QQ application is in front and ours is in the background; by 0.6
        // the answer has come back as an opened URL.
        advance(0.1);
        EXPECT_EQ(UIApplication::sharedApplication()->applicationState(), UIApplicationState::Background);
        advance(0.5);
        ASSERT_EQ(delegate->openedURLs.size(), 1u);
        const std::string url = delegate->openedURLs[0];
        // rfind with position 0 can match only at the start, so this is a prefix test; the query
        // that follows is left open.
        EXPECT_EQ(url.rfind(scheme + "://localhost/quicklogin?", 0), 0u) << url;
        EXPECT_EQ(delegate->lastSource, yv::AppConfig::shared().qqBundleId);
        // Only the first two entries and the last are pinned down, which leaves room for others in
        // between.
        EXPECT_EQ(delegate->log.front(), "background");
        EXPECT_EQ(delegate->log[1], "foreground");
        EXPECT_EQ(delegate->log.back(), "active");
        // Starting values that no row expects, so a decode that left either output untouched would
        // be noticed.
        int32_t action = -1;
        uint64_t uin = 99;
        EXPECT_EQ(login.client->decodeQuickLoginResult(url, action, uin), c.result);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(uin, c.uin);
        // True for the approved row alone; the cancelled row also has result 0, so the action has
        // to be tested too.
        if (c.result == 0 && c.action == 1) {
            // The exchange after a quick login signs the number in once; the same answer read
            // again is refused.
            EXPECT_EQ(login.client->exchangeSignature("100001", kAppId, QQLoginClient::kSigSKEY, login.log), 0);
            advance(1);
            EXPECT_EQ(login.log->events, (std::vector<std::string>{"ok:100001 SKEY uin=100001"}));
            // An answer is good for one decode. The URL is unchanged, but the login it belonged to
            // has already been completed.
            EXPECT_EQ(login.client->decodeQuickLoginResult(url, action, uin), QQLoginClient::kResultQuickLoginRefused);
            EXPECT_EQ(login.client->lastAccount(), "100001");
            // The signatures it leaves are a password login's: a later start restores the
            // account without the password, its SKEY for a day, then through the password
            // signature, which holds 30 days.
            Login later;
            EXPECT_FALSE(later.client->needsPassword("100001", kAppId));
            EXPECT_TRUE(later.client->hasValidSignature("100001", kAppId, QQLoginClient::kSigSKEY));
            // Two days outlast the SKEY but not the password signature, so the exchange below can
            // still fetch a full set without a password.
            advance(2 * 86400.0);
            EXPECT_FALSE(later.client->hasValidSignature("100001", kAppId, QQLoginClient::kSigSKEY));
            EXPECT_EQ(later.client->exchangeSignature("100001", kAppId, kPasswordBitmap, later.log), 0);
            advance(1);
            EXPECT_EQ(later.log->events, (std::vector<std::string>{"ok:100001 LSKEY SKEY VKEY STWEB uin=100001"}));
            // Thirty more days go past the life of the password signature even if it is counted
            // from the exchange just made, so the password is needed again.
            advance(30 * 86400.0);
            EXPECT_TRUE(later.client->needsPassword("100001", kAppId));
        } else {
            // A cancelled or failed consent stores nothing for the account.
            EXPECT_TRUE(login.client->needsPassword("100001", kAppId));
        }
    }
}

TEST(QQLoginClient, QuickLoginAnswersNobodyAskedForAreRefused) {
    Login login;
    int32_t action = 0;
    uint64_t uin = 0;
    const std::string forged = "qqshare100000001://localhost/quicklogin?action=1&result=0&uin=12345&grant=00";
    // No quick login has been started yet, so even a well-formed answer that claims success is
    // refused.
    EXPECT_EQ(login.client->decodeQuickLoginResult(forged, action, uin), QQLoginClient::kResultQuickLoginRefused);
    QQLoginClient::script().consent = QQLoginClient::ConsentAnswer::Approve;
    // From here a login is pending, so the URLs below have to be refused for what they contain and
    // not merely because nobody asked.
    ASSERT_TRUE(login.client->quickLogin(kAppId, 1, "qqshare100000001"));
    // The list varies one part at a time: an unknown grant, another host, another scheme, a
    // missing path, then values that are not numbers, including a lone minus sign, and finally
    // text that is no URL.
    for (const std::string& url : std::vector<std::string>{
             forged, std::string("qqshare100000001://evil/quicklogin?action=1&result=0&uin=10001"),
             std::string("other://localhost/quicklogin?action=1&result=0"), std::string("qqshare100000001://localhost"),
             std::string("qqshare100000001://localhost/quicklogin?action=x&result=0"),
             std::string("qqshare100000001://localhost/quicklogin?action=-&result=0"),
             std::string("qqshare100000001://localhost/quicklogin?action=1&result=-"), std::string("garbage")}) {
        EXPECT_EQ(login.client->decodeQuickLoginResult(url, action, uin), QQLoginClient::kResultQuickLoginRefused)
            << url;
        // A refusal must not leak the number from the URL: the 12345 in the forged one never shows
        // up in uin.
        EXPECT_EQ(uin, 0u);
    }
    // A forged number never reaches the exchange.
    EXPECT_EQ(login.client->exchangeSignature("12345", kAppId, QQLoginClient::kSigSKEY, login.log), 0);
    advance(2);
    EXPECT_EQ(login.log->events, (std::vector<std::string>{"fail:15:登录已过期，请重新输入密码"}));

    // Without the QQ application installed, both the query and the start itself answer false, so a
    // caller that skips the query is still told.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, false);
    EXPECT_FALSE(login.client->canQuickLogin("qqshare100000001"));
    EXPECT_FALSE(login.client->quickLogin(kAppId, 1, "qqshare100000001"));
}

TEST(QQLoginClient, TheConsentScreenOfTheQQApplication) {
    auto delegate = clientstest::launchedApplication();
    Login login;
    // No consent answer is scripted here, so the consent screen stays up and waits for a button to
    // be tapped.
    ASSERT_TRUE(login.client->quickLogin(kAppId, 1, "qqshare100000001"));
    // Advancing by zero is enough to bring the screen up; no waiting time is involved.
    advance(0);
    ASSERT_TRUE(yv::OutsideApplication::window());
    EXPECT_EQ(yv::OutsideApplication::showingTitle(), "授权登录");
    const std::string dump = yv::OutsideApplication::window()->recursiveDescription();
    EXPECT_NE(dump.find("QQ帐号：100001"), std::string::npos) << dump;
    EXPECT_TRUE(yv::OutsideApplication::tapButton("授权并登录"));
    // The tap closes the window and opens the URL at once, which is why there is no advance before
    // these checks.
    EXPECT_FALSE(yv::OutsideApplication::window());
    ASSERT_EQ(delegate->openedURLs.size(), 1u);
    int32_t action = 0;
    uint64_t uin = 0;
    EXPECT_EQ(login.client->decodeQuickLoginResult(delegate->openedURLs[0], action, uin), 0);
    // The number decoded from the answer is the one the consent screen displayed.
    EXPECT_EQ(uin, 100001u);
}

// The client's account file may be damaged or written by anyone: fields of another type read as
// absent (one such field used to end the process), and the file's other accounts stay usable.
TEST(QQLoginClient, AnAccountFileWithFieldsOfOtherTypesReadsWithoutThem) {
    Login first;
    // A real login, picture included, writes a genuine account file, so the damage below is added
    // beside a valid entry.
    ASSERT_EQ(first.withPassword("100001", yv::AppConfig::shared().qqDemoPassword), QQLoginClient::kResultOK);
    advance(1);
    ASSERT_EQ(first.client->checkPictureCode(QQLoginClient::currentPictureCode(), first.log), QQLoginClient::kResultOK);
    advance(1);
    ASSERT_TRUE(first.client->hasStoredPassword("100001"));
    const std::string path = yv::Sandbox::library() + "/QQLoginClient/accounts.json";
    // If the file cannot be read, an empty object is parsed instead, and the check below fails
    // with a dump rather than an exception here.
    auto file = nlohmann::json::parse(yv::Files::read(path).value_or("{}"));
    ASSERT_TRUE(file["accounts"].contains("100001")) << file.dump();
    // Two kinds of damage: this entry is an object whose fields hold text or null, while the next
    // one is not an object at all.
    file["accounts"]["200002"] = {{"verified", "yes"}, {"passwordUntil", "never"}, {"skeyUntil", nullptr}};
    file["accounts"]["300003"] = "not an account";
    ASSERT_TRUE(yv::Files::writeAtomically(path, file.dump()));

    // The second client is created after the damaged file is in place.
    Login again;
    EXPECT_EQ(again.client->lastAccount(), "100001");
    EXPECT_TRUE(again.client->hasStoredPassword("100001"));
    // Unusable fields count as missing: "never" in passwordUntil gives no stored password, so the
    // password is asked for, and the entry that is plain text has no valid signature.
    EXPECT_FALSE(again.client->hasStoredPassword("200002"));
    EXPECT_TRUE(again.client->needsPassword("200002", kAppId));
    EXPECT_FALSE(again.client->hasValidSignature("300003", kAppId, QQLoginClient::kSigSKEY));
}
