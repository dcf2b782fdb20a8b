// The uploads at launch: when the usage log is due, what an accepted, refused or failed upload
// leaves behind, and lines written while an upload runs.
#include <filesystem>
#include <future>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/data/YVStatisticsDataSubmitter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"
#include "tests/support/Settle.h"

namespace {
using namespace shelltest;

// In seconds. An upload is due when strictly more than this has passed since the stored date.
constexpr double kDay = 86400;

// New event lines go to the log path. While an upload runs, the text being sent is kept apart
// under the snapshot path, and once the upload has ended no snapshot should be left.
std::string logPath() { return documents(YVStatisticsManager::kLogFileName); }
std::string snapshotPath() { return documents(YVStatisticsManager::kSnapshotFileName); }
bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Gives no value when no date is stored, which is the state before the first launch. The tests
// dereference it only after a date has been set.
std::optional<double> lastUpload() {
    auto d = NSUserDefaults::standardUserDefaults().dateForKey(YVStatisticsManager::kLastUploadKey);
    return d ? std::optional<double>(NSDateSeconds(*d)) : std::nullopt;
}

// Drives the two file uploads, usage log and crash reports, against the test server. A test
// prepares files and the stored date, starts the uploads, waits for the provider to finish and
// then looks at the files and the recorded requests.
class StatisticsUpload : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The wait helpers read their providers from this pointer, so a test that calls
        // resetForTesting has to fetch the manager again afterwards.
        stats = YVStatisticsManager::defaultManager();
    }
    // GET reports are accepted; form posts get `post`.
    void answerPosts(TestServer::Reply post) {
        // Instant reports and uploads share one address and differ only by method. The reply is
        // captured by value because the handler runs long after this function has returned.
        server.on(front("report"), [post](const TestServer::Request& r) {
            return r.method == "POST" ? post : TestServer::Reply::text(statusXML(0));
        });
    }
    // A log written a day and a second ago, when the last upload took place.
    void logFromYesterday() {
        // The order matters: the date is stored first and the clock moved last, by 86401 seconds,
        // so the log is just over a day old and due.
        NSUserDefaults::standardUserDefaults().setDate(NSDateNow(), YVStatisticsManager::kLastUploadKey);
        YVStatisticsManager::enterPageExtra("YVHomePage", std::nullopt);
        YVStatisticsManager::actionExtra("ask", std::nullopt);
        testenv::clock()->advance(kDay + 1);
    }
    void writeReport(const std::string& name, const std::string& text) {
        // The folder must be there before the write, whose result is not checked here.
        UncaughtExceptionHandler::createDirectory();
        yv::Files::writeAtomically(UncaughtExceptionHandler::getFilePath() + "/" + name, text);
    }
    bool logUploadEnded() {
        // The provider is fetched once, so call this after the upload was started. If there is
        // none, the condition stays false and a test expecting an upload fails. Ended means no
        // longer loading, whether the upload was accepted or not.
        auto s = stats->locolStatisticsProvider;
        return testenv::settle(0, [s] { return s && !s->isLoading(); });
    }
    bool crashUploadEnded() {
        auto s = stats->uncaughtExceptionProvider;
        return testenv::settle(0, [s] { return s && !s->isLoading(); });
    }
    // Picks a form post by its "type" part, not by position, since the log and crash uploads run
    // side by side and either may arrive first.
    std::optional<TestServer::Request> post(const std::string& type) const {
        for (auto& r : reports("POST"))
            if (!r.partsNamed("type").empty() && r.partsNamed("type")[0].data == type) return r;
        return std::nullopt;
    }

    std::shared_ptr<YVStatisticsManager> stats;
};
}  // namespace

