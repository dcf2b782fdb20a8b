// Crash reports, watched from outside: a helper process installs the handlers and crashes; the
// suite checks how it died, the report it left and the upload at the next start.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/data/YVStatisticsDataSubmitter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace {
using namespace shelltest;

// 2026-12-31 13:05:09.125 in Asia/Shanghai: late enough in December that the week-based year
// is already 2027, and an afternoon hour.
constexpr double kLateDecember = 1798693509.125;

// Under the thread checker every function entry also pushes onto the checker's own per-thread
// call stack, which is often used up before the real stack is: the fault is then inside the
// checker, and the handler's own first call faults there again, so no handler can write a
// report. The stack overflow case is left to the other builds there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecker = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadChecker = true;
#else
constexpr bool kThreadChecker = false;
#endif
#else
constexpr bool kThreadChecker = false;
#endif

struct Death {
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    std::string stderrText;
};

// The helper executable the build put beside this suite.
std::string crashHelperPath() { return testenv::buildPath("tests/Yovenaiphone/data/data_crash_helper"); }

// Runs the helper in the test's sandbox and waits for it.
Death crashHelper(const std::string& how, double clock = kLateDecember, int countedBefore = 0) {
    const std::string errPath = testenv::sandbox() + "/helper-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string helper = crashHelperPath();
    std::vector<std::string> args = {helper, testenv::sandbox(), how, std::to_string(clock),
                                     std::to_string(countedBefore)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Death d;
    const int rc = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return d;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    d.signalled = WIFSIGNALED(status);
    d.signal = d.signalled ? WTERMSIG(status) : 0;
    d.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    d.stderrText = readFile(errPath);
    return d;
}

std::vector<std::string> reportFiles() { return UncaughtExceptionHandler::reportFiles(); }

class CrashReports : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The keychain item the helper's head line reads (the sandbox is shared).
        identifier = *YVStatisticsManager::defaultManager()->ensureDeviceIdentifier();
    }
    // The report's head line as the helper builds it at installation.
    std::string headLine(const std::string& timestamp) const {
        return "logstart;brand:apple;model:iPhone;device:(null);product: ;sdkversion:iPhone OS8.1 "
               ";networktype:WiFi;clientversion: ;eid: ;uuid:" +
               identifier + ";timestamp:" + timestamp + ";uin:(null);RemoteNotificationEnable:false\n";
    }
    std::string identifier;
};

// The call-stack part, to the end of the report: "(", one to five indented quoted lines separated
// by commas, ")".
bool isCallStack(const std::string& text) {
    if (text.rfind("(\n", 0) != 0 || text.size() < 5 || text.substr(text.size() - 3) != "\n)\n") return false;
    const std::string body = text.substr(2, text.size() - 5);
    size_t start = 0, lines = 0;
    while (start <= body.size()) {
        size_t end = body.find('\n', start);
        const bool last = end == std::string::npos;
        std::string line = body.substr(start, last ? std::string::npos : end - start);
        if (!last) {
            if (line.empty() || line.back() != ',') return false;
            line.pop_back();
        }
        if (line.size() < 7 || line.rfind("    \"", 0) != 0 || line.back() != '"') return false;
        if (line.find('"', 5) != line.size() - 1) return false;
        ++lines;
        if (last) break;
        start = end + 1;
    }
    return lines >= 1 && lines <= 5;
}

}  // namespace

