// What travels with every request: the user agent and its checksum, Accept-Language and the
// session cookies; and the network test and the offline size.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/YVUserAgentManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/Reachability.h"
#include "tests/Yovenaiphone/data/DataLayerTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

using namespace datatest;

namespace {
// Plain 32-bit FNV-1a, which the checksum equals for ASCII texts.
std::string fnv1aHex(const std::string& s) {
    // The product is meant to overflow: FNV-1a works modulo 2 to the 32nd, which unsigned
    // arithmetic gives. Going through unsigned char keeps a byte of 0x80 or more from being
    // sign-extended.
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    // Eight hexadecimal digits and the terminating zero are the most that 32 bits can need.
    char buf[9];
    // %X pads nothing, so a value such as 0x00ABCDEF becomes ABCDEF; the agent's checksum is
    // written the same way.
    snprintf(buf, sizeof buf, "%X", h);
    return buf;
}

// The members stand in the order of the groups in the pattern below, which the brace
// initialisation in parseAgent relies on.
struct Agent {
    std::string name, version, model, systemName, systemVersion, locale, deviceId, checksum;
};
std::optional<Agent> parseAgent(const std::string& agent) {
    // The system's name may contain spaces, so its group is greedy and the version group admits
    // none: "iPhone OS 8.1" splits at its last space into "iPhone OS" and "8.1". The identifier
    // group takes anything without a semicolon, so "(null)" matches too.
    static const std::regex shape(R"(^([^/]+)/([^ ]+) \(([^;]+); (.+) ([^ ;]+); ([^;]+); ([^;]+); cs:([0-9A-F]+)\)$)");
    std::smatch m;
    if (!std::regex_match(agent, m, shape)) return std::nullopt;
    return Agent{m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
}
}  // namespace

class RequestHeaders : public DataLayerTest {
protected:
    // The identifier is created before the test body runs, so that agents built in the tests have
    // one to carry and expected texts can be put together from it.
    void SetUp() override {
        DataLayerTest::SetUp();
        deviceId = *YVStatisticsManager::defaultManager()->ensureDeviceIdentifier();
    }
    std::string deviceId;
};

TEST_F(RequestHeaders, UserAgentHasItsShapeAndAChecksumOverTheItemsAndTheSalt) {
    auto agent = YVUserAgentManager::customUserAgentString();
    ASSERT_TRUE(agent);
    auto a = parseAgent(*agent);
    ASSERT_TRUE(a) << *agent;
    EXPECT_EQ(a->name, "YovenaApp");
    EXPECT_EQ(a->version, "3.6.0");
    EXPECT_EQ(a->model, "iPhone");
    EXPECT_EQ(a->systemName, "iPhone OS");
    EXPECT_EQ(a->systemVersion, "8.1");
    EXPECT_EQ(a->locale, "zh_CN");
    EXPECT_EQ(a->deviceId, deviceId);
    EXPECT_EQ(a->deviceId.size(), 36u);
    ASSERT_EQ(yv::AppConfig::shared().checksumSalt.size(), 32u);
    // The checksum covers the items in the order of the agent, joined by single spaces, with the
    // salt last. The app's name is not part of it, and neither is the punctuation of the agent.
    const std::string check =
        "3.6.0 iPhone iPhone OS 8.1 zh_CN " + deviceId + " " + yv::AppConfig::shared().checksumSalt;
    EXPECT_EQ(a->checksum, fnv1aHex(check));
    EXPECT_NE(a->checksum.front(), '0');
    // The parser above only takes the agent apart; comparing the whole text also pins down the
    // separators and brackets.
    EXPECT_EQ(*agent, "YovenaApp/3.6.0 (iPhone; iPhone OS 8.1; zh_CN; " + deviceId + "; cs:" + fnv1aHex(check) + ")");
}

TEST_F(RequestHeaders, EveryItemOfTheAgentEntersTheChecksum) {
    struct Case {
        const char* name;
        std::function<void()> change;
        // The version expected in the agent: the short version when there is one, as in "2.3"
        // beside build "45", and the build when the short version is empty.
        std::string version;
    };
    const std::vector<Case> cases = {
        {"short version and build",
         [] { yv::BundleInfo::main().shortVersion = "2.3", yv::BundleInfo::main().buildVersion = "45"; }, "2.3"},
        {"build only", [] { yv::BundleInfo::main().shortVersion = "", yv::BundleInfo::main().buildVersion = "45"; },
         "45"},
        {"model", [] { yv::DeviceProfile::current().model = "iPad"; }, "3.6.0"},
        {"system", [] { yv::DeviceProfile::current().systemVersion = "7.0.4"; }, "3.6.0"},
        {"language", [] { yv::DeviceProfile::current().locale = "en_US"; }, "3.6.0"},
        {"salt", [] { yv::AppConfig::shared().checksumSalt = "0123456789abcdef0123456789abcdef"; }, "3.6.0"},
    };
    // Built with the default values, this is what every changed agent is compared with.
    const std::string original = *YVUserAgentManager::customUserAgentString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bundle, the device and the configuration are global, so all three are put back
        // before each row; otherwise a change would pile up on those of the rows before it.
        yv::BundleInfo::resetToDefaults();
        yv::DeviceProfile::resetToDefaults();
        yv::AppConfig::reload();
        c.change();
        auto agent = *YVUserAgentManager::customUserAgentString();
        auto a = parseAgent(agent);
        ASSERT_TRUE(a) << agent;
        EXPECT_EQ(a->version, c.version);
        const auto& d = yv::DeviceProfile::current();
        // The expected checksum is worked out from the values in force now, which shows that it is
        // right; the comparison with the original below shows that the changed item takes part in
        // it.
        EXPECT_EQ(a->checksum, fnv1aHex(c.version + " " + d.model + " " + d.systemName + " " + d.systemVersion + " " +
                                        d.locale + " " + deviceId + " " + yv::AppConfig::shared().checksumSalt));
        EXPECT_NE(a->checksum, parseAgent(original)->checksum);
    }
}

