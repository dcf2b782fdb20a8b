// The login manager: the start-up restore over every stored login type and state, the login
// record across a restart (secrets in the keychain, a damaged record), the changes of user with
// push binding, cookies and the URL cache, signing out per login type, and the message times.
#include <gtest/gtest.h>

#include <filesystem>

#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVSearchHistory.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLCache.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace logintest;

namespace {
// A missing file reads as "(no file)", so a test that expects "" proves that the record exists and
// holds zero bytes.
std::string recordText() { return yv::Files::read(manager()->loginInfoFileName()).value_or("(no file)"); }

// Reads the keychain directly and not through the manager, so a test can tell what was really
// stored from what the manager still holds in memory. An empty optional means that no ticket is
// stored.
std::optional<std::string> keychainTicket() {
    return yv::Keychain::password(YVLoginManager::kKeychainService, YVLoginManager::kTicketAccount);
}

bool sessionCookies() { return YVCookieManager::share()->cookieAvailible(); }

// What the manager forgets at a restart of the application (the files, the keychain, the
// defaults and the cookie storage stay).
void restart() { manager()->resetForTesting(); }

// A fresh URL cache with one stored answer; `cached()` tells whether it is still there.
struct CacheProbe {
    // Both the store and the lookup use this one URL as the key, so a miss in `cached()` means the
    // entry was dropped and not that another address was asked for.
    std::string url = "http://127.0.0.1:18080/front/msgbox?limit=10";
    // Replaces the process-wide cache, so answers left by other tests play no part. The entry is
    // stored at once and a new probe starts out cached.
    CacheProbe() {
        NSURLCache::setSharedURLCache(std::make_shared<NSURLCache>(1 << 20, 1 << 22, "ProbeCache"));
        put();
    }
    // Separate from the constructor because a step that clears the cache leaves nothing for the
    // next one to clear. Call it again before each step whose effect on the cache is checked.
    void put() {
        NSCachedURLResponse c;
        c.response.statusCode = 200;
        c.response.URL = url;
        std::string body = "<yovena/>";
        c.data.assign(body.begin(), body.end());
        NSURLCache::sharedURLCache()->storeCachedResponse(c, NSURLRequest(url));
    }
    bool cached() const { return NSURLCache::sharedURLCache()->cachedResponseForURL(url).has_value(); }
};

// How much of the record is written. None skips the save altogether, while WithoutOpenID and
// WithoutUser still save the uin and the ticket and leave out just the one field.
enum class RecordKind { None, Full, WithoutOpenID, WithoutUser };
// SignedIn and SKEYExpired both start with a real sign-in at the QQ client; for the expired one
// the clock is moved on afterwards.
enum class QQState { NoAccount, SignedIn, SKEYExpired };

// Stores what a previous run left: the login type, the record and the session cookies.
void storePreviousRun(int64_t type, RecordKind record, bool cookies) {
    auto m = manager();
    // A negative type leaves the key absent, which is a different start from a stored number: -1
    // stands for a first launch, 4 for a run that ended signed out.
    if (type >= 0) NSUserDefaults::standardUserDefaults().setInteger(type, YVLoginManager::kLoginTypeKey);
    if (record != RecordKind::None) {
        m->uin = "10001";
        m->ticket = "ticket-of-10001";
        if (record != RecordKind::WithoutOpenID) m->openID = "oYvDemoUnion10001";
        if (record != RecordKind::WithoutUser) m->userObject = user("10001", "小悠同学");
        // The save takes its values from the manager's fields, so it has to come before the
        // restart at the end, which forgets them.
        m->saveLoginInfo();
    }
    // The cookies are built from the manager's uin and ticket. Both are set again here because
    // with RecordKind::None the block above never ran, as in the case of a valid SKEY with an
    // empty record.
    if (cookies) {
        m->uin = "10001";
        m->ticket = "ticket-of-10001";
        YVCookieManager::share()->buildCookie();
    }
    // Has to be last: the restore under test may find only what was persisted, not the fields that
    // were filled in above to produce it.
    restart();
}
}  // namespace

