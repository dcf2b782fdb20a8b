// The window opened and closed in a process of its own, where an X error can end the process as
// it would end the application (the X library's default handler exits with code 1):
//
//   uikit_window_close_helper cycles <server URL> <n>
//     opens and closes the window n times in a row with requests in flight throughout: each frame
//     keeps two requests to the server's /answer0 .. /answer3 going, whose answers (from the HTTP
//     client's transfer loop) wake the waiting window through SDL; each window ends after 20 to
//     60 ms through its own ending (its time is up), between and during those wake-ups.
//   uikit_window_close_helper stale-message
//     while the window is open, sends a message to a window that is gone (on an X connection of
//     its own, as SDL's wake-ups go) and waits for the X server's answer.
//   uikit_window_close_helper other-error
//     while the window is open, asks the X server to show a window that is gone.
//
// Prints what it did on standard output; exit code 0 when every window opened and closed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSURLRequest.h"
#include "platform/uikit/UISDLWindow.h"
#include "platform/uikit/UISDLX11Errors.h"

// Last: its macros (Success, None, ...) would rename what the headers above declare.
#include <X11/Xlib.h>

namespace {
int cycles(const std::string& server, int count) {
    int failures = 0;
    int inFlight = 0;  // main thread only
    for (int cycle = 0; cycle < count; ++cycle) {
        UISDLWindowOptions options;
        options.zoom = 0.5;
        // The close falls at another point of the frames and wake-ups each time.
        options.maxSeconds = 0.02 + 0.01 * (cycle % 5);
        options.onFrame = [&server, &inFlight] {
            for (int path = 0; inFlight < 2; path = (path + 1) % 4) {
                ++inFlight;
                auto op =
                    HTTPRequestOperation::operationWithRequest(NSURLRequest(server + "/answer" + std::to_string(path)));
                op->setCompletionBlockWithSuccess([&inFlight](auto&, auto&) { --inFlight; },
                                                  [&inFlight](auto&, auto&) { --inFlight; });
                op->start();
            }
        };
        if (runSDLWindow(options) != 0) ++failures;
    }
    std::printf("%d of %d windows opened and closed\n", count - failures, count);
    return failures ? 3 : 0;
}

// Opens the window and, at its first frame, makes the X server refuse a request about a window
// that is gone: XSendEvent (a late wake-up) or XMapWindow.
int refusedRequest(bool message) {
    bool done = false;
    UISDLWindowOptions options;
    options.zoom = 0.5;
    options.maxSeconds = 0.2;
    options.onFrame = [&done, message] {
        if (done) return;
        done = true;
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(display, gone);
        if (message) {
            XEvent event;
            std::memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = gone;
            event.xclient.format = 8;
            XSendEvent(display, gone, False, NoEventMask, &event);
        } else {
            XMapWindow(display, gone);
        }
        XSync(display, False);
        XCloseDisplay(display);
        std::printf("the X server refused a request\n");
    };
    const int rc = runSDLWindow(options);
    std::printf("errors let go: %d\n", yv::SDLX11ErrorGuard::errorsLetGo());
    return rc;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    yv::Sandbox::setHome(yv::Sandbox::makeTemporaryFolder("yv-window-close"));
    if (mode == "cycles" && argc == 4) return cycles(argv[2], std::atoi(argv[3]));
    if (mode == "stale-message" && argc == 2) return refusedRequest(true);
    if (mode == "other-error" && argc == 2) return refusedRequest(false);
    std::fprintf(stderr, "usage: uikit_window_close_helper cycles <server URL> <n> | stale-message | other-error\n");
    return 2;
}