// Only status 0 counts as delivered. In every other case, from a refusal to a closed connection,
// both the log and the reports must stay as they were and the date must not move, so that a later
// launch can try again.
TEST_F(StatisticsUpload, AcceptedRefusedAndFailedUploads) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
        bool removed;
    } cases[] = {
        {"accepted (status 0)", TestServer::Reply::text(statusXML(0)), true},
        {"refused (status 1)", TestServer::Reply::text(statusXML(1, "上传失败")), false},
        {"signed out (status 101)", TestServer::Reply::text(statusXML(101, "您还没有登录哦！")), false},
        {"no result record", TestServer::Reply::text("<?xml version=\"1.0\"?><yovena></yovena>"), false},
        {"server error (HTTP 500)", TestServer::Reply::text("busy", 500), false},
        {"connection closed", TestServer::Reply::closing(), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with an empty folder, no stored date and no recorded requests.
        // Otherwise post() could return the form of the round before.
        std::filesystem::remove_all(yv::Sandbox::documents());
        std::filesystem::create_directories(yv::Sandbox::documents());
        NSUserDefaults::standardUserDefaults().removeObjectForKey(YVStatisticsManager::kLastUploadKey);
        server.clearRequests();
        YVStatisticsManager::resetForTesting();
        stats = YVStatisticsManager::defaultManager();
        answerPosts(c.reply);
        logFromYesterday();
        // The date set by logFromYesterday, now 86401 seconds back. Only an accepted upload
        // replaces it with the present time.
        const double before = *lastUpload();
        const std::string log = readFile(logPath());
        writeReport("ios_crash_20260101080000000.log", "first");
        writeReport("ios_crash_20260101090000000.log", "second");

        stats->launchWork();
        // Both uploads have to end before anything is checked, because files and date change only
        // when the answer has been handled.
        ASSERT_TRUE(logUploadEnded());
        ASSERT_TRUE(crashUploadEnded());

        auto logPost = post("userlog_offline");
        auto crashPost = post("crash");
        ASSERT_TRUE(logPost && crashPost);
        EXPECT_EQ(logPost->partsNamed("file1").at(0).data, log);
        EXPECT_EQ(crashPost->partsNamed("file1").at(0).data, "first");
        EXPECT_EQ(crashPost->partsNamed("file2").at(0).data, "second");
        EXPECT_EQ(exists(logPath()), !c.removed);
        if (!c.removed) {
            // Compared as a whole, so putting the text back must neither change it nor add a
            // second head line.
            EXPECT_EQ(readFile(logPath()), log);
        }
        EXPECT_FALSE(exists(snapshotPath()));
        // The reports share one post and one fate: both are deleted or both are kept.
        EXPECT_EQ(UncaughtExceptionHandler::reportFiles().size(), c.removed ? 0u : 2u);
        EXPECT_EQ(*lastUpload(), c.removed ? NSDateSeconds(NSDateNow()) : before);
    }
}

TEST_F(StatisticsUpload, TheLogIsSentOnlyWhenMoreThanADayHasPassed) {
    answerPosts(TestServer::Reply::text(statusXML(0)));
    // First launch: the date is stored and the log stays, even though one exists.
    YVStatisticsManager::enterPageExtra("YVHomePage", std::nullopt);
    stats->postLocolStatisticsFile();
    EXPECT_EQ(lastUpload(), NSDateSeconds(NSDateNow()));
    // A provider is made only when something is sent, so the empty field shows that no upload was
    // started.
    EXPECT_FALSE(stats->locolStatisticsProvider);
    // Exactly a day later: not yet.
    testenv::clock()->advance(kDay);
    stats->postLocolStatisticsFile();
    EXPECT_FALSE(stats->locolStatisticsProvider);
    // A moment later: sent.
    testenv::clock()->advance(0.001);
    stats->postLocolStatisticsFile();
    ASSERT_TRUE(logUploadEnded());
    EXPECT_FALSE(exists(logPath()));
    // The next event starts a new log with a fresh head line.
    YVStatisticsManager::enterPageExtra("YVHomePage", std::nullopt);
    EXPECT_EQ(readFile(logPath()).find("logstart;"), 0u);
}

TEST_F(StatisticsUpload, NoLogNoUpload) {
    answerPosts(TestServer::Reply::text(statusXML(0)));
    // Two days have passed, so the interval cannot be what holds the upload back. Only the missing
    // files are.
    NSUserDefaults::standardUserDefaults().setDate(NSDateNow(), YVStatisticsManager::kLastUploadKey);
    testenv::clock()->advance(2 * kDay);
    stats->postLocolStatisticsFile();
    stats->postUncaughtExceptionhandlerFile();
    EXPECT_FALSE(stats->locolStatisticsProvider);
    EXPECT_FALSE(stats->uncaughtExceptionProvider);
}

