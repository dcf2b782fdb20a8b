#include "app/tour/Tour.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <utility>

#include "TMCommon/TMHelpers/TMLog.h"
#include "app/tour/SeenChecks.h"
#include "app/tour/TourChecks.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourExplanations.h"
#include "app/tour/TourStops.h"
#include "platform/foundation/Locked.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIGraphics.h"

namespace yv::tour {
namespace {
// Clock seconds the application runs after each step before its screen is taken.
constexpr double kSettleAfterStep = 1.0;

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Warnings and errors the application logs while the tour runs (from any thread).
class LogWatch {
public:
    LogWatch() {
        TMLog::setObserver([this](const std::string& level, const std::string& message) {
            if (level != "WARN" && level != "ERROR") return;
            lines_.withLocked([&](std::vector<std::string>& lines) { lines.push_back(level + " " + message); });
        });
    }
    ~LogWatch() { TMLog::setObserver(nullptr); }
    std::vector<std::string> take() {
        return lines_.withLocked([](std::vector<std::string>& lines) { return std::exchange(lines, {}); });
    }

private:
    yv::Locked<std::vector<std::string>> lines_;
};

std::string numbered(int n, const char* name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", n);
    return prefix + std::string(name);
}

std::string describeEnlarged(const yv::CairoCanvas::EnlargedPicture& p) {
    char size[96];
    std::snprintf(size, sizeof size, "%d×%d pixels shown at %.0f×%.0f", p.pixelWidth, p.pixelHeight, p.shownWidth,
                  p.shownHeight);
    return (p.name.empty() ? std::string("a downloaded picture") : "\"" + p.name + "\"") + " (" + size + ")";
}

std::string describeRendering(const yv::DrawingRenderer::Request& r) {
    char size[96];
    std::snprintf(size, sizeof size, "%d×%d pixels asked for at %d×%d", r.pictureWidth, r.pictureHeight, r.width,
                  r.height);
    return "\"" + r.name + "\" (" + size + ")";
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

StopResult visit(const Stop& stop, int number, Driver& driver, LogWatch& log, const std::string& directory,
                 const FaultRun* fault) {
    StopResult r;
    r.name = stop.name;
    r.expectedScreen = stop.expectedScreen;
    // Each stop lists every missing picture it asks for, also those an earlier stop asked for.
    UIImage::forgetMissingNames();
    // Pictures drawn at a size the build did not render (resources/rendered-sizes.txt) are
    // rendered by librsvg, which a run at the device scale never loads.
    // The renderer reports from its own threads.
    yv::Locked<std::vector<std::string>> rendering;
    yv::DrawingRenderer::setRequestObserver([&](const yv::DrawingRenderer::Request& request) {
        rendering.withLocked([&](std::vector<std::string>& names) { names.push_back(describeRendering(request)); });
    });
    driver.startWatchingForFailures();
    try {
        if (stop.step) stop.step(driver);
        driver.settle(kSettleAfterStep);
    } catch (const std::exception& e) {
        driver.fail(std::string("the step threw: ") + e.what());
    }
    r.failures = std::exchange(driver.failures, {});
    const auto missing = UIImage::missingNames();
    if (!missing.empty()) r.failures.push_back("asks for pictures that do not exist: " + joined(missing));
    for (auto& line : log.take()) {
        const bool missingPicture = std::any_of(missing.begin(), missing.end(), [&](const std::string& name) {
            return line == "WARN " + UIImage::missingNameWarning(name);
        });
        if (!missingPicture) r.failures.push_back("the application logged: " + line);
    }

    auto* screen = Driver::visibleScreen();
    r.shownScreen = Driver::screenClassName(screen);
    if (r.shownScreen != r.expectedScreen)
        r.failures.push_back("expected " + r.expectedScreen + " on top, found " + r.shownScreen);
    r.shows = whatScreenShows(screen, &r.showsWhat);
    if (fault && r.shows != ScreenShows::Failure && !driver.failureSeen.empty()) {
        // A toast or a cover's message that came and went during the stop was seen all the same.
        r.shows = ScreenShows::Failure;
        r.showsWhat = driver.failureSeen + " (came and went)";
    }
    if (fault) {
        // What the failing service changes is noted; a screen showing nothing fails the stop.
        r.notes = std::exchange(r.failures, {});
        if (r.shows == ScreenShows::Nothing && !(fault->failsOnlyPages && stop.showsNothingWhenLoaded))
            r.failures.push_back("the screen shows nothing: neither content nor a failure message");
        // A partition, not remove_if: the missing pictures' lines are kept whole at the end
        // (remove_if leaves the tail's strings moved from).
        auto noted = std::stable_partition(r.notes.begin(), r.notes.end(), [](const std::string& note) {
            return !note.starts_with("asks for pictures that do not exist");
        });
        r.failures.insert(r.failures.end(), noted, r.notes.end());
        r.notes.erase(noted, r.notes.end());
    }

    const std::string base = (std::filesystem::path(directory) / numbered(number, stop.name)).string();
    const std::string windows = Driver::dumpScreen();
    if (windows.empty()) r.failures.push_back("the view dump is empty");
    r.dump = "screen: " + r.shownScreen + "\n" + windows;
    r.dumpPath = base + ".txt";
    // Text is checked as the picture shows it: clipped to what its clipping views were as the
    // picture began, placed where drawing left it.
    const auto clips = clipsBeforeDrawing();
    r.picturePath = base + ".png";
    // Pictures are checked as the picture shows them: none drawn larger than its pixels.
    std::vector<std::string> enlarged;
    yv::CairoCanvas::setEnlargedPictureObserver([&](const yv::CairoCanvas::EnlargedPicture& p) {
        const std::string line = describeEnlarged(p);
        if (std::find(enlarged.begin(), enlarged.end(), line) == enlarged.end()) enlarged.push_back(line);
    });
    // One picture serves the file and the checks of what it shows.
    auto frame = UIRender::renderScreen();
    const bool written = frame->writePNG(r.picturePath);
    yv::CairoCanvas::setEnlargedPictureObserver(nullptr);
    yv::DrawingRenderer::setRequestObserver(nullptr);
    const auto rendered = rendering.withLocked([](std::vector<std::string>& names) { return std::move(names); });
    if (!written) r.failures.push_back("cannot write " + r.picturePath);
    if (!enlarged.empty()) r.failures.push_back("draws pictures larger than their pixels: " + joined(enlarged));
    if (!rendered.empty())
        r.failures.push_back("draws pictures at sizes the build does not render (resources/rendered-sizes.txt): " +
                             joined(rendered));
    for (auto& cut : clippedTexts(clips)) r.failures.push_back("cut text: " + cut);
    for (auto& under : textsPartlyHidden()) r.failures.push_back("text partly hidden: " + under);
    for (auto& both : overlappingTexts()) r.failures.push_back("texts over each other: " + both);
    for (auto& message : messagesNotInChinese()) r.failures.push_back("message not in Chinese: " + message);
    for (auto& band : textsInStatusBarBand()) r.failures.push_back("drawn in the status bar's band: " + band);
    for (auto& row : rowsWithEmptyBody()) r.failures.push_back("list row with an empty body: " + row);
    for (auto& spinner : spinnersOverTexts()) r.failures.push_back("spinner over a text: " + spinner);
    // As a screen reader finds the screen: whatever a person can act on is named in words.
    for (auto& unnamed : yv::accessibility::unnamedActionableElements())
        r.failures.push_back("control a screen reader cannot name: " + unnamed);
    // Cut, faint and covered text and rows off centre: a finding the screen's design explains is
    // noted with why, any other fails the stop. The stop's dump lists them all.
    std::string seen;
    for (const Finding& finding : findFaults(*frame)) {
        if (const Explanation* e = explanationOf(r.shownScreen, finding)) {
            r.notes.push_back(finding.line() + " (explained: " + e->why + ")");
            seen += "  explained: " + finding.line() + " (" + e->why + ")\n";
        } else {
            r.failures.push_back(finding.line());
            seen += "  FAULT: " + finding.line() + "\n";
        }
    }
    frame.reset();
    r.dump += "checks of what the picture shows:\n" + (seen.empty() ? std::string("  nothing found\n") : seen);
    if (!writeText(r.dumpPath, r.dump)) r.failures.push_back("cannot write " + r.dumpPath);
    // Where the screen asks for its status bar's style, its design chose the look: noted.
    const StatusBarContrast bar = statusBarContrast();
    for (auto& faint : bar.unreadable())
        (bar.styleAsked ? r.notes : r.failures).push_back("status bar hard to read over what is behind it: " + faint);
    return r;
}
}  // namespace

namespace {
// A stop's line under `heading`, then its failures, what it showed and its notes.
std::string describeStop(const std::string& heading, const StopResult& s, bool underServiceFault) {
    std::string text = heading + "  " + s.expectedScreen;
    if (s.shownScreen != s.expectedScreen) text += " (shown: " + s.shownScreen + ")";
    text += s.ok() ? "  ok\n" : "  FAILED\n";
    for (auto& f : s.failures) text += "    " + f + "\n";
    if (underServiceFault)
        text += std::string("    shows ") + screenShowsName(s.shows) + (s.showsWhat.empty() ? "" : ": " + s.showsWhat) +
                "\n";
    for (auto& n : s.notes) text += "    note: " + n + "\n";
    return text;
}
}  // namespace

std::string progressLines(size_t number, size_t count, const StopResult& stop, bool underServiceFault) {
    return describeStop(std::to_string(number) + " of " + std::to_string(count) + "  " + stop.name, stop,
                        underServiceFault);
}

bool Report::ok() const {
    if (interrupted) return false;
    for (auto& s : stops)
        if (!s.ok()) return false;
    return !stops.empty();
}

std::string Report::summary() const {
    std::string text;
    int n = 0;
    for (auto& s : stops) text += describeStop(numbered(++n, s.name.c_str()), s, underServiceFault);
    if (stops.empty()) text += "no stops\n";
    if (interrupted)
        text +=
            "interrupted after " + std::to_string(stops.size()) + " of " + std::to_string(plannedStops) + " stops\n";
    return text;
}

std::string Report::showsCounts() const {
    size_t content = 0, failure = 0, reached = 0;
    std::vector<std::string> nothing;
    for (auto& s : stops) {
        content += s.shows == ScreenShows::Content;
        failure += s.shows == ScreenShows::Failure;
        if (s.shows == ScreenShows::Nothing) nothing.push_back(s.name);
        reached += s.reached();
    }
    return std::to_string(stops.size()) + " stops: " + std::to_string(content) + " content, " +
           std::to_string(failure) + " failure message, " + std::to_string(nothing.size()) + " nothing" +
           (nothing.empty() ? "" : " (" + joined(nothing) + ")") + "; " + std::to_string(reached) +
           " reached their screen\n";
}

namespace {
Report runLists(const std::vector<StopList>& lists, const std::string& directory, const RunControl& control,
                const FaultRun* fault) {
    Report report;
    report.underServiceFault = fault != nullptr;
    size_t count = 0;
    for (auto& list : lists) count += list.stops.size();
    report.plannedStops = count;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    LogWatch log;
    int number = 0;
    for (auto& list : lists) {
        if (list.stops.empty()) continue;
        if (control.stopRequested && control.stopRequested()) {
            report.interrupted = true;
            break;
        }
        Driver driver;
        driver.serviceMayFail = fault != nullptr;
        if (!list.startsAtLaunch) driver.returnHome();
        // What the preparation could not do counts against the list's first stop.
        if (list.prepare) list.prepare(driver);
        for (auto& stop : list.stops) {
            if (control.stopRequested && control.stopRequested()) {
                report.interrupted = true;
                break;
            }
            if (fault && fault->beforeStop) fault->beforeStop(static_cast<size_t>(number), count);
            report.stops.push_back(visit(stop, ++number, driver, log, directory, fault));
            if (control.afterStop) control.afterStop(static_cast<size_t>(number), count, report.stops.back());
        }
        if (report.interrupted) break;
    }
    writeText((std::filesystem::path(directory) / "tour.txt").string(), report.summary() + report.showsCounts());
    return report;
}
}  // namespace

Report run(const std::vector<StopList>& lists, const std::string& directory,
           const std::function<void(const StopResult&)>& atStop) {
    RunControl control;
    if (atStop) control.afterStop = [&atStop](size_t, size_t, const StopResult& stop) { atStop(stop); };
    return runLists(lists, directory, control, nullptr);
}

Report run(const std::vector<StopList>& lists, const std::string& directory, const FaultRun& fault) {
    return runLists(lists, directory, {}, &fault);
}

Report run(const std::string& directory) { return run(allStopLists(), directory); }

Report run(const std::vector<StopList>& lists, const std::string& directory, const RunControl& control,
           const FaultRun* fault) {
    return runLists(lists, directory, control, fault);
}

}  // namespace yv::tour
