#pragma once
// The tour: visits every screen that is built, in the running application, and writes for each
// stop "<dir>/<nn>-<name>.png" (the screen) and "<dir>/<nn>-<name>.txt" (the screen's class and
// every window's view tree), plus "<dir>/tour.txt", one line per stop.
//
// The application must be launched (UIApplicationLaunch with the application delegate) and the
// main run loop must run on a manual clock. Each stop list starts from the home screen (but one
// that starts at the launch) and its preparation; a stop fails when its step or the preparation
// could not do something, when another screen than the expected one is on top, when the screen
// asked for a picture the resources lack (listed by name), when a text on it is cut by a view
// that clips it (see clippedTexts), when the application logged a warning or an error, or when
// its files could not be written.
#include <functional>
#include <string>
#include <vector>

#include "app/tour/TourStop.h"

namespace yv::tour {

struct StopResult {
    std::string name;
    std::string expectedScreen;
    std::string shownScreen;
    std::string picturePath;
    std::string dumpPath;
    std::string dump;
    std::vector<std::string> failures;
    bool ok() const { return failures.empty(); }
};

struct Report {
    std::vector<StopResult> stops;
    bool ok() const;
    // One line per stop: number, name, expected and shown screen, "ok" or the failures.
    std::string summary() const;
};

// Runs the stop lists in order into `directory` (created when missing). `atStop`, when given,
// is called at each stop once its files are written, with the screen still shown (benchmarks
// measure the screens there).
Report run(const std::vector<StopList>& lists, const std::string& directory,
           const std::function<void(const StopResult&)>& atStop = {});
// The whole tour (allStopLists()).
Report run(const std::string& directory);

}  // namespace yv::tour
