// The usage log: its head line, the event lines, its cap, the dates, and the instant reports.
#include <filesystem>

#include "Yovenaiphone/data/YVStatisticsProvider.h"
#include "Yovenaiphone/data/YVUsageLog.h"
#include "Yovenaiphone/data/YVUserAgentManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"

namespace {
using namespace shelltest;

// 2026-12-31 13:05:09.125 in Asia/Shanghai.
constexpr double kLogDay = 1798693509.125;

// Reads the file afresh on each call, so a check made after an event sees what has really reached
// the disk and not what the manager may hold in memory.
std::string logText() { return readFile(documents(YVStatisticsManager::kLogFileName)); }

// Adds nothing to the base fixture, but the tests lean on the state it sets up: a clock standing
// at 2026-01-01 08:00:00.000, system version 8.1 and WiFi. The expected head lines below spell out
// these values, so changing those defaults breaks them.
class StatisticsLog : public ShellTest {};
}  // namespace

// Builds the head line for four mixes of system version, network and push registration, and
// compares the whole text, so the order of the fields and the odd blanks count too: the version
// follows "iPhone OS" without a space and has one before its semicolon.
TEST_F(StatisticsLog, TheHeadLineDescribesTheDevice) {
    struct Case {
        const char* systemVersion;
        NetworkStatus network;
        bool registered;
        const char* networkText;
        const char* remoteText;
    } cases[] = {
        {"8.1", NetworkStatus::ReachableViaWiFi, true, "WiFi", "true"},
        {"8.1", NetworkStatus::ReachableViaWWAN, false, "3G", "false"},
        {"7.1", NetworkStatus::NotReachable, true, "NotReachable", "true"},
        {"7.1", NetworkStatus::ReachableViaWiFi, false, "WiFi", "false"},
    };
    testenv::clock()->set(kLogDay);
    auto stats = YVStatisticsManager::defaultManager();
    // The identifier has to exist before the head line is built. Without this call the uuid field
    // would print as (null), as the next test shows.
    auto id = *stats->ensureDeviceIdentifier();
    YVLoginManager::sharedLoginManager()->iPhoneName = "小悠的 iPhone";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.systemVersion) + " " + c.networkText);
        // Drops the registration made by the case before. The first case registers on 8.1 and the
        // second, also on 8.1, expects "false", which would fail if the state carried over.
        UIApplication::resetForTesting();
        yv::DeviceProfile::current().systemVersion = c.systemVersion;
        Reachability::setForcedStatus(c.network);
        auto app = UIApplication::sharedApplication();
        // The two system versions register in different ways. On 7.1 one call with a type mask is
        // enough for "true", while 8.1 takes settings, a registration and a delivered token.
        if (c.registered && std::string(c.systemVersion) == "7.1")
            app->registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeAlert);
        if (c.registered && std::string(c.systemVersion) == "8.1") {
            app->registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(7));
            app->registerForRemoteNotifications();
            app->deliverDeviceToken(std::vector<uint8_t>(32, 0xab));  // registered once the token came
        }
        // The timestamp is year, month, day, hour, minute, second and three digits of milliseconds
        // run together: 2026-12-31 13:05:09.125 gives 20261231130509125.
        EXPECT_EQ(YVStatisticsManager::getFileHeadString(),
                  std::string("logstart;brand:apple;model:iPhone;device:小悠的 iPhone;product: ;sdkversion:iPhone OS") +
                      c.systemVersion + " ;networktype:" + c.networkText + ";clientversion: ;eid: ;uuid:" + id +
                      ";timestamp:20261231130509125;uin:(null);RemoteNotificationEnable:" + c.remoteText + "\n");
    }
}

