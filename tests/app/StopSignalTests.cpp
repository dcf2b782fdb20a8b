// SIGINT and SIGTERM end the application cleanly in every run mode, and scripts/run passes them on
// and stops the demo service it started: each case starts the real executable (or the script),
// sends the signal once it is under way, and checks the exit status and what is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;

std::string yovena() { return testenv::buildPath("app/yovena"); }

// A folder of the test's for the temporary folders the program makes (TMPDIR).
std::string temporaryFolders(const std::string& name) {
    const std::string folder = testenv::sandbox() + "/" + name;
    yv::Files::createPrivateFolders(folder);
    return folder;
}

std::vector<std::string> leftIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// How many stops' progress lines came out: lines "<n> of <count>  <name> ...".
size_t progressLineCount(const std::string& output) {
    size_t n = 0;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        const size_t digits = line.find_first_not_of("0123456789");
        if (digits > 0 && digits != std::string::npos && line.compare(digits, 4, " of ") == 0) ++n;
        start = end + 1;
    }
    return n;
}

const char* nameOf(int sig) { return sig == SIGINT ? "SIGINT" : "SIGTERM"; }
}  // namespace

// The tour ends after the stop it is at: every stop done was printed as it was done ("n of N"),
// its report is written, its temporary sandbox is gone, and the exit status says which signal.
TEST(StopSignals, TheTourEndsAfterItsStopWithItsOutputOutAndItsSandboxGone) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nameOf(sig));
        const std::string tmp = temporaryFolders(std::string("tmp-tour-") + nameOf(sig));
        const std::string tour = testenv::sandbox() + "/tour-" + nameOf(sig);
        testenv::ChildProcess app({yovena(), "--tour", tour},
                                  {"DISPLAY=", "WAYLAND_DISPLAY=", "TMPDIR=" + tmp,
                                   "YV_HOME=" + testenv::sandbox() + "/home-" + nameOf(sig)});
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitForLine("2 of ")) << app.output() << app.errorOutput();
        EXPECT_EQ(app.output().rfind("1 of ", 0), 0u) << "the first stop's line comes first:\n" << app.output();
        app.signal(sig);
        const auto exit = app.wait();
        ASSERT_TRUE(exit.ended && !exit.signalled) << exit.signal;
        EXPECT_EQ(exit.code, 128 + sig) << app.output() << app.errorOutput();
        const std::string said = std::string("interrupted by ") + nameOf(sig) + " after ";
        const size_t at = app.output().find(said);
        ASSERT_NE(at, std::string::npos) << app.output();
        const size_t done = std::stoul(app.output().substr(at + said.size()));
        EXPECT_GE(done, 2u);
        EXPECT_EQ(progressLineCount(app.output().substr(0, at)), done) << app.output();
        const auto report = yv::Files::read(tour + "/tour.txt");
        ASSERT_TRUE(report);
        EXPECT_NE(report->find("interrupted after " + std::to_string(done) + " of "), std::string::npos) << *report;
        EXPECT_EQ(leftIn(tmp), std::vector<std::string>{}) << "the tour's sandbox is gone";
    }
}

// Headless, the run stops as after its time: the screen is written and the exit status is 0.
TEST(StopSignals, TheHeadlessRunStopsAndWritesItsScreen) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nameOf(sig));
        const std::string screen = testenv::sandbox() + "/screen-" + nameOf(sig) + ".png";
        testenv::ChildProcess app({yovena(), "--headless", "--screenshot", screen, "--service", "http://127.0.0.1:1"},
                                  {"DISPLAY=", "WAYLAND_DISPLAY=", "YV_HOME=" + testenv::sandbox() + "/home"}, {}, {},
                                  true);
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitForLine("first frame after")) << app.output();
        app.signal(sig);
        const auto exit = app.wait();
        EXPECT_TRUE(exit.ended && !exit.signalled && exit.code == 0) << exit.code << " " << exit.signal << "\n"
                                                                     << app.output();
        EXPECT_TRUE(fs::exists(screen));
    }
}

// In the window the signal closes it as the close button does.
TEST(StopSignals, TheWindowClosesAndEndsWell) {
    testenv::VirtualDisplay x;
    ASSERT_FALSE(x.display().empty());
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nameOf(sig));
        testenv::ChildProcess app({yovena(), "--window", "--zoom", "0.5", "--service", "http://127.0.0.1:1"},
                                  {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                                   "SDL_AUDIODRIVER=dummy", "YV_HOME=" + testenv::sandbox() + "/home"},
                                  {}, {}, true);
        ASSERT_TRUE(app.started());
        // The launch's first line (the keychain's choice) comes after the signals are taken.
        ASSERT_TRUE(app.waitForLine("Keychain: ")) << app.output();
        app.signal(sig);
        const auto exit = app.wait();
        EXPECT_TRUE(exit.ended && !exit.signalled && exit.code == 0) << exit.code << " " << exit.signal << "\n"
                                                                     << app.output();
        EXPECT_EQ(app.output().find("X Error"), std::string::npos) << app.output();
    }
}

