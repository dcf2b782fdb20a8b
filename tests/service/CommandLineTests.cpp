// The demo service's executable: its command line (every option checked before the service
// starts, --help ending well), and the program itself, run as scripts/run runs it, stopping when
// it is told to.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "service/src/CommandLine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

// The first test calls demo::parseCommandLine in the test's own process and compares the error
// text and the parsed fields. The other two start the built executable, at the path
// serviceExecutable gives, as a child process and judge it by its exit code, its two output
// streams and its answer to signals. A bad port is therefore seen from both sides: as the parser's
// exact message, and as part of what the program prints on standard error before it ends with code
// 2.
TEST(ServiceCommandLine, EachOptionIsCheckedAndABadOneIsNamedWithWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // "" when good
    } cases[] = {
        {{"--data", "/d"}, ""},
        {{"--data", "/d", "--port", "0", "--host", "localhost", "--resources", "/r", "--offer-update"}, ""},
        {{"--port", "8080"}, "--data is missing: the folder the service keeps its data in"},
        {{"--data", "/d", "--port"}, "--port needs a value"},
        {{"--data"}, "--data needs a value"},
        {{"--data", "/d", "--port", "http"}, "--port takes a number from 0 to 65535, not \"http\""},
        {{"--data", "/d", "--port", "65536"}, "--port takes a number from 0 to 65535, not \"65536\""},
        {{"--data", "/d", "--port", "-1"}, "--port takes a number from 0 to 65535, not \"-1\""},
        {{"--data", "/d", "--port", ""}, "--port takes a number from 0 to 65535, not \"\""},
        {{"--data", "/d", "--verbose"}, "unknown option \"--verbose\""},
        {{"--data", "/d", "extra"}, "unknown option \"extra\""},
        {{"--data", "/d", "--log"}, "--log needs a value"},
        {{"--data", "/d", "--log", ""}, "--log needs a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The list holds only the options: the program's name is not part of what the parser is
        // given.
        const demo::CommandLine line = demo::parseCommandLine(c.args);
        EXPECT_FALSE(line.help);
        // The whole message is compared, so rewording one in the parser fails here. 65536 is one
        // past the largest port, and an empty value is refused like a word.
        EXPECT_EQ(line.error, c.error);
    }
    // The table above looks only at errors, so a value that was accepted and then dropped would
    // pass there; this line reads each one back.
    const demo::CommandLine all = demo::parseCommandLine(
        {"--data", "/d", "--port", "0", "--host", "localhost", "--resources", "/r", "--log", "/l", "--offer-update"});
    EXPECT_EQ(all.logFile, "/l");
    EXPECT_EQ(all.options.dataDir, "/d");
    EXPECT_EQ(all.port, 0);
    EXPECT_EQ(all.host, "localhost");
    EXPECT_EQ(all.options.resourcesDir, "/r");
    EXPECT_TRUE(all.options.offerUpdate);
    // Help wins over everything else on the line, a bad option included.
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"--port", "x", "-h"}}) {
        // In the second list the bad port comes before -h, so an error already met must not
        // survive the help found after it.
        const demo::CommandLine line = demo::parseCommandLine(args);
        EXPECT_TRUE(line.help);
        EXPECT_EQ(line.error, "");
    }
}

namespace {
std::string serviceExecutable() { return testenv::buildPath("service/yv-demo-service"); }
}  // namespace

TEST(ServiceProgram, HelpEndsWellABadOptionIsRefusedBeforeStarting) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;  // on standard output
        const char* err;  // on standard error
    } cases[] = {
        {{"--help"}, 0, "--offer-update    name a newer release", ""},
        {{"-h"}, 0, "usage: yv-demo-service --data DIR", ""},
        {{"--data", testenv::sandbox().c_str(), "--port", "eighty"},
         2,
         "",
         "yv-demo-service: --port takes a number from 0 to 65535, not \"eighty\"\nusage:"},
        {{"--prot", "80"}, 2, "", "yv-demo-service: unknown option \"--prot\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> argv{serviceExecutable()};
        // The executable's path goes first, as argv[0], and the case's options follow it.
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        testenv::ChildProcess service(argv);
        ASSERT_TRUE(service.started());
        const auto exit = service.wait(30);
        // Without this check, a child that was killed or still running could be judged by a code
        // it never returned.
        EXPECT_TRUE(exit.ended && !exit.signalled);
        EXPECT_EQ(exit.code, c.code);
        // An empty expected text is found at position 0 of whatever was printed, so it proves
        // nothing here; for the refused cases the check on c.code below demands empty output.
        EXPECT_NE(service.output().find(c.out), std::string::npos) << service.output();
        EXPECT_NE(service.errorOutput().find(c.err), std::string::npos) << service.errorOutput();
        if (c.code) {
            EXPECT_EQ(service.output(), "");
        }
    }
}

// Stopped by either signal, whichever of its threads the signal reaches, it stops listening and
// ends well with its log written.
TEST(ServiceProgram, SIGTERMAndSIGINTStopIt) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // Port 0 has the system pick a free port, so a port in use elsewhere cannot fail the test.
        // The signal's number in the folder name gives each run its own data.
        testenv::ChildProcess service(
            {serviceExecutable(), "--port", "0", "--data", testenv::sandbox() + "/data-" + std::to_string(sig)});
        ASSERT_TRUE(service.started());
        // The signal is sent only once the service listens: sent earlier, it could meet the
        // default action, which kills the process.
        ASSERT_TRUE(service.waitForLine("listening on http://127.0.0.1:")) << service.errorOutput();
        service.signal(sig);
        const auto exit = service.wait(30);
        EXPECT_TRUE(exit.ended && !exit.signalled) << "signal " << exit.signal;
        EXPECT_EQ(exit.code, 0);
    }
}