TEST_F(StatisticsUpload, LinesWrittenDuringTheUploadSurviveIt) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        std::filesystem::remove(logPath());
        NSUserDefaults::standardUserDefaults().removeObjectForKey(YVStatisticsManager::kLastUploadKey);
        YVStatisticsManager::resetForTesting();
        stats = YVStatisticsManager::defaultManager();
        // The server holds its answer until the test lets it go.
        auto release = std::make_shared<std::promise<void>>();
        // The handler has to be copyable, which a plain future is not, hence the shared one.
        std::shared_future<void> released = release->get_future().share();
        server.on(front("report"), [released, accepted](const TestServer::Request&) {
            // The wait is bounded, so a test that gives up early cannot block the server for good.
            released.wait_for(std::chrono::seconds(10));
            return TestServer::Reply::text(statusXML(accepted ? 0 : 1));
        });
        logFromYesterday();
        const std::string sent = readFile(logPath());
        // Requests of the first round are still counted, so the wait below is relative to this
        // number.
        const size_t before = server.requestCount();
        stats->postLocolStatisticsFile();
        // Once the request has arrived, the old log has surely been taken, and the lines written
        // next fall into the running upload.
        ASSERT_TRUE(server.waitForRequests(before + 1));

        YVStatisticsManager::enterPageExtra("YVAskViewController", std::nullopt);  // while the upload runs
        YVStatisticsManager::actionExtra("voiceInput", "3");
        const std::string during = readFile(logPath());
        // One past the first line break, so cutting here removes the head line and leaves just the
        // events.
        const size_t headEnd = during.find('\n') + 1;
        EXPECT_EQ(during.find("logstart;"), 0u);  // a new log of its own
        release->set_value();
        ASSERT_TRUE(logUploadEnded());

        const std::string newLines = during.substr(headEnd);
        EXPECT_EQ(newLines,
                  "page;page:YVAskViewController;isLogin:false;extra:(null)\naction;action:voiceInput;isLogin:false;"
                  "extra:3\n");
        // Accepted: only the new lines remain. Refused: the old ones come first again, under the
        // old head line.
        EXPECT_EQ(readFile(logPath()), accepted ? during : sent + newLines);
        EXPECT_FALSE(exists(snapshotPath()));
    }
}

// The leftover snapshot and the current log go out as one text: the older lines first, under their
// own head line, then the new event without its head line. After acceptance both files are gone.
TEST_F(StatisticsUpload, ASnapshotLeftByAnUploadThatNeverEndedIsSentAgain) {
    answerPosts(TestServer::Reply::text(statusXML(0)));
    logFromYesterday();
    const std::string older = readFile(logPath());
    std::filesystem::rename(logPath(), snapshotPath());  // the process died during the upload
    YVStatisticsManager::enterPageExtra("YVMyInfoViewController", std::nullopt);
    stats->postLocolStatisticsFile();
    ASSERT_TRUE(logUploadEnded());
    auto logPost = post("userlog_offline");
    ASSERT_TRUE(logPost);
    EXPECT_EQ(logPost->partsNamed("file1").at(0).data,
              older + "page;page:YVMyInfoViewController;isLogin:false;extra:(null)\n");
    EXPECT_FALSE(exists(logPath()));
    EXPECT_FALSE(exists(snapshotPath()));
}

TEST_F(StatisticsUpload, AReportWrittenAfterTheListingIsNotDeleted) {
    answerPosts(TestServer::Reply::text(statusXML(0)));
    writeReport("ios_crash_20260101080000000.log", "sent");
    // The list of reports to send is fixed in this call. Acceptance may delete only the files on
    // it, for a report written a moment later was never sent.
    stats->postUncaughtExceptionhandlerFile();
    writeReport("ios_crash_20260101080500000.log", "not sent");
    ASSERT_TRUE(crashUploadEnded());
    auto files = UncaughtExceptionHandler::reportFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(files[0]), "not sent");
}

TEST_F(StatisticsUpload, OneUploadAtATime) {
    // The answer is held back by 0.2 seconds so that both uploads are still running when they are
    // asked for again.
    answerPosts(TestServer::Reply::text(statusXML(0)).after(0.2));
    logFromYesterday();
    writeReport("ios_crash_20260101080000000.log", "r");
    stats->postLocolStatisticsFile();
    stats->postUncaughtExceptionhandlerFile();
    auto firstLog = stats->locolStatisticsProvider;
    auto firstCrash = stats->uncaughtExceptionProvider;
    // Gives the second call a log to send. The date has not moved either, so only the running
    // upload keeps it from starting another.
    YVStatisticsManager::enterPageExtra("YVHomePage", std::nullopt);
    stats->postLocolStatisticsFile();
    stats->postUncaughtExceptionhandlerFile();
    // The same object as before means that the second call neither replaced nor restarted the
    // provider.
    EXPECT_EQ(stats->locolStatisticsProvider, firstLog);
    EXPECT_EQ(stats->uncaughtExceptionProvider, firstCrash);
    ASSERT_TRUE(logUploadEnded());
    ASSERT_TRUE(crashUploadEnded());
    EXPECT_EQ(reports("POST").size(), 2u);
    EXPECT_NE(readFile(logPath()).find("page;page:YVHomePage"), std::string::npos);
}