// The identifier is kept after the first read; a write through the statistics manager is seen at
// the next agent, a write by anyone else within the re-check time, another sandbox at once.
TEST_F(RequestHeaders, TheAgentKeepsTheDeviceIdentifierAndSeesItChange) {
    auto agentId = [] { return parseAgent(*YVUserAgentManager::customUserAgentString())->deviceId; };
    auto stats = YVStatisticsManager::defaultManager();
    EXPECT_EQ(agentId(), deviceId);
    EXPECT_EQ(YVUserAgentManager::deviceIdentifier(), deviceId);

    const std::string outside = "0A0A0A0A-0B0B-4C0C-8D0D-0E0E0E0E0E0E";
    // Writes to the keychain directly, past the statistics manager, so nothing tells the agent
    // that its kept identifier is out of date.
    ASSERT_TRUE(yv::Keychain::setPassword(YVStatisticsManager::kKeychainService, YVStatisticsManager::kKeychainAccount,
                                          outside));
    EXPECT_EQ(agentId(), deviceId);  // kept
    // Only the passing of the re-check time makes the agent look at the keychain again.
    yv::RunLoop::main().fastForwardBy(YVUserAgentManager::kDeviceIdentifierRecheck);
    EXPECT_EQ(agentId(), outside);
    EXPECT_EQ(YVUserAgentManager::deviceIdentifier(), outside);

    const std::string mine = "1A1A1A1A-1B1B-4C1C-8D1D-1E1E1E1E1E1E";
    stats->saveUUIDtoKeyChain(mine);
    // No time has to pass here, because the write went through the statistics manager; the same
    // holds for the deletion below.
    EXPECT_EQ(agentId(), mine);
    stats->deleteUUID();
    // A missing identifier appears as the text "(null)", so the agent keeps its shape and can
    // still be parsed.
    EXPECT_EQ(agentId(), "(null)");

    stats->saveUUIDtoKeyChain(mine);
    const std::string firstHome = yv::Sandbox::home();
    yv::Sandbox::setHome(yv::Sandbox::makeTemporaryFolder("yv-agent"));
    EXPECT_EQ(agentId(), "(null)");  // nothing stored in the new sandbox
    yv::Sandbox::setHome(firstHome);
    // Back in the first sandbox its identifier is found again at once, so a value kept for one
    // sandbox is not carried over to another.
    EXPECT_EQ(agentId(), mine);
}

TEST_F(RequestHeaders, AgentWithoutAStoredDeviceIdentifier) {
    YVStatisticsManager::defaultManager()->deleteUUID();
    auto a = parseAgent(*YVUserAgentManager::customUserAgentString());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->deviceId, "(null)");
}