// Each case persists a previous run, restarts the manager and calls `loginCheck()` once. The
// checks follow directly, before the clock moves, so they see what the restore does on its own,
// without any later answer from the QQ client.
TEST(LoginCheck, RestoresEachStoredLoginTypeAndState) {
    struct Case {
        const char* name;
        int64_t storedType;  // -1: never stored
        RecordKind record;
        bool cookies;
        QQState qq;
        // The notification names in the order posted. An empty list means the restore stays
        // silent, as it does for the maker account and WeChat, with or without a usable record.
        std::vector<std::string> posted;
        // `delegateAsked` only tells whether the delegate's log has an entry. In the table it is
        // true just for types 1 and 3 with a full record, while `keyValid` is true just for QQ
        // with a valid SKEY and cookies.
        bool cookiesAfter, userLoaded, delegateAsked, keyValid;
    } cases[] = {
        {"first launch", -1, RecordKind::None, false, QQState::NoAccount, {"logout"}, false, false, false, false},
        {"signed out", 4, RecordKind::None, false, QQState::NoAccount, {"logout"}, false, false, false, false},
        {"maker account", 3, RecordKind::Full, false, QQState::NoAccount, {}, true, true, true, false},
        {"maker account, empty record", 3, RecordKind::None, false, QQState::NoAccount, {}, false, false, false, false},
        {"WeChat", 1, RecordKind::Full, false, QQState::NoAccount, {}, true, true, true, false},
        {"WeChat without union id",
         1,
         RecordKind::WithoutOpenID,
         false,
         QQState::NoAccount,
         {},
         false,
         true,
         false,
         false},
        {"QQ needing a password", 2, RecordKind::Full, true, QQState::NoAccount, {"logout"}, true, false, false, false},
        {"QQ with a valid SKEY", 2, RecordKind::Full, true, QQState::SignedIn, {"login"}, true, true, false, true},
        {"QQ with a valid SKEY, empty record",
         2,
         RecordKind::None,
         true,
         QQState::SignedIn,
         {"login"},
         true,
         false,
         false,
         true},
        {"QQ with a valid SKEY, no cookies",
         2,
         RecordKind::Full,
         false,
         QQState::SignedIn,
         {"logout"},
         false,
         false,
         false,
         false},
        {"QQ with an expired SKEY",
         2,
         RecordKind::Full,
         true,
         QQState::SKEYExpired,
         {"login"},
         true,
         true,
         false,
         false},
        {"QQ with an expired SKEY, no user",
         2,
         RecordKind::WithoutUser,
         true,
         QQState::SKEYExpired,
         {"logout"},
         true,
         false,
         false,
         false},
        {"QQ with an expired SKEY, no cookies",
         2,
         RecordKind::Full,
         false,
         QQState::SKEYExpired,
         {"logout"},
         false,
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One sandbox for every case: clear what the case before left.
        NSUserDefaults::standardUserDefaults().removeObjectForKey(YVLoginManager::kLoginTypeKey);
        // Emptied, not deleted, so the cases without a record meet a file of zero bytes. That has
        // to read as no session and not as a damaged record.
        yv::Files::writeAtomically(manager()->loginInfoFileName(), "");
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        yv::QQLoginClient::resetForTesting();
        // The QQ client's folder is removed along with its state in memory; otherwise the account
        // signed in by one case could turn up in a later NoAccount case.
        std::filesystem::remove_all(yv::Sandbox::library() + "/QQLoginClient");
        restart();
        if (c.qq != QQState::NoAccount) signInWithQQClient("100001");
        // 2 * 86400 is 172800 seconds, two days. The sign-in has to come first, so that the SKEY
        // it obtained is the one that grows old.
        if (c.qq == QQState::SKEYExpired) testenv::clock()->advance(2 * 86400);
        storePreviousRun(c.storedType, c.record, c.cookies);

        // Started after all the preparation, so nothing posted while signing in or storing the
        // previous run can get into the expected names.
        auto recorder = Recorder::start();
        auto delegate = std::make_shared<RecordingLoginDelegate>();
        manager()->setDelegate(delegate);
        manager()->loginCheck();
        EXPECT_EQ(recorder->loginNames(), c.posted);
        // A restore posts without user info. That is how its "logout" differs from the one after a
        // sign-out by the user, which carries bClickLogOut.
        for (const auto& info : recorder->infos) EXPECT_TRUE(info.is_null()) << info.dump();
        EXPECT_EQ(sessionCookies(), c.cookiesAfter);
        EXPECT_EQ(manager()->userObject != nullptr, c.userLoaded);
        EXPECT_EQ(!delegate->log.empty(), c.delegateAsked);
        EXPECT_EQ(manager()->keyValid, c.keyValid);
        // Only the types 1 to 3 are taken over from the defaults. A stored 4 and a missing value
        // both give 0 in the manager.
        EXPECT_EQ(manager()->loginType, c.storedType >= 1 && c.storedType <= 3 ? c.storedType : 0);
        // Runs out the client's pending answer while this case's recorder and delegate are still
        // alive, so it does not arrive in the middle of the next case.
        advance(5);  // whatever the QQ client answers later
    }
}

// Two accounts are in play and differ by one zero: 100001 is the QQ number at the client, 10001
// the user of the service. The restore posts "login" from the stored session at once; the client's
// answer comes later and must not replace uin, ticket or cookies.
TEST(LoginCheck, ALaterQQAnswerLeavesTheRestoredSessionAlone) {
    signInWithQQClient("100001");
    storePreviousRun(2, RecordKind::Full, true);
    auto recorder = Recorder::start();
    manager()->loginCheck();
    ASSERT_EQ(recorder->loginNames(), std::vector<std::string>{"login"});

    advance(1);  // the client's signature exchange succeeds
    EXPECT_EQ(recorder->loginNames(), (std::vector<std::string>{"login", "kQQLoginServiceDidSuccessNotification"}));
    // The QQ number and SKEY wait as the pending QQ credential; the session stays the service's.
    EXPECT_EQ(manager()->uin, "10001");
    EXPECT_EQ(manager()->ticket, "ticket-of-10001");
    EXPECT_EQ(manager()->qqNumber, "100001");
    // Only the first character is compared, since the rest of the key is the client's own. A
    // missing key becomes an empty string and fails the comparison instead of throwing.
    EXPECT_EQ(manager()->qqSKEY().value_or("").substr(0, 1), "@");
    EXPECT_EQ(NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL("http://127.0.0.1:18080/front/user"),
              "y_uid=10001; y_key=ticket-of-10001");
}

// The first "login" comes from the restore itself, as in the test before. The second follows when
// the client's exchange fails for lack of a network, and the stored session with its cookies
// survives that failure.
TEST(LoginCheck, NoNetworkDuringTheQQRestorePostsLoginAgain) {
    auto window = Screen();
    signInWithQQClient("100001");
    storePreviousRun(2, RecordKind::Full, true);
    // Queued after the sign-in, which would otherwise use up this answer, and before
    // `loginCheck()`, whose exchange is meant to meet it.
    yv::QQLoginClient::script().answers.push_back(yv::QQServerAnswer::noNetwork());
    auto recorder = Recorder::start();
    manager()->loginCheck();
    advance(1);
    EXPECT_EQ(recorder->loginNames(), (std::vector<std::string>{"login", "login"}));
    EXPECT_EQ(toast(), "网络不给力");
    EXPECT_TRUE(sessionCookies());
}

// ---- the record --------------------------------------------------------------------------------

TEST(LoginRecord, SurvivesARestartWithMarkupAndEmojiAndKeepsNoSecret) {
    // Holds the characters that XML gives a meaning (<, >, &, quotes) and an emoji that takes four
    // bytes in UTF-8, so an escaping or encoding mistake on either the way out or the way back
    // shows up.
    const std::string nickname = "小<悠>&\"同学\" 😀";
    auto m = manager();
    m->loginType = YVLoginManager::kLoginTypeAccount;
    m->uin = "10001";
    m->ticket = "t-secret-0123456789";
    m->encodedUid = "yv70010";
    // This and the system version are given values that differ from the ones set after the
    // restart, so the checks at the end can tell which run a value came from.
    m->deviceUUID = "UUID-OF-LAST-RUN";
    m->systemVersion = "7.1";
    m->setDeviceToken("token-of-last-run");
    YVCookieManager::share()->buildCookie();
    auto u = user("10001", nickname);
    u->introduction = "a & b < c > d";
    u->keyword = {"诗词", "<旅游>"};
    // Setting the user also writes the record: the file is read right below without any call to
    // `saveLoginInfo()`.
    m->setLoginUserAndIsNewUser(u, true);

    const std::string file = recordText();
    // `rfind` with position 0 can match only at the start, so this is a prefix test: the record
    // begins with its root element.
    EXPECT_EQ(file.rfind("<YVLoginInfoObject>", 0), 0u) << file;
    EXPECT_NE(file.find("<user id=\"10001\">"), std::string::npos) << file;
    EXPECT_EQ(file.find("t-secret-0123456789"), std::string::npos) << "the ticket stays out of the file";
    EXPECT_EQ(file.find("<token>"), std::string::npos);
    EXPECT_EQ(keychainTicket(), "t-secret-0123456789");

    restart();
    // Set between the restart and the restore. If loading took the device fields from the record,
    // it would overwrite these two values and the checks below would fail.
    m->deviceUUID = "UUID-OF-THIS-RUN";  // the statistics launch work of this run
    m->systemVersion = "8.1";
    m->loginCheck();
    // Fatal on purpose, because the lines below dereference the user.
    ASSERT_TRUE(m->userObject);
    EXPECT_EQ(m->userObject->nickname, nickname);
    EXPECT_EQ(m->userObject->introduction, "a & b < c > d");
    EXPECT_EQ(m->userObject->keyword, (std::vector<std::string>{"诗词", "<旅游>"}));
    EXPECT_EQ(m->uin, "10001");
    EXPECT_EQ(m->ticket, "t-secret-0123456789");
    EXPECT_EQ(m->encodedUid, "yv70010");
    EXPECT_EQ(m->openID, std::nullopt) << "a maker-account record has no union id";
    // The user was set with the flag true, yet it reads false here: being new does not outlast the
    // run.
    EXPECT_FALSE(m->isNew);
    EXPECT_EQ(m->deviceUUID, "UUID-OF-THIS-RUN") << "device fields are this run's";
    EXPECT_EQ(m->systemVersion, "8.1");
    EXPECT_EQ(m->deviceToken(), "token-of-last-run") << "no newer push token yet";
    EXPECT_TRUE(sessionCookies());
}

// A record that cannot be parsed counts as no session at all. The file is moved aside under a name
// not yet taken, which both preserves it and keeps the next load from reporting the same damage
// again.
TEST(LoginRecord, ADamagedRecordReadsAsSignedOutAndIsReportedOnce) {
    auto m = manager();
    const std::string path = m->loginInfoFileName();
    // Cut off inside the nickname. The uin element is complete, but it must not be used: a
    // half-read record would give a session without its user.
    yv::Files::writeAtomically(path, "<YVLoginInfoObject><uin>10001</uin><user id=\"10001\"><nickname>小悠");
    // A ticket is waiting in the keychain, so the check that the manager has none shows that the
    // keychain alone does not bring a session back.
    yv::Keychain::setPassword(YVLoginManager::kKeychainService, YVLoginManager::kTicketAccount, "old-ticket");
    NSUserDefaults::standardUserDefaults().setInteger(3, YVLoginManager::kLoginTypeKey);
    m->loginCheck();
    EXPECT_FALSE(m->userObject);
    EXPECT_FALSE(m->uin);
    EXPECT_FALSE(m->ticket);
    EXPECT_FALSE(sessionCookies());
    EXPECT_EQ(m->damagedRecordReports(), 1);
    EXPECT_TRUE(yv::Files::read(path + ".damaged").has_value()) << "kept aside";
    EXPECT_FALSE(yv::Files::read(path).has_value());

    // The record is gone from its path by now, so this load finds no file. The counter stays at 1
    // and the ticket in the keychain is still ignored.
    m->loadLoginInfo();
    EXPECT_EQ(m->damagedRecordReports(), 1) << "reported once";
    EXPECT_FALSE(m->ticket);

    // A second damaged record gets a copy of its own: the first one is still there as it was.
    const std::string second = "<YVLoginInfoObject><uin>10002</uin><user id=\"10002\"><nickname>老王";
    yv::Files::writeAtomically(path, second);
    m->loadLoginInfo();
    EXPECT_EQ(m->damagedRecordReports(), 2);
    auto kept = [](const std::string& p) { return yv::Files::read(p).value_or("(none)"); };
    EXPECT_EQ(kept(path + ".damaged"), "<YVLoginInfoObject><uin>10001</uin><user id=\"10001\"><nickname>小悠");
    // The suffix counts on when the name is taken: the first copy is ".damaged", the second
    // ".damaged-2".
    EXPECT_EQ(kept(path + ".damaged-2"), second);
    EXPECT_FALSE(yv::Files::read(path).has_value());
}

// Loading such a record does three things in one call: the ticket reaches the manager, it is put
// into the keychain, and the file is rewritten without it. No separate save is needed.
TEST(LoginRecord, ARecordWithItsTicketInTheFileMovesItToTheKeychain) {
    auto m = manager();
    yv::Files::writeAtomically(m->loginInfoFileName(),
                               "<YVLoginInfoObject><uin>10002</uin><token>clear-ticket</token>"
                               "<user id=\"10002\"><nickname>老王爱钓鱼</nickname></user></YVLoginInfoObject>");
    m->loadLoginInfo();
    EXPECT_EQ(m->ticket, "clear-ticket");
    EXPECT_EQ(m->uin, "10002");
    EXPECT_EQ(keychainTicket(), "clear-ticket");
    EXPECT_EQ(recordText().find("clear-ticket"), std::string::npos) << recordText();
}

// The ticket decides whether there is anything to save. With a ticket but no user the record keeps
// the pair and omits the user element; without a ticket the file becomes empty, even though the
// uin is still set.
TEST(LoginRecord, EmptyFormsAndASessionWithoutUser) {
    auto m = manager();
    // A ticket without a user: no user element; loading gives the pair and no user.
    m->uin = "10001";
    m->ticket = "t1";
    m->saveLoginInfo();
    EXPECT_EQ(recordText().find("<user"), std::string::npos) << recordText();
    restart();
    m->loadLoginInfo();
    EXPECT_EQ(m->uin, "10001");
    EXPECT_EQ(m->ticket, "t1");
    EXPECT_FALSE(m->userObject);

    // No ticket: zero bytes, and no ticket in the keychain either.
    m->ticket.reset();
    m->saveLoginInfo();
    EXPECT_EQ(recordText(), "");
    EXPECT_FALSE(keychainTicket());
    // Leftovers in memory, so that the load has something to drop. An empty record has to clear
    // the user the manager holds and not merely skip the reading.
    m->uin = "stale";
    m->userObject = user("1");
    m->loadLoginInfo();
    EXPECT_FALSE(m->userObject);
    EXPECT_FALSE(m->ticket);
}

// ---- changes of user ----------------------------------------------------------------------------

TEST(SetLoginUser, TransitionsBindPushClearTheCacheAndUnbindBeforeTheCookiesGo) {
    PushRequests push;
    auto m = manager();
    CacheProbe cache;
    m->loginType = YVLoginManager::kLoginTypeQQ;

    struct Step {
        const char* name;
        // Empty means the session stays as it is, which matters for the removal: the unbind in
        // that step still has to carry the cookies of 10002.
        std::optional<std::string> session;  // the session the exchange gave before the step
        std::optional<std::string> userId;
        bool isNewFlag;
        std::vector<std::string> pushes;  // as the service receives them: action and session user
        bool cacheCleared, signedIn, cookiesAfter;
    } steps[] = {
        {"none -> U", "10001", "10001", true, {"bind 10001"}, true, true, true},
        {"U -> U refreshed", std::nullopt, "10001", false, {}, false, true, true},
        {"U -> U'", "10002", "10002", false, {"bind 10002"}, true, true, true},
        {"U' -> none", std::nullopt, std::nullopt, true, {"unbind 10002"}, true, false, false},
        {"none -> none", std::nullopt, std::nullopt, false, {}, false, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        push.clear();
        cache.put();
        // The new session's cookies must be in place before the user is set, since the bind that
        // follows is attributed to the user in the cookies: "10002" here gives "bind 10002".
        if (s.session) {
            m->uin = s.session;
            m->ticket = "t-" + *s.session;
            YVCookieManager::share()->buildCookie();
        }
        m->setLoginUserAndIsNewUser(s.userId ? user(*s.userId) : nullptr, s.isNewFlag);
        EXPECT_EQ(push.received(s.pushes.size()), s.pushes);
        // The cache is cleared when the user changes to another one, appears or goes. A refresh of
        // the same user and a removal with nobody signed in leave the stored answer alone.
        EXPECT_EQ(cache.cached(), !s.cacheCleared);
        EXPECT_EQ(m->userObject != nullptr, s.signedIn);
        EXPECT_EQ(m->isOnLogin, s.signedIn);
        if (s.userId) {
            EXPECT_EQ(m->userObject->dataID, s.userId);
        }
        EXPECT_EQ(sessionCookies(), s.cookiesAfter);
        // 2 is the QQ type set before the loop. It stays stored even after the user is removed;
        // only `loginOut()` is shown to change it to 4.
        EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(YVLoginManager::kLoginTypeKey), 2);
        if (s.signedIn) {
            EXPECT_NE(recordText().find("<user id=\"" + *s.userId + "\">"), std::string::npos) << recordText();
        }
    }
    // The last step passed false with no user before or after, yet the flag is still the true
    // given with the removal of 10002. That step changes nothing.
    EXPECT_TRUE(m->isNew) << "the flag of the removal";
}

TEST(SetLoginUser, ANewUserKeepsItsFlagAndARefreshKeepsIt) {
    auto m = manager();
    m->ticket = "t";
    m->setLoginUserAndIsNewUser(user("10001"), true);
    EXPECT_TRUE(m->isNew);
    m->updateUserData(user("10001", "新昵称"));
    EXPECT_TRUE(m->isNew) << "a refresh does not change it";
    EXPECT_EQ(m->userObject->nickname, "新昵称");
}

// ---- signing out -----------------------------------------------------------------------------------

TEST(LoginOut, SignsOutOfEachAccountSystemAndClearsEverything) {
    struct Case {
        // Type 1 calls the WeChat hook, 2 clears the account at the QQ client and 3 calls the
        // kazel hook. For 4 and 0 there is no account system to leave, but everything else is
        // cleared all the same.
        int64_t type;
        int weixinLogOuts, kazelLogouts;
        bool qqAccountCleared;
    } cases[] = {{1, 1, 0, false}, {2, 0, 0, true}, {3, 0, 1, false}, {4, 0, 0, false}, {0, 0, 0, false}};
    PushRequests push;
    for (const auto& c : cases) {
        SCOPED_TRACE("login type " + std::to_string(c.type));
        restart();
        yv::QQLoginClient::resetForTesting();
        std::filesystem::remove_all(yv::Sandbox::library() + "/QQLoginClient");
        // The QQ client holds an account in every case, whatever the login type. Only so can the
        // check on the stored password show that types other than 2 leave it there.
        signInWithQQClient("100001");
        int weixinLogOuts = 0, kazelLogouts = 0;
        // Both hooks refer to counters that live for one turn of the loop, so they are set afresh
        // each time and must not be called after the turn ends.
        YVLoginHooks::shared().weixinLogOut = [&] { ++weixinLogOuts; };
        YVLoginHooks::shared().kazelLogout = [&] { ++kazelLogouts; };
        auto m = manager();
        m->loginType = c.type;
        m->uin = "10001";
        m->ticket = "t-10001";
        m->openID = "oYvDemoUnion10001";
        m->encodedUid = "yv70010";
        m->msgCount = "3";
        YVCookieManager::share()->buildCookie();
        m->setLoginUserAndIsNewUser(user("10001"), false);
        // Both styles are filled because each has a defaults key of its own, and signing out has
        // to remove the two of them.
        m->cacheLatestDateStyle(NSDateNow(), 0);
        m->cacheLatestDateStyle(NSDateNow(), 1);
        ASSERT_TRUE(YVSearchHistory::write({"旧"}));
        // Recorder and push log start from here, so the bind and the notifications of the sign-in
        // above are not counted with those of the sign-out.
        auto recorder = Recorder::start();
        push.clear();

        m->loginOut();
        EXPECT_EQ(weixinLogOuts, c.weixinLogOuts);
        EXPECT_EQ(kazelLogouts, c.kazelLogouts);
        EXPECT_EQ(!m->qqClient()->hasStoredPassword("100001"), c.qqAccountCleared);
        EXPECT_EQ(Recorder::actions().back(), "logoutSuccess|UserAccount:100001");
        EXPECT_FALSE(sessionCookies());
        EXPECT_EQ(push.received(1), std::vector<std::string>{"unbind 10001"}) << "the unbind went with the session";
        // After signing out, the manager and the defaults both hold 4. At the next start that
        // stored 4 restores as 0, as the first test shows.
        EXPECT_EQ(m->loginType, 4);
        EXPECT_FALSE(m->uin || m->ticket || m->openID || m->encodedUid || m->msgCount || m->userObject);
        EXPECT_EQ(recordText(), "");
        EXPECT_FALSE(keychainTicket());
        EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(YVLoginManager::kLoginTypeKey), 4);
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("latestDate"));
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("nearylyDate"));
        // Emptied in the search history's own format, which it reads back without setting it aside.
        EXPECT_EQ(yv::Files::read(YVSearchHistory::path()), YVSearchHistory::propertyList({}));
        EXPECT_TRUE(YVSearchHistory::read().empty());
        EXPECT_FALSE(yv::Files::read(YVSearchHistory::path() + ".damaged"));
        ASSERT_EQ(recorder->loginNames(), std::vector<std::string>{"logout"});
        // The value is the string "true", not a JSON boolean; a receiver has to compare it as
        // text.
        EXPECT_EQ(recorder->infos.back(), (nlohmann::json{{"bClickLogOut", "true"}}));
    }
}