// Nothing has set a device name or an identifier here, and building the head line does not make
// one up. Values that are absent print as (null), whereas product, clientversion and eid hold a
// single blank in either test.
TEST_F(StatisticsLog, MissingValuesPrintAsNull) {
    EXPECT_EQ(
        YVStatisticsManager::getFileHeadString(),
        "logstart;brand:apple;model:iPhone;device:(null);product: ;sdkversion:iPhone OS8.1 ;networktype:WiFi;"
        "clientversion: ;eid: ;uuid:(null);timestamp:20260101080000000;uin:(null);RemoteNotificationEnable:false\n");
}

TEST_F(StatisticsLog, EventsAreAppendedAfterTheHeadLine) {
    // Taken before the first event creates the file. It equals the head line in the file only
    // because the test clock stands still between the two calls, so do not advance the clock in
    // this test.
    const std::string head = YVStatisticsManager::getFileHeadString();
    YVStatisticsManager::enterPageExtra("YVNewAnswerViewController", std::nullopt);
    YVStatisticsManager::buttonClickedAtPageExtra("qqNotificationOpen", "QuestionDetailViewController", std::nullopt);
    // An empty user object is enough: isLogin turns to true because the object is there, not
    // because of its fields. Lines already written keep their false.
    YVLoginManager::sharedLoginManager()->userObject = std::make_shared<YVUserObject>();  // signed in from here on
    YVStatisticsManager::buttonClickedAtPageToPageExtra("ask", "YVHomePage", "YVAskViewController", "voice");
    YVStatisticsManager::actionExtra("shareToQQ", "12345");
    // Even an event without a name or extra is written, with (null) in both places, and is not
    // skipped.
    YVStatisticsManager::actionExtra(std::nullopt, std::nullopt);
    EXPECT_EQ(logText(), head +
                             "page;page:YVNewAnswerViewController;isLogin:false;extra:(null)\n"
                             "click;clickButton:qqNotificationOpen;fromA:QuestionDetailViewController;toA:(null);"
                             "isLogin:false;extra:(null)\n"
                             "click;clickButton:ask;fromA:YVHomePage;toA:YVAskViewController;isLogin:true;extra:voice\n"
                             "action;action:shareToQQ;isLogin:true;extra:12345\n"
                             "action;action:(null);isLogin:true;extra:(null)\n");
}

TEST_F(StatisticsLog, TheHeadLineIsWrittenOnlyWhenTheFileIsCreated) {
    YVStatisticsManager::enterPageExtra("A", std::nullopt);
    // Moves the clock to 09:00, so a head line written again at the second event would carry
    // another timestamp than the 08:00 one expected below.
    testenv::clock()->advance(3600);
    YVStatisticsManager::enterPageExtra("B", std::nullopt);
    const std::string text = logText();
    EXPECT_EQ(text.find("logstart;"), 0u);
    // The search starts at offset 1 to step over the head line found at 0, so any hit would be a
    // second one.
    EXPECT_EQ(text.find("logstart;", 1), std::string::npos);
    EXPECT_NE(text.find("timestamp:20260101080000000"), std::string::npos);  // the time it was created
}

TEST_F(StatisticsLog, AFullLogDropsItsOldestLinesAndKeepsItsHeadLine) {
    const std::string head = YVStatisticsManager::getFileHeadString();
    int written = 0;
    // Repeats the format of a page line byte for byte, because the sizes added up below must match
    // what the log appends. It holds only while nobody is signed in.
    auto line = [](int i) { return "page;page:P" + std::to_string(i) + ";isLogin:false;extra:(null)\n"; };
    size_t total = head.size();
    // The total counts the head line and all lines as if none were dropped. Going 1000 bytes past
    // the cap makes sure that at least one trim has taken place, whatever the length of the head
    // line.
    while (total <= YVStatisticsManager::kMaxLogBytes + 1000) {
        YVStatisticsManager::enterPageExtra("P" + std::to_string(written), std::nullopt);
        total += line(written++).size();
    }
    const std::string text = logText();
    // The cap covers the whole file, head line included.
    EXPECT_LE(text.size(), YVStatisticsManager::kMaxLogBytes);
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The counter was raised after the last write, so the newest line has the number written - 1.
    // It must also be the very end of the file.
    EXPECT_EQ(text.substr(text.size() - line(written - 1).size()), line(written - 1));  // the newest
    // The search text holds the semicolon after the number, so "P0;" cannot be mistaken for part
    // of "P10;" or "P100;".
    EXPECT_EQ(text.find(line(0)), std::string::npos);                                   // the oldest went
    // Whole lines only: right after the head line comes the start of an event line.
    EXPECT_EQ(text.substr(head.size(), 10), "page;page:");
}