TEST_F(RequestHeaders, RequestsCarryTheAgentAndTheLocaleOfTheMomentTheyAreMade) {
    server.setDefaultReply(testenv::TestServer::Reply::text(statusXML(0, "ok")));
    auto delegate = std::make_shared<RecordingProviderDelegate>();
    auto submitterDelegate = std::make_shared<RecordingSubmitterDelegate>();
    for (const std::string locale : {"zh_CN", "en_US"}) {
        SCOPED_TRACE(locale);
        // The locale is changed while the process runs, and both the agent and Accept-Language
        // have to follow it with the next request.
        yv::DeviceProfile::current().locale = locale;
        server.clearRequests();
        auto get = std::make_shared<YVDataProvider>("a", TMParams{}, &YVStatusContainerObject::classInfo());
        // The path contains the locale because startRetrieve serves a stored answer without a
        // request. With one path for both rounds, the second would send two requests and the wait
        // for three would fail.
        auto cached = std::make_shared<YVDataProvider>("b" + locale, TMParams{}, &YVStatusContainerObject::classInfo());
        auto post = TMFormDataSubmiter::createWithURIAndParams("c", {{"x", "1"}});
        get->setDelegate(delegate);
        cached->setDelegate(delegate);
        post->setDelegate(submitterDelegate);
        get->startRefresh();
        cached->startRetrieve(true);
        post->startRefresh();
        // The three requests are a plain GET, a cached GET and a form POST, and may arrive in any
        // order, so the checks below are the same for each.
        ASSERT_TRUE(server.waitForRequests(3));
        const std::string agent = *YVUserAgentManager::customUserAgentString();
        EXPECT_EQ(parseAgent(agent)->locale, locale);
        for (const auto& r : server.requests()) {
            SCOPED_TRACE(r.path);
            EXPECT_EQ(r.header("User-Agent"), agent);
            EXPECT_EQ(r.header("Accept-Language"), locale);
            // Header names are compared without regard to case, so a second entry in another
            // spelling would be counted as well.
            EXPECT_EQ(std::count_if(r.headers.begin(), r.headers.end(),
                                    [](const auto& f) { return strcasecmp(f.first.c_str(), "Accept-Language") == 0; }),
                      1);  // the locale replaces the client's list
        }
        // All three finish before the next round changes the locale and clears the recorded
        // requests.
        ASSERT_TRUE(
            testenv::settle(0, [&] { return !get->isLoading() && !cached->isLoading() && !post->isLoading(); }));
    }
}

TEST_F(RequestHeaders, WithoutAnAgentSourceTheClientsDefaultAgentIsSent) {
    // The source is a static setting shared by all managers, so the test has to set up the request
    // layer again at its end.
    TMHTTPRequestOperationManager::setUserAgentSource(nullptr);
    server.on("/x", testenv::TestServer::Reply::text("x"));
    auto m = TMHTTPRequestOperationManager::manager();
    m->setupManager();
    // The callbacks share ownership of the flag, so one that runs after the test has given up
    // waiting still writes to live memory.
    auto done = std::make_shared<bool>(false);
    m->GET(
        server.url("/x"), {}, [done](auto&, auto&) { *done = true; }, [done](auto&, auto&) { *done = true; });
    ASSERT_TRUE(testenv::settle(0, [&] { return *done; }));
    EXPECT_EQ(server.lastRequest().header("User-Agent"),
              yv::BundleInfo::main().executableName + "/" + yv::BundleInfo::main().buildVersion);
    YVSetupRequestLayer();
}

// ---- session cookies ----

class SessionCookies : public DataLayerTest {
protected:
    // The names come in the order the storage lists them, and the tests compare that order too:
    // y_uid before y_key.
    static std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies()) names.push_back(c.name);
        return names;
    }
    // Only the login manager changes here; the cookies stay as they were until buildCookie is
    // called.
    static void signIn(std::optional<std::string> uin, std::optional<std::string> ticket) {
        auto login = YVLoginManager::sharedLoginManager();
        login->uin = std::move(uin);
        login->ticket = std::move(ticket);
    }
};