TEST_F(CrashReports, EachCrashSignalLeavesOneReportAndStillEndsTheProcessWithThatSignal) {
    struct Case {
        const char* how;
        int signal;
    } cases[] = {
        {"segv", SIGSEGV}, {"abort", SIGABRT}, {"ill", SIGILL},
        {"fpe", SIGFPE},   {"bus", SIGBUS},    {"overflow", SIGSEGV},  // a stack overflow too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (kThreadChecker && std::string_view(c.how) == "overflow") continue;
        std::filesystem::remove_all(UncaughtExceptionHandler::getFilePath());
        Death d = crashHelper(c.how);
        EXPECT_TRUE(d.signalled);
        EXPECT_EQ(d.signal, c.signal);
        auto files = reportFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(std::filesystem::path(files[0]).filename(), "ios_crash_20261231130509125.log");
        struct stat reportStat {
        }, folder{};
        ASSERT_EQ(::stat(files[0].c_str(), &reportStat), 0);
        ASSERT_EQ(::stat(UncaughtExceptionHandler::getFilePath().c_str(), &folder), 0);
        EXPECT_EQ(reportStat.st_mode & 0777, 0600u);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        const std::string report = readFile(files[0]);
        // The signal's number on this system (SIGBUS is 7 here, 10 on the phone).
        const std::string expectedStart =
            headLine("20261231130509125") + "reason:\nSignal " + std::to_string(c.signal) + " was raised.\nuserInfo:\n";
        ASSERT_EQ(report.substr(0, expectedStart.size()), expectedStart) << report;
        EXPECT_TRUE(isCallStack(report.substr(expectedStart.size()))) << report;
        // The call stack starts where the helper crashed, not in the handler. (Under the address
        // checker a stack overflow can fault inside its runtime, called from the helper's frame.)
        if (c.signal == SIGSEGV) {
            std::istringstream frames(report.substr(report.find("(\n", expectedStart.size()) + 2));
            std::string frame;
            while (std::getline(frames, frame) &&
                   (frame.find("/libasan.so") != std::string::npos || frame.find("/libtsan.so") != std::string::npos)) {
            }
            EXPECT_EQ(frame.rfind("    \"" + crashHelperPath() + "(", 0), 0u) << report;
        }
    }
}

TEST_F(CrashReports, AnUncaughtExceptionKeepsItsReasonInTheReportAndItsNameWhenRaisedAgain) {
    struct Case {
        const char* how;
        const char* type;
        const char* reason;
    } cases[] = {
        {"exception", "std::runtime_error", "the answer list is empty"},
        {"thread-exception", "std::logic_error", "picture index out of range"},  // thrown on another thread
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove_all(UncaughtExceptionHandler::getFilePath());
        Death d = crashHelper(c.how);
        EXPECT_TRUE(d.signalled);
        EXPECT_EQ(d.signal, SIGABRT);
        // The platform's own handler still reports the exception by name and reason.
        EXPECT_NE(d.stderrText.find(std::string("'") + c.type + "'"), std::string::npos) << d.stderrText;
        EXPECT_NE(d.stderrText.find(c.reason), std::string::npos) << d.stderrText;
        auto files = reportFiles();
        ASSERT_EQ(files.size(), 1u);  // the abort that follows writes no second report
        const std::string report = readFile(files[0]);
        const std::string expectedStart = headLine("20261231130509125") + "reason:\n" + c.reason + "\nuserInfo:\n";
        ASSERT_EQ(report.substr(0, expectedStart.size()), expectedStart) << report;
        EXPECT_TRUE(isCallStack(report.substr(expectedStart.size()))) << report;
    }
}

TEST_F(CrashReports, TheEleventhCrashOfAProcessWritesNothingButStillEndsIt) {
    struct Case {
        const char* how;
        int countedBefore;
        int signal;
        size_t reports;
    } cases[] = {
        {"segv", 9, SIGSEGV, 1},       {"segv", 10, SIGSEGV, 0},     {"abort", 10, SIGABRT, 0},
        {"exception", 10, SIGABRT, 0}, {"exception", 9, SIGABRT, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " after " + std::to_string(c.countedBefore));
        std::filesystem::remove_all(UncaughtExceptionHandler::getFilePath());
        Death d = crashHelper(c.how, kLateDecember, c.countedBefore);
        EXPECT_TRUE(d.signalled);
        EXPECT_EQ(d.signal, c.signal);
        EXPECT_EQ(reportFiles().size(), c.reports);
    }
}

TEST_F(CrashReports, ABrokenPipeIsNoCrash) {
    Death d = crashHelper("pipe");
    EXPECT_FALSE(d.signalled);
    EXPECT_EQ(d.exitCode, 0);  // the write failed with EPIPE instead
    EXPECT_TRUE(reportFiles().empty());
}

TEST_F(CrashReports, FileNamesSortByTime) {
    // 09:59 sorts before 13:05 on the same day, and 31 December 2026 before 1 January 2027.
    const double times[] = {kLateDecember + 86400 - 13 * 3600 - 5 * 60, kLateDecember,
                            kLateDecember - 3 * 3600 - 6 * 60};
    for (double t : times) EXPECT_EQ(crashHelper("abort", t).signal, SIGABRT);
    std::vector<std::string> names;
    for (auto& f : reportFiles()) names.push_back(std::filesystem::path(f).filename());
    EXPECT_EQ(names, (std::vector<std::string>{"ios_crash_20261231095909125.log", "ios_crash_20261231130509125.log",
                                               "ios_crash_20270101000009125.log"}));
}