// Files the log never wrote: one beyond the reading budget is set aside unread, one whose head
// line leaves no room is started anew; either way the next line is kept under a proper head line.
TEST_F(StatisticsLog, ALogItCouldNotHaveWrittenStartsAnew) {
    const std::string path = documents(YVStatisticsManager::kLogFileName);
    const std::string head = YVStatisticsManager::getFileHeadString();
    // The first log is a single byte over the reading budget, the smallest size that is refused.
    // The second is short enough to be read, but its first line alone already fills the cap, so no
    // event would fit below it.
    struct Case {
        const char* name;
        std::string log;
        bool setAside;
    } cases[] = {
        {"beyond the budget", std::string(YVUsageLog::kMaxReadBytes + 1, 'x'), true},
        {"a head line of a megabyte", std::string(YVStatisticsManager::kMaxLogBytes, 'h') + "\nold\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a .damaged file behind and the second expects none, so it has to
        // go before each round. Removing a file that does not exist is no error here.
        std::filesystem::remove(path + ".damaged");
        ASSERT_TRUE(yv::Files::writeAtomically(path, c.log));
        YVStatisticsManager::enterPageExtra("A", std::nullopt);
        // An exact comparison, so it also shows that nothing of the old content stayed.
        EXPECT_EQ(logText(), head + "page;page:A;isLogin:false;extra:(null)\n");
        EXPECT_EQ(std::filesystem::exists(path + ".damaged"), c.setAside);
    }
}

TEST_F(StatisticsLog, AFileThatCannotBeWrittenLosesTheLineSilently) {
    // With the folder gone the write has to fail. The event call must still return normally, and
    // it must not leave a log behind by creating the folder itself.
    std::filesystem::remove_all(yv::Sandbox::documents());
    YVStatisticsManager::enterPageExtra("A", std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(documents(YVStatisticsManager::kLogFileName)));
}

TEST_F(StatisticsLog, DatesUseTheCalendarYearAndThe24HourClock) {
    testenv::clock()->set(kLogDay);  // week-based year 2027, 1 p.m.
    EXPECT_EQ(YVStatisticsManager::getCurrentDate(), "20261231130509125");
    // The parser takes another format than getCurrentDate produces: separators and no
    // milliseconds. The result is therefore the whole second 1798693509, without the .125 of the
    // clock.
    auto parsed = YVStatisticsManager::dateFromString("2026-12-31 13:05:09");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(NSDateSeconds(*parsed), 1798693509);
}

// Actions 0 to 3 and subtypes 10 to 12 become texts, and numbers outside the table become empty
// strings but are still sent. Every case has its own action text, which is what lets a report be
// found again later.
TEST_F(StatisticsLog, OnlineEventsAndHomePageQueriesAreInstantReports) {
    server.on(front("report"), TestServer::Reply::text(statusXML(0)));
    struct Case {
        int64_t action, subtype;
        bool login;
        const char *actionText, *subtypeText, *loginText;
    } cases[] = {
        {0, 10, true, "ask", "display", "true"},
        {1, 11, false, "ask_again", "submit", "false"},
        {2, 12, true, "answer", "success", "true"},
        {3, 10, false, "answer_again", "display", "false"},
        {7, 13, false, "", "", "false"},  // unknown numbers send empty texts
    };
    auto stats = YVStatisticsManager::defaultManager();
    for (const auto& c : cases) stats->statisticsForActionWithSubTypeWithLogin(c.action, c.subtype, c.login);
    stats->statisticsForHomepageQuery("今天天气怎么样");
    // Five cases and one home page query make six requests.
    ASSERT_TRUE(server.waitForRequests(6));
    auto gets = reports("GET");
    ASSERT_EQ(gets.size(), 6u);
    // Each report runs on its own: they may arrive in any order.
    auto sentWith = [&](const std::string& key, const std::string& value) -> TestServer::Fields {
        for (auto& r : gets)
            if (r.queryValue(key) == value) return r.query;
        // With no match the result is empty, so the comparison fails with a readable difference.
        // The home page report has no action parameter at all and is not taken for the case whose
        // action is an empty text.
        return {};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(sentWith("action", c.actionText), (TestServer::Fields{{"type", "userlog_online"},
                                                                        {"os", "ios"},
                                                                        {"action", c.actionText},
                                                                        {"subtype", c.subtypeText},
                                                                        {"isLogin", c.loginText}}));
    }
    EXPECT_EQ(sentWith("type", "homePageOperation"),
              (TestServer::Fields{{"type", "homePageOperation"}, {"os", "ios"}, {"query", "今天天气怎么样"}}));
}

TEST_F(StatisticsLog, StoppingTheInstantReportDropsIt) {
    server.on(front("report"), TestServer::Reply::text(statusXML(0)));
    auto stats = YVStatisticsManager::defaultManager();
    stats->statisticsForHomepageQuery(std::nullopt);  // no query: the parameter is left out
    ASSERT_TRUE(stats->launchProvider);
    // A reference of the test's own keeps the provider alive after the manager lets go of it, so
    // its delegate can still be looked at.
    auto provider = stats->launchProvider;
    stats->stopRealTimeStatistics();
    EXPECT_FALSE(stats->launchProvider);
    EXPECT_FALSE(provider->delegate());
    // Stopping only cuts the link between manager and provider. The request still reaches the
    // server.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(server.lastRequest().queryValue("query").has_value());
}

TEST_F(StatisticsLog, TheLaunchReportDescribesTheDeviceAndKeepsFieldsAlreadyKnown) {
    server.on(front("report"), TestServer::Reply::text(statusXML(0)));
    auto login = YVLoginManager::sharedLoginManager();
    login->iPhoneName = "小悠的 iPhone";  // restored from the login record
    // Must be read before launchWork, which appends " YovenaApp" to the agent. Read later, the
    // expected text would carry the suffix twice.
    const std::string webAgent = YVUserAgentManager::userAgentString();
    auto stats = YVStatisticsManager::defaultManager();
    stats->launchWork();
    ASSERT_TRUE(server.waitForRequests(1));
    auto gets = reports("GET");
    ASSERT_EQ(gets.size(), 1u);
    const std::string id = *stats->getUUIDfromKeyChain();
    EXPECT_EQ(gets[0].query, (TestServer::Fields{{"uuid", id},
                                                 {"systemVersion", "8.1"},
                                                 {"deviceName", "小悠的 iPhone"},
                                                 {"deviceModel", "iPhone"},
                                                 {"deviceLocalizeModel", "iPhone"}}));
    // The launch also fills in the login manager's empty fields, with the same values that went
    // into the query. The name set above was there already and is kept.
    EXPECT_EQ(login->deviceUUID, id);
    EXPECT_EQ(login->systemVersion, "8.1");
    EXPECT_EQ(login->iPhoneModel, "iPhone");
    // Web views made afterwards send the application's agent, registered but never stored.
    auto& defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey("UserAgent"), webAgent + " YovenaApp");
    EXPECT_EQ(YVUserAgentManager::userAgentString(), webAgent + " YovenaApp");
    // Forces the defaults to disk, so that the file shows everything that would be stored. A file
    // that does not exist reads as empty and passes as well.
    defaults.synchronize();
    EXPECT_EQ(yv::Files::read(defaults.filePath()).value_or("").find("YovenaApp"), std::string::npos);
}