TEST_F(SessionCookies, BuildCookieLeavesExactlyTheTwoSessionCookies) {
    auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    NSHTTPCookie other;
    other.name = "PHPSESSID";
    other.value = "1";
    other.domain = ".other.example";
    storage->setCookie(other);
    // This one has the name of a session cookie but another domain and path. Cookies are told
    // apart by all three, so setting a new y_uid would not replace it; buildCookie has to remove
    // it.
    NSHTTPCookie stale = other;
    stale.name = "y_uid";
    stale.value = "old";
    stale.domain = ".127.0.0.1";
    stale.path = "/front/";
    storage->setCookie(stale);

    signIn("10086", "T1CKET");
    auto manager = YVCookieManager::share();
    manager->buildCookie();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"y_uid", "y_key"}));
    // 31536000 seconds are 365 days. The dates are compared exactly, so the clock must not move
    // between buildCookie and this line.
    const NSDate expires = NSDateNow() + std::chrono::seconds(31536000);
    for (const auto& c : storage->cookies()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.name == "y_uid" ? "10086" : "T1CKET");
        EXPECT_EQ(c.domain, yv::AppConfig::shared().cookieDomain);
        EXPECT_EQ(c.path, "/");
        EXPECT_EQ(c.expiresDate, expires);
    }
    ASSERT_TRUE(manager->uinCookie);
    ASSERT_TRUE(manager->skeyCookie);
    EXPECT_EQ(manager->uinCookie->value, "10086");
    EXPECT_EQ(manager->skeyCookie->value, "T1CKET");
}

TEST_F(SessionCookies, CookieAvailibleTrueFalseTrue) {
    auto manager = YVCookieManager::share();
    signIn("10086", "T1CKET");
    manager->buildCookie();
    EXPECT_TRUE(manager->cookieAvailible());
    manager->deleteCookie();
    EXPECT_FALSE(manager->cookieAvailible());
    EXPECT_TRUE(storedNames().empty());
    manager->buildCookie();
    EXPECT_TRUE(manager->cookieAvailible());

    // A third matching cookie (another path) makes it false; so does a missing ticket.
    NSHTTPCookie extra = *manager->uinCookie;
    extra.path = "/front/";
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(extra);
    EXPECT_FALSE(manager->cookieAvailible());
    // Building again clears the extra cookie and the earlier y_key too, so a sign-in without a
    // ticket leaves y_uid alone.
    signIn("10086", std::nullopt);
    manager->buildCookie();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"y_uid"}));
    EXPECT_FALSE(manager->cookieAvailible());
}

TEST_F(SessionCookies, TheSessionGoesToTheServiceOnly) {
    signIn("10086", "T1CKET");
    YVCookieManager::share()->buildCookie();
    server.setDefaultReply(testenv::TestServer::Reply::text(statusXML(0, "ok")));

    auto delegate = std::make_shared<RecordingProviderDelegate>();
    auto p = std::make_shared<YVDataProvider>("user", TMParams{}, &YVStatusContainerObject::classInfo());
    p->setDelegate(delegate);
    p->startRefresh();
    auto submitterDelegate = std::make_shared<RecordingSubmitterDelegate>();
    auto s = TMFormDataSubmiter::createWithURIAndParams("answer", {{"qid", "1"}});
    s->setDelegate(submitterDelegate);
    s->startRefresh();
    ASSERT_TRUE(server.waitForRequests(2));
    for (const auto& r : server.requests()) {
        SCOPED_TRACE(r.path);
        // The comparison takes in the whole list, so any further cookie would fail it as well.
        EXPECT_EQ(r.cookies, (testenv::TestServer::Fields{{"y_uid", "10086"}, {"y_key", "T1CKET"}}));
    }

    // The same server under another host name is another site: no session cookies.
    server.clearRequests();
    // Cookies go by host name, not by the machine reached: localhost leads to the same server but
    // does not match the domain the session cookies were built for.
    yv::AppConfig::shared().apiServer = "http://localhost:" + std::to_string(server.port());
    auto elsewhere = std::make_shared<YVDataProvider>("user", TMParams{}, &YVStatusContainerObject::classInfo());
    elsewhere->setDelegate(delegate);
    elsewhere->startRefresh();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(server.lastRequest().cookies.empty());
    // The header is left out altogether, not sent empty.
    EXPECT_FALSE(server.lastRequest().header("Cookie"));
    // The two earlier requests were only waited for until they reached the server, so their
    // answers are awaited here along with the last one.
    ASSERT_TRUE(testenv::settle(0, [&] { return !p->isLoading() && !s->isLoading() && !elsewhere->isLoading(); }));
}

// What a restart keeps: the files and the keychain, not the storage's memory.
void restartCookieStorage() {
    // The reset has to come first: restoreCookie puts the session into the shared storage, and a
    // reset after it would throw that away again.
    NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    YVCookieManager::share()->restoreCookie();
}

// The file as the storage has it now (it writes stored cookies a moment later).
std::string cookieFileText() {
    // Without the flush the file could still lack the latest cookies, and a check that something
    // is absent would pass too early.
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->flush();
    return yv::Files::read(NSHTTPCookieStorage::defaultFilePath()).value_or("(no file)");
}

