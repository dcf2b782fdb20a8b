#pragma once
// One stop of the tour: plain data and the step that brings the application there.
//
// A subsystem lists its stops in its own file (ShellTourStops.cpp, CoverTourStops.cpp, ...), in
// the order the tour visits them; TourStops.cpp names the lists and joins them in a fixed order.
// Each list starts from the home screen (tab 0 with nothing laid over it), after its own
// preparation, so it runs alone as well as after the others; each later stop of a list starts
// where the previous one left the application. A step drives the application only as a
// user would (taps, typing, links other applications open) through the Driver; the tour then
// lets the application settle, checks the screen and writes the stop's picture and view dump.
//
// To add a stop, append one entry to the subsystem's list:
//   {"cover-search", "YVSearchViewController", [](yv::tour::Driver& d) { d.tapText("搜索"); }},
#include <vector>

namespace yv::tour {

class Driver;

struct Stop {
    const char* name;            // unique, file-name safe: the files are "<nn>-<name>.png/.txt"
    const char* expectedScreen;  // class name of the screen on top at this stop
    void (*step)(Driver& driver);
    // The screen shows no words and no picture of its own even when everything loads (its design
    // shows nothing there): against a service that fails only where this screen does not ask,
    // showing nothing is not a fault.
    bool showsNothingWhenLoaded = false;
};

// A subsystem's stops and what they start from.
struct StopList {
    const char* name;  // the subsystem's, file-name safe ("login", "shell", ...)
    std::vector<Stop> stops;
    // Brings the application, once at home, to the state the list starts from where a fresh
    // launch is not that state (somebody signed in, a first visit over), as a user would. It
    // does nothing where the application already is so (after the earlier lists of the whole
    // tour). Null: the home screen of a fresh launch is enough.
    void (*prepare)(Driver& driver) = nullptr;
    // The list starts where the launch of a fresh installation leaves the application (its
    // first-time screens), not at home: it must come first in a run.
    bool startsAtLaunch = false;
};

}  // namespace yv::tour
