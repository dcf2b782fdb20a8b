/*
 * Turns the command line into an Options value, and supplies the help text and the display test
 * that picks the default mode. The parser walks the arguments once from left to right, so a later
 * mode or value replaces an earlier one, and it checks how options go together only after that
 * walk. The first problem found is described in the error string and ends the parse with no
 * options at all.
 */
#include "app/src/YovenaOptions.h"

#include <cmath>
#include <cstdlib>

#include "app/tour/TourFaultServer.h"

namespace yv::app {
namespace {
// The whole text must be one finite number of zero or more. strtod leaves `end` at the first
// character it could not use, so "1.5x" fails on the x and "abc" on its first letter. "inf", "nan"
// and an overflowing "1e999" are stopped by isfinite, "-1" by the sign test.
std::optional<double> number(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*end || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}
}  // namespace

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (v && *v) return true;
    }
    return false;
}

std::string usage() {
    return "usage: yovena [--window | --headless] [--seconds S] [--screenshot FILE] [--zoom Z] [--service URL]\n"
           "              [--open-url URL [--source-application ID]]\n"
           "       yovena --tour DIR [--service URL | --service-fault "
           "refuse|garbage|half-xml|html-500|silent|killed|\n"
           "              folded-head|deep-page|unclosed-page|bad-css]\n"
           "       yovena --help\n"
           "\n"
           "  --window, --headless  with a window (the default when there is a display) or without\n"
           "  --seconds S           stop after S seconds (headless: 0 stops after the first frame)\n"
           "  --screenshot FILE     headless: the last screen as a PNG\n"
           "  --zoom Z              the window's first size, window pixels per pixel of the phone\n"
           "                        (1: 640 x 1136; default: the largest that fits the display)\n"
           "  --service URL         the service's API server, e.g. http://127.0.0.1:18080\n"
           "  --open-url URL        open the application with a link (--source-application ID: from)\n"
           "  --tour DIR            visit every screen, writing a picture and a dump per stop into DIR\n"
           "  --service-fault KIND  the tour against a failing service\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    o.mode = hasDisplay() ? Options::Mode::Window : Options::Mode::Headless;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // On success this also steps `i` past the value, so that the loop does not read it as an
        // argument of its own. `value` was fetched before the step and stays valid after it.
        auto needValue = [&]() -> const char* {
            if (!value)
                error = arg + " needs a value";
            else
                ++i;
            return value;
        };
        // Returns at once: arguments after it are not looked at and the checks below the loop are
        // skipped, but a bad argument before it has already failed.
        if (arg == "--help" || arg == "-h") {
            o.mode = Options::Mode::Help;
            return o;
        }
        if (arg == "--window") {
            o.mode = Options::Mode::Window;
        } else if (arg == "--headless") {
            o.mode = Options::Mode::Headless;
        } else if (arg == "--tour") {
            if (!needValue()) return std::nullopt;
            o.mode = Options::Mode::Tour;
            o.tourDirectory = value;
        } else if (arg == "--seconds" || arg == "--zoom") {
            if (!needValue()) return std::nullopt;
            auto v = number(value);
            if (!v) {
                error = arg + " needs a number";
                return std::nullopt;
            }
            if (arg == "--seconds")
                o.seconds = *v;
            else
                o.zoom = *v;
        } else if (arg == "--screenshot") {
            if (!needValue()) return std::nullopt;
            o.screenshot = value;
        } else if (arg == "--service") {
            if (!needValue()) return std::nullopt;
            o.service = value;
        } else if (arg == "--service-fault") {
            if (!needValue()) return std::nullopt;
            // Checked here because runTour takes a name it cannot find as no fault at all and
            // would run the ordinary tour.
            if (!tour::serviceFaultNamed(value)) {
                error = std::string("unknown kind of service fault ") + value;
                return std::nullopt;
            }
            o.serviceFault = value;
        } else if (arg == "--open-url" || arg == "--source-application") {
            // Only steps over the value, so that the link or identifier is not reported as an
            // unknown argument.
            if (!needValue()) return std::nullopt;
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    // Waits for the end of the loop because --tour or --service may come after --service-fault.
    if (!o.serviceFault.empty() && (o.mode != Options::Mode::Tour || !o.service.empty())) {
        error = "--service-fault goes with --tour and without --service";
        return std::nullopt;
    }
    // Reached by an empty value, as in --tour "": needValue refuses only a missing one.
    if (o.mode == Options::Mode::Tour && o.tourDirectory.empty()) {
        error = "--tour needs a folder";
        return std::nullopt;
    }
    return o;
}

}  // namespace yv::app
