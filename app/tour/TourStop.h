#pragma once
// One stop of the tour: plain data and the step that brings the application there.
//
// A subsystem lists its stops in its own file (ShellTourStops.cpp, CoverTourStops.cpp, ...), in
// the order the tour visits them; TourStops.cpp joins the lists in a fixed order. Each list
// starts from the home screen (tab 0 with nothing laid over it); each later stop of a list
// starts where the previous one left the application. A step drives the application only as a
// user would (taps, typing, links other applications open) through the Driver; the tour then
// lets the application settle, checks the screen and writes the stop's picture and view dump.
//
// To add a stop, append one entry to the subsystem's list:
//   {"cover-search", "YVSearchViewController", [](yv::tour::Driver& d) { d.tapText("搜索"); }},
namespace yv::tour {

class Driver;

struct Stop {
    const char* name;            // unique, file-name safe: the files are "<nn>-<name>.png/.txt"
    const char* expectedScreen;  // class name of the screen on top at this stop
    void (*step)(Driver& driver);
};

}  // namespace yv::tour