// scripts/run, touring without a display: a signal to the script alone (kill) or to its whole
// process group (a terminal's Ctrl-C) ends the tour cleanly, and the demo service it started stops.
// The script runs from a tree of its own whose setup and build do nothing and whose build folder
// is this build.
TEST(StopSignals, TheRunScriptPassesThemOnAndStopsTheService) {
    const std::string tree = testenv::sandbox() + "/tree";
    ASSERT_TRUE(yv::Files::createPrivateFolders(tree + "/scripts"));
    fs::copy_file(testenv::sourcePath("scripts/run"), tree + "/scripts/run");
    for (const char* stub : {"setup", "build"})
        ASSERT_TRUE(yv::Files::writeAtomically(tree + "/scripts/" + stub, "#!/bin/sh\nexit 0\n", 0700));
    fs::create_directory_symlink(testenv::buildPath(""), tree + "/build");
    struct Case {
        const char* what;
        int sig;
        bool group;
    } cases[] = {{"SIGTERM to the script", SIGTERM, false}, {"SIGINT to its group", SIGINT, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = testenv::sandbox() + "/run-home-" + nameOf(c.sig);
        const std::string tmp = temporaryFolders(std::string("tmp-run-") + nameOf(c.sig));
        testenv::ChildProcess run(
            {"/bin/bash", tree + "/scripts/run"},
            {"DISPLAY=", "WAYLAND_DISPLAY=", "YV_API_SERVER=", "YV_TOUR_DIR=", "TMPDIR=" + tmp, "YV_HOME=" + home});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitForLine("2 of ")) << run.output() << run.errorOutput();
        EXPECT_TRUE(testenv::processRunsWith(home + "/demo-service")) << "the service runs";
        if (c.group)
            run.signalGroup(c.sig);
        else
            run.signal(c.sig);
        const auto exit = run.wait();
        ASSERT_TRUE(exit.ended && !exit.signalled) << exit.signal << "\n" << run.output() << run.errorOutput();
        EXPECT_EQ(exit.code, 128 + c.sig) << run.output() << run.errorOutput();
        EXPECT_NE(run.output().find(std::string("interrupted by ") + nameOf(c.sig)), std::string::npos) << run.output();
        EXPECT_FALSE(testenv::processRunsWith(home + "/demo-service")) << "the service stopped";
        EXPECT_TRUE(fs::exists(home + "/tour/tour.txt"));
        EXPECT_EQ(leftIn(tmp), std::vector<std::string>{}) << "the tour's sandbox is gone";
    }
}

// scripts/run's watcher (which says when the first screenshot is there) ends as the signal comes:
// the script still stops the service and ends. Bash can lose the end of a job that comes while a
// trap interrupts `wait`; a later wait for that job then waits for any child, and the service was
// told to stop only after it. Stand-ins for the application and the service (a screenshot at once,
// then waiting for the signal) make the two come together: the signal is sent as the watcher's
// line comes, which hung the script about one time in two before it signalled every child first.
TEST(StopSignals, TheRunScriptEndsWhenItsWatcherEndsAsTheSignalComes) {
    const std::string tree = testenv::sandbox() + "/stand-ins";
    for (const char* folder : {"/scripts", "/build/app", "/build/service"})
        ASSERT_TRUE(yv::Files::createPrivateFolders(tree + folder));
    fs::copy_file(testenv::sourcePath("scripts/run"), tree + "/scripts/run");
    for (const char* stub : {"setup", "build"})
        ASSERT_TRUE(yv::Files::writeAtomically(tree + "/scripts/" + stub, "#!/bin/sh\nexit 0\n", 0700));
    ASSERT_TRUE(yv::Files::writeAtomically(tree + "/build/app/yovena",
                                           "#!/bin/sh\n"
                                           "while [ $# -gt 0 ]; do [ \"$1\" = --tour ] && tour=$2; shift; done\n"
                                           "mkdir -p \"$tour\" && : > \"$tour/1-stop.png\"\n"
                                           "trap 'exit 143' TERM\n"
                                           "while :; do sleep 0.02; done\n",
                                           0700));
    ASSERT_TRUE(yv::Files::writeAtomically(tree + "/build/service/yv-demo-service",
                                           "#!/bin/sh\n"
                                           "while [ $# -gt 0 ]; do [ \"$1\" = --log ] && log=$2; shift; done\n"
                                           "trap 'exit 0' TERM\n"
                                           "echo 'listening on http://127.0.0.1:9/front/' >> \"$log\"\n"
                                           "while :; do sleep 0.02; done\n",
                                           0700));
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string home = testenv::sandbox() + "/stand-in-home-" + std::to_string(attempt);
        testenv::ChildProcess run(
            {"/bin/bash", tree + "/scripts/run"},
            {"DISPLAY=", "WAYLAND_DISPLAY=", "YV_API_SERVER=", "YV_TOUR_DIR=", "YV_HOME=" + home});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitForLine("run: first screenshot")) << run.output() << run.errorOutput();
        run.signal(SIGTERM);
        const auto exit = run.wait(20);
        ASSERT_TRUE(exit.ended && !exit.signalled) << run.output() << run.errorOutput();
        EXPECT_EQ(exit.code, 128 + SIGTERM) << run.output() << run.errorOutput();
        EXPECT_FALSE(testenv::processRunsWith(home + "/demo-service")) << "the service stopped";
    }
}
