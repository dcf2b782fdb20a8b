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