// With no session there is nothing to unbind and no cookie to delete, but listeners still get
// their "logout" and the action is still recorded. The missing account name is written as
// "(null)".
TEST(LoginOut, WhileNobodyIsSignedInStillPostsLogout) {
    PushRequests push;
    auto m = manager();
    auto recorder = Recorder::start();
    NSHTTPCookie other;
    other.name = "other";
    other.value = "1";
    other.domain = "127.0.0.1";
    other.path = "/";
    // A cookie that does not belong to the session. It has to be the single one left afterwards,
    // which shows that the storage is not simply emptied.
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(other);
    m->loginOut();
    EXPECT_TRUE(push.received().empty());
    EXPECT_EQ(NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies().size(), 1u) << "no cookie deleted";
    EXPECT_EQ(recorder->loginNames(), std::vector<std::string>{"logout"});
    EXPECT_EQ(Recorder::actions(), std::vector<std::string>{"logoutSuccess|UserAccount:(null)"});
}

// ---- message times -----------------------------------------------------------------------------------

TEST(MessageTimes, StoredPerStyleAndTenThousandDaysAgoOtherwise) {
    auto m = manager();
    const NSDate when = *YVDateFormatter::dateFromStr("2016-05-04 12:30:00");
    // 24 * 10000 is 240000 hours. The exact comparisons below hold only while the clock stands
    // still between this line and the calls.
    const NSDate fallback = NSDateNow() - std::chrono::hours(24 * 10000);
    m->cacheLatestDateStyle(when, 0);
    // One hour later than style 0, so a mix-up of the two styles would show in the values read
    // back.
    m->cacheLatestDateStyle(when + std::chrono::hours(1), 1);
    m->cacheLatestDateStyle(when, 2);  // stores nothing
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().stringForKey("latestDate"), "2016-05-04 12:30:00");
    EXPECT_EQ(m->getLatestTime(0), when);
    EXPECT_EQ(m->getLatestTime(1), when + std::chrono::hours(1));
    EXPECT_EQ(m->getLatestTime(2), fallback);
    // Text that does not parse as a date is treated like a missing one: the answer is the
    // fallback, not an error.
    NSUserDefaults::standardUserDefaults().setString("not a date", "latestDate");
    EXPECT_EQ(m->getLatestTime(0), fallback);
}