// Empty when no session is kept. The tests look for the ticket inside the text, so they do not
// depend on how it is laid out.
std::optional<std::string> keptSession() {
    return yv::Keychain::password(YVCookieManager::kKeychainService, YVCookieManager::kKeychainAccount);
}

TEST_F(SessionCookies, TheTicketLivesInTheKeychainAndTheSessionSurvivesARestart) {
    auto storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    NSHTTPCookie theme;
    theme.name = "theme";
    theme.value = "night";
    // The cookie shares the domain of the session's cookies, so staying in the file cannot be a
    // matter of the domain.
    theme.domain = yv::AppConfig::shared().cookieDomain;
    theme.expiresDate = NSDateNow() + std::chrono::hours(24);
    signIn("10086", "T1CKET");
    auto manager = YVCookieManager::share();
    manager->buildCookie();
    storage->setCookie(theme);  // the file is written after the session's cookies
    EXPECT_EQ(cookieFileText().find("T1CKET"), std::string::npos) << cookieFileText();
    EXPECT_EQ(cookieFileText().find("y_key"), std::string::npos) << cookieFileText();
    EXPECT_NE(cookieFileText().find("night"), std::string::npos) << "other cookies stay in the file";
    ASSERT_TRUE(keptSession());
    EXPECT_NE(keptSession()->find("T1CKET"), std::string::npos);

    // A new process: the storage reads its file, the session comes back from the keychain with
    // the expiry it was built with, and travels with the next request.
    signIn(std::nullopt, std::nullopt);
    restartCookieStorage();
    EXPECT_TRUE(manager->cookieAvailible());
    const NSDate expires = NSDateNow() + std::chrono::seconds(31536000);
    for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies()) {
        SCOPED_TRACE(c.name);
        // The restored session has the date of its sign-in, not one counted anew, and the
        // unrelated cookie keeps its own day.
        EXPECT_EQ(c.expiresDate, c.name == "theme" ? *theme.expiresDate : expires);
    }
    EXPECT_EQ(manager->skeyCookie->value, "T1CKET");
    server.setDefaultReply(testenv::TestServer::Reply::text(statusXML(0, "ok")));
    auto delegate = std::make_shared<RecordingProviderDelegate>();
    auto p = std::make_shared<YVDataProvider>("user", TMParams{}, &YVStatusContainerObject::classInfo());
    p->setDelegate(delegate);
    p->startRefresh();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.lastRequest().cookie("y_key"), "T1CKET");
    EXPECT_EQ(server.lastRequest().cookie("y_uid"), "10086");
    ASSERT_TRUE(testenv::settle(0, [&] { return !p->isLoading(); }));
    EXPECT_EQ(cookieFileText().find("T1CKET"), std::string::npos) << "a restored session stays out of the file";

    // Signing out ends it in the keychain as well: the next start has no session.
    manager->deleteCookie();
    EXPECT_FALSE(keptSession());
    // After signing out, a restart must find the session neither in the file nor in the keychain.
    restartCookieStorage();
    EXPECT_FALSE(manager->cookieAvailible());
}

TEST_F(SessionCookies, AnOlderCookieFileGivesItsSessionToTheKeychain) {
    // What an older version wrote: the session cookies in the file, beside another.
    const NSDate expires = NSDateNow() + std::chrono::hours(24 * 300);
    const std::string domain = yv::AppConfig::shared().cookieDomain;
    // The file is a JSON array with one record per cookie. The expiry is given in seconds, and the
    // order counts up from 1, as it is the size before the record is added, plus one.
    nlohmann::json file = nlohmann::json::array();
    for (auto [name, value] :
         {std::pair<const char*, const char*>{"y_uid", "10086"}, {"y_key", "T1CKET"}, {"theme", "night"}})
        file.push_back({{"name", name},
                        {"value", value},
                        {"domain", domain},
                        {"path", "/"},
                        {"expires", NSDateSeconds(expires)},
                        {"order", file.size() + 1}});
    // The file is written behind the back of the current storage; the restart below is what makes
    // a storage read it. The mode 0600 leaves it readable by its owner alone.
    ASSERT_TRUE(yv::Files::writeAtomically(NSHTTPCookieStorage::defaultFilePath(), file.dump(), 0600));

    restartCookieStorage();
    // Handing the session over also takes it out of the file, while the unrelated cookie stays.
    EXPECT_EQ(cookieFileText().find("T1CKET"), std::string::npos) << cookieFileText();
    EXPECT_EQ(cookieFileText().find("y_uid"), std::string::npos) << cookieFileText();
    EXPECT_NE(cookieFileText().find("night"), std::string::npos) << cookieFileText();
    EXPECT_TRUE(YVCookieManager::share()->cookieAvailible());
    ASSERT_TRUE(keptSession());
    EXPECT_NE(keptSession()->find("T1CKET"), std::string::npos);

    // And it is still there at the start after.
    restartCookieStorage();
    EXPECT_TRUE(YVCookieManager::share()->cookieAvailible());
    for (const auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expiresDate, expires) << "the expiry the older version gave";
    }
}

