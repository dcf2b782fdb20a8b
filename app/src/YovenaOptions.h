#pragma once
// The command line of the application executable `yovena`:
//
//   yovena [--window | --headless] [--seconds S] [--screenshot FILE] [--zoom Z]
//          [--service URL] [--open-url URL [--source-application ID]]
//   yovena --tour DIR [--service URL | --service-fault KIND]
//   yovena --help
//
// --window       the SDL2 window (the default when a display exists: DISPLAY or WAYLAND_DISPLAY)
// --headless     no window (the default without a display); prints the time from start to the
//                first rendered frame; runs until interrupted, or S seconds (0: exit after the
//                first frame), then writes the screen to FILE when given
// --tour DIR     drives the application through every built screen on a manual clock, in a
//                fresh sandbox, writing a picture and a view dump per stop into DIR and printing
//                "n of N" per stop as it is done; exit code 0 when every stop showed its screen,
//                128 + the signal's number when SIGINT or SIGTERM ended it early
// --service-fault KIND   the tour against a failing service (see app/tour/TourFaultServer.h):
//                refuse, garbage, half-xml, html-500, silent or killed (midway through the tour),
//                or hostile answers: folded-head, deep-page, unclosed-page or bad-css;
//                exit code 0 when every stop showed content or a failure message
// --service URL  the service's API server (scheme, host, port), e.g. http://127.0.0.1:18080;
//                without it the configuration's (YV_API_SERVER), except that the tour starts the
//                demo service in the application's process (from its module, beside the executable),
//                offering an update (the tour's first stop is the update alert); a demo service the
//                tour is given starts a fresh copy of its data for it, which offers one
// --zoom Z       the window's first size, in window pixels per pixel of the phone (1: 640 × 1136;
//                default: the largest that fits the display); the window can be resized
// --help, -h     prints the usage and exits
// --open-url, --source-application   the application is opened with that URL (see UIApplication)
#include <optional>
#include <string>

namespace yv::app {

struct Options {
    enum class Mode { Window, Headless, Tour, Help };
    Mode mode = Mode::Headless;
    std::string tourDirectory;
    std::optional<double> seconds;
    std::string screenshot;
    std::string service;
    std::string serviceFault;  // a kind of TourFaultServer.h, or empty
    double zoom = 0;           // 0: chosen from the display
};

// The options, or nothing with `error` set. Unknown arguments are errors; --open-url and
// --source-application are left for the application's launch options.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
std::string usage();
// True when a display is configured for windows.
bool hasDisplay();

}  // namespace yv::app
