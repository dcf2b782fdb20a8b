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
// that clips it (see clippedTexts), lies partly under a bar or a card (textsPartlyHidden) or is drawn
// over another text (overlappingTexts), when a message is not in Chinese (messagesNotInChinese), when
// the status bar's ink the platform chose reads under 4.5:1 over what is behind it (statusBarContrast;
// a screen that asks for its style gets a note instead), when its picture shows cut, faint or
// covered text or a row off centre that the screen's design does not explain (SeenChecks.h,
// TourExplanations.h; explained ones are noted, and every one is listed in the stop's dump), when
// its picture shows a picture drawn larger than its pixels
// (yv::CairoCanvas::setEnlargedPictureObserver) or a picture drawn from a document at a size the
// build did not render it at (yv::DrawingRenderer::setRequestObserver: a run at the device scale
// never loads the renderer), when the application logged a warning or an error, or when its files
// could not be written.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/tour/TourChecks.h"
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
    // What the screen on top showed (see whatScreenShows), and the failure message or the first
    // content found.
    ScreenShows shows = ScreenShows::Nothing;
    std::string showsWhat;
    // In a run against a failing service: what went otherwise than in a run against the working
    // one (steps that could not do something, another screen on top, what the application
    // logged), reported without failing the stop. In any run: a status bar hard to read in the
    // style its screen asks for, and what the checks of its picture found that the screen's design
    // explains (with why).
    std::vector<std::string> notes;
    bool reached() const { return shownScreen == expectedScreen; }
    bool ok() const { return failures.empty(); }
};

struct Report {
    std::vector<StopResult> stops;
    bool underServiceFault = false;  // a run against a failing service
    // Ended before its last stop (RunControl::stopRequested); `plannedStops` is how many it had.
    bool interrupted = false;
    size_t plannedStops = 0;
    // Every stop visited is ok, and the tour was not interrupted.
    bool ok() const;
    // One line per stop: number, name, expected and shown screen, "ok" or the failures (and a
    // last line when the tour was interrupted).
    std::string summary() const;
    // How many stops showed content, a failure message and nothing, and how many reached their
    // screen, on one line.
    std::string showsCounts() const;
};

// A run against a failing service (see TourFaultServer.h). Steps may not reach their screens
// there, since many ways pass through lists that never loaded: a stop fails when the screen on
// top shows nothing (neither content nor a failure message, also none that came and went during
// the stop, as a toast does), besides the checks of every run
// that do not depend on the service (missing pictures, cut text, files). Requests left
// unanswered time out on the clock (Driver::serviceMayFail).
struct FaultRun {
    // Called before each stop with its index and the number of stops (to kill the service
    // midway, say).
    std::function<void(size_t index, size_t count)> beforeStop;
    // The service answers every request but web pages as it should: a stop whose screen shows
    // nothing when everything loads (Stop::showsNothingWhenLoaded) may show nothing.
    bool failsOnlyPages = false;
};

// How a run is followed and ended early (the application's --tour).
struct RunControl {
    // Called once each stop's files are written, with its number (from 1), the number of stops
    // and its result.
    std::function<void(size_t number, size_t count, const StopResult& stop)> afterStop;
    // Looked at before each stop: true ends the tour there; the report then says so.
    std::function<bool()> stopRequested;
};
// A stop as the tour's progress shows it: "<n> of <count>  <name>  <screen>  ok" (or the screen
// shown and "FAILED"), then the stop's failures (and what it showed, against a failing service),
// one per line.
std::string progressLines(size_t number, size_t count, const StopResult& stop, bool underServiceFault);

// Runs the stop lists in order into `directory` (created when missing). `atStop`, when given,
// is called at each stop once its files are written, with the screen still shown (benchmarks
// measure the screens there).
Report run(const std::vector<StopList>& lists, const std::string& directory,
           const std::function<void(const StopResult&)>& atStop = {});
// The same against a failing service.
Report run(const std::vector<StopList>& lists, const std::string& directory, const FaultRun& fault);
// The whole tour (allStopLists()).
Report run(const std::string& directory);
// The stop lists, followed and ended early by `control`, against a failing service when `fault`
// is given.
Report run(const std::vector<StopList>& lists, const std::string& directory, const RunControl& control,
           const FaultRun* fault = nullptr);

}  // namespace yv::tour