TEST_F(SessionCookies, AKeptSessionThatExpiredOrIsDamagedIsNotRestored) {
    signIn("10086", "T1CKET");
    YVCookieManager::share()->buildCookie();
    // The session is valid for 31536000 seconds, so one second more puts it just past its end.
    testenv::clock()->advance(31536000 + 1);  // a year and a second later
    restartCookieStorage();
    EXPECT_FALSE(YVCookieManager::share()->cookieAvailible());
    EXPECT_FALSE(keptSession()) << "an expired session is not kept";

    // The texts go wrong in different ways: JSON that breaks off, an array whose items are a
    // number and a record with a number for a name, a record without its array, and a lone y_key
    // without its y_uid, path or expiry.
    for (const char* damaged : {"", "{", "[1, {\"name\": 3}]", "{\"name\": \"y_key\"}",
                                "[{\"name\": \"y_key\", \"value\": \"T\", \"domain\": \"x\"}]"}) {
        SCOPED_TRACE(damaged);
        yv::Keychain::setPassword(YVCookieManager::kKeychainService, YVCookieManager::kKeychainAccount, damaged);
        restartCookieStorage();
        EXPECT_TRUE(NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
        // A text that cannot be used is also removed, so the next start does not meet it again.
        EXPECT_FALSE(keptSession());
    }
}

// ---- network test and offline size ----

TEST(YVNetWorkStatus, ReadsTheProbeHostsStatus) {
    struct Case {
        NetworkStatus status;
        // When a connection still has to be made, the host does not count as available, although
        // the kind of network is reported all the same: Wi-Fi with this flag gives available false
        // and wifi true.
        bool connectionRequired;
        bool available, wifi, wwan;
    };
    const Case cases[] = {
        {NetworkStatus::NotReachable, false, false, false, false},
        {NetworkStatus::ReachableViaWiFi, false, true, true, false},
        {NetworkStatus::ReachableViaWWAN, false, true, false, true},
        {NetworkStatus::ReachableViaWiFi, true, false, true, false},
        {NetworkStatus::ReachableViaWWAN, true, false, false, true},
    };
    for (const auto& c : cases) {
        Reachability::setForcedStatus(c.status, c.connectionRequired);
        EXPECT_EQ(YVNetWorkStatus::isConnectionAvailable(), c.available);
        EXPECT_EQ(YVNetWorkStatus::bConnectWithWifi(), c.wifi);
        EXPECT_EQ(YVNetWorkStatus::bConnectWithWWAN(), c.wwan);
    }
    // The forced status is static, so it would carry over into later tests if it were not cleared.
    Reachability::clearForcedStatus();
    EXPECT_TRUE(YVNetWorkStatus::isConnectionAvailable());  // the loopback probe host of the tests
}

TEST(TMHTTPRequestOperationManager, OffLineSizeCountsWholeKilobytesOfTheItemsInCaches) {
    // The stream is a temporary that closes at the end of the statement, so the file has its full
    // size before it is measured.
    auto write = [](const std::string& name, size_t size) {
        std::ofstream(yv::Sandbox::caches() + "/" + name, std::ios::binary) << std::string(size, 'x');
    };
    // The sum below holds only if the folder is empty at the start, which this line makes sure of.
    EXPECT_EQ(TMHTTPRequestOperationManager::currentOffLineSize(), 0.0);
    // A kilobyte is 1000 bytes here and is rounded down for each file: 5000, 2999 and 999 bytes
    // give 5, 2 and 0, so 7 in all. Adding the bytes first would give 8, and kilobytes of 1024
    // bytes would give 6. The total is then divided by 1024.
    write("a.dat", 5000);
    write("b.dat", 2999);  // 2 whole kilobytes
    write("c.dat", 999);   // none
    EXPECT_DOUBLE_EQ(TMHTTPRequestOperationManager::currentOffLineSize(), 7.0 / 1024.0);
}