TEST_F(CrashReports, TheNextStartUploadsEveryReportAndDeletesThemOnceAccepted) {
    ASSERT_EQ(crashHelper("segv", kLateDecember).signal, SIGSEGV);
    ASSERT_EQ(crashHelper("exception", kLateDecember + 60).signal, SIGABRT);
    ASSERT_EQ(crashHelper("abort", kLateDecember + 120).signal, SIGABRT);
    auto files = reportFiles();
    ASSERT_EQ(files.size(), 3u);
    std::vector<std::string> contents;
    for (auto& f : files) contents.push_back(readFile(f));

    server.on(front("report"), TestServer::Reply::text(statusXML(0)));
    int finished = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "finishPostCrashLogFile",
                                                      [&](const NSNotification&) { ++finished; });
    auto stats = YVStatisticsManager::defaultManager();
    stats->launchWork();
    ASSERT_TRUE(testenv::settle(
        0, [&] { return stats->uncaughtExceptionProvider && !stats->uncaughtExceptionProvider->isLoading(); }));

    auto posts = reports("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].partsNamed("type").at(0).data, "crash");
    for (size_t k = 0; k < 3; ++k) {
        auto parts = posts[0].partsNamed("file" + std::to_string(k + 1));
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].data, contents[k]);  // oldest first
    }
    EXPECT_TRUE(reportFiles().empty());
    EXPECT_EQ(finished, 1);
}

TEST_F(CrashReports, TheOldestReportsBeyondTheLimitAreDroppedBeforeAnUpload) {
    UncaughtExceptionHandler::createDirectory();
    for (int i = 0; i < 25; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/ios_crash_202612311305%02d000.log", i);
        yv::Files::writeAtomically(UncaughtExceptionHandler::getFilePath() + name, "reason:\nold\n");
    }
    UncaughtExceptionHandler::pruneReports();
    auto files = reportFiles();
    ASSERT_EQ(files.size(), UncaughtExceptionHandler::kMaxStoredReports);
    EXPECT_EQ(std::filesystem::path(files.front()).filename(), "ios_crash_20261231130505000.log");
    EXPECT_EQ(std::filesystem::path(files.back()).filename(), "ios_crash_20261231130524000.log");
}

// The folder's files go to the service as they are: only report files of the handlers' size,
// never what a link in the folder names (a file of the user's), nor a file too large to be a
// report, which is deleted unread.
TEST_F(CrashReports, TheUploadTakesReportFilesOnlyNeverLinksOrOversizeFiles) {
    namespace fs = std::filesystem;
    UncaughtExceptionHandler::createDirectory();
    const std::string folder = UncaughtExceptionHandler::getFilePath();
    const std::string secret = yv::Sandbox::home() + "/secret.txt";
    ASSERT_TRUE(yv::Files::writeAtomically(secret, "the user's secret"));
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/ios_crash_20260101000000000.log", "reason:\nfirst\n"));
    fs::create_directories(folder + "/older");
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/older/ios_crash_20250101000000000.log", "reason:\nolder\n"));
    fs::create_symlink(secret, folder + "/ios_crash_20260101000000001.log");
    fs::create_directory_symlink(yv::Sandbox::home(), folder + "/home");
    {
        std::ofstream big(folder + "/ios_crash_20260101000000002.log");
        big << std::string(UncaughtExceptionHandler::kMaxReportBytes + 1, 'x');
    }

    const auto reports = UncaughtExceptionHandler::reportsToUpload();
    std::vector<std::string> sent;
    for (const auto& [path, bytes] : reports) {
        EXPECT_EQ(bytes.find("secret"), std::string::npos) << path;
        sent.push_back(fs::path(path).filename());
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"ios_crash_20250101000000000.log", "ios_crash_20260101000000000.log"}));
    EXPECT_FALSE(fs::exists(folder + "/ios_crash_20260101000000002.log")) << "too large for a report";
    EXPECT_EQ(yv::Files::read(secret), "the user's secret") << "what a link names stays as it is";
}
