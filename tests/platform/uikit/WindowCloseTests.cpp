// Closing the window while other threads wake it. Work that other threads hand the main run loop
// (network answers) wakes the waiting window through SDL, which sends the window a message on an
// X connection of its own; the X server could handle such a wake-up after the window was gone
// and refuse it ("BadWindow" for X_SendEvent), and the X library's default handler then ended the
// process with exit code 1. The window runs in a helper process (helper/WindowCloseHelper.cpp),
// where that ending shows, on an X server of the test's own.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
std::string windowCloseHelper() { return testenv::buildPath("tests/platform/uikit/uikit_window_close_helper"); }

std::vector<std::string> onDisplay(const testenv::VirtualDisplay& x) {
    return {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
}

std::string describe(const testenv::ChildProcess::Exit& exit, const testenv::ChildProcess& child) {
    return "exit code " + std::to_string(exit.code) + ", signal " + std::to_string(exit.signal) + "\n" +
           child.output() + child.errorOutput();
}
}  // namespace

// The real teardown, again and again, with answers arriving throughout.
TEST(WindowClose, ManyClosesWithRequestsInFlightEndCleanly) {
    testenv::VirtualDisplay x;
    ASSERT_FALSE(x.display().empty());
    testenv::TestServer server;
    for (int path = 0; path < 4; ++path)
        server.on("/answer" + std::to_string(path),
                  testenv::TestServer::Reply::text("<root/>").after(0.001 * (path + 1)));
    constexpr int kCycles = 25;
    testenv::ChildProcess helper({windowCloseHelper(), "cycles", server.baseURL(), std::to_string(kCycles)},
                                 onDisplay(x));
    ASSERT_TRUE(helper.started());
    const auto exit = helper.wait();
    EXPECT_TRUE(exit.ended && !exit.signalled && exit.code == 0) << describe(exit, helper);
    EXPECT_EQ(helper.errorOutput().find("X Error"), std::string::npos) << helper.errorOutput();
    EXPECT_NE(helper.output().find("25 of 25 windows opened and closed"), std::string::npos) << helper.output();
    EXPECT_GT(server.requestCount(), 0u) << "the windows had requests in flight";
}

// What a late wake-up leads to, made to happen at once: the refusal of a message to a window that
// is gone is let go while the window is open; any other error still ends the process as before.
TEST(WindowClose, AMessageForAWindowThatIsGoneIsLetGoOtherErrorsAreNot) {
    testenv::VirtualDisplay x;
    ASSERT_FALSE(x.display().empty());
    struct Case {
        const char* mode;
        int code;
        const char* said;       // on standard output
        const char* errorSaid;  // on standard error; nullptr: no X error
    } cases[] = {
        {"stale-message", 0, "errors let go: 1", nullptr},
        {"other-error", 1, "", "X_MapWindow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        testenv::ChildProcess helper({windowCloseHelper(), c.mode}, onDisplay(x));
        ASSERT_TRUE(helper.started());
        const auto exit = helper.wait();
        EXPECT_TRUE(exit.ended && !exit.signalled) << describe(exit, helper);
        EXPECT_EQ(exit.code, c.code) << describe(exit, helper);
        EXPECT_NE(helper.output().find(c.said), std::string::npos) << helper.output();
        const std::string errors = helper.errorOutput();
        if (c.errorSaid) {
            EXPECT_NE(errors.find(c.errorSaid), std::string::npos) << errors;
        } else {
            EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
        }
    }
}
