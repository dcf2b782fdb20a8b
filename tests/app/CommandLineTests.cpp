// The command line of `yovena`: --help prints the usage and ends well, whatever else is given.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/src/YovenaOptions.h"
#include "app/src/YovenaRun.h"

namespace {
std::optional<yv::app::Options> parse(std::vector<std::string> args, std::string& error) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return yv::app::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandLine, HelpPrintsTheUsageAndExitsWell) {
    for (const auto& args : {std::vector<std::string>{"yovena", "--help"}, std::vector<std::string>{"yovena", "-h"},
                             std::vector<std::string>{"yovena", "--window", "--help", "--bogus"}}) {
        std::string error;
        auto options = parse(args, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->mode, yv::app::Options::Mode::Help);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        EXPECT_EQ(yv::app::run(*options, static_cast<int>(argv.size()), argv.data(), std::chrono::steady_clock::now()),
                  0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, yv::app::usage());
        EXPECT_NE(out.find("--zoom Z"), std::string::npos);
        EXPECT_NE(out.find("yovena --help"), std::string::npos);
    }
    // An unknown argument is still an error.
    std::string error;
    EXPECT_FALSE(parse({"yovena", "--bogus"}, error));
    EXPECT_EQ(error, "unknown argument --bogus");
}
}  // namespace

// The tour's clock starts at 09:41 in Shanghai (01:41 UTC) on the day of `now`, or the day before
// when that is still to come.
TEST(CommandLine, TheToursClockStartsAtTheSameTimeOfDay) {
    const double day = 1765843200;  // 2025-12-16 00:00 UTC, 08:00 in Shanghai
    const double at0941 = day + 3600 + 41 * 60;
    struct Case {
        const char* name;
        double now, start;
    } cases[] = {
        {"later that day", day + 10 * 3600, at0941},
        {"exactly then", at0941, at0941},
        {"a second before", at0941 - 1, at0941 - 24 * 3600},
        {"late in the evening in Shanghai", day + 15 * 3600 + 59 * 60, at0941},
        {"after midnight in Shanghai", day + 16 * 3600 + 1, at0941},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(yv::app::tourStartTime(c.now), c.start);
    }
}
