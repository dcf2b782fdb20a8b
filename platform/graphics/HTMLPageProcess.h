#pragma once
// The page helper process as the web view sees it: requests for the page engine
// (HTMLPageEngine.h) go to one helper program (yv-page-helper, found beside the application's
// modules: ProgramFolders::helpers) over a socket pair, one at a time, from a thread of this
// class's own; each answer comes back on the main queue. The main thread never waits for one.
//
// The helper is started ahead (startAhead, as the application launches, on that thread) or when
// the first request comes, and serves every page after it. It runs under hard limits (Limits):
// address space, stack, and processor time for each request (each layout of a page on its own,
// more for a page that has handed in more bytes). A request it does not take and answer within
// its deadline on the wall clock (a stopped or starved helper) ends it, so it holds the requests
// behind it for that long at most. When it crashes, is killed or passes a limit, the request it
// was carrying out is answered with nothing, and the next request starts a fresh helper (whose
// engine knows none of the documents: their next request answers UnknownDocument, and the asker
// sends them again).
//
// Main thread: send, setLimits, startAhead. Any thread: requestsInFlight, figures.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/HTMLPageEngine.h"

namespace yv {

class HTMLPageProcess {
public:
    struct Limits {
        // Processor time of one request: cpuSeconds, and cpuSecondsPerMB for each MiB the
        // request's page (with its frames) has handed the helper so far (pages, style sheets),
        // cpuSecondsMost at most (cpuSecondsFor). Why these figures: docs/decisions/platform.md,
        // "Web page budgets".
        double cpuSeconds = 1;
        double cpuSecondsPerMB = 3;
        double cpuSecondsMost = 3;
        uint64_t addressSpaceBytes = 448ull << 20;
        uint64_t stackBytes = 8ull << 20;
        // A request not taken and answered within wallTimesCPU times its processor time and
        // wallSeconds more on the wall clock (the helper stopped, or starved beyond reason) ends the helper
        // like one past its limit.
        double wallTimesCPU = 3;
        double wallSeconds = 5;

        double cpuSecondsFor(uint64_t pageBytes) const;
        double wallSecondsFor(uint64_t pageBytes) const {
            return wallTimesCPU * cpuSecondsFor(pageBytes) + wallSeconds;
        }
    };
    static HTMLPageProcess& shared();

    // The snapshot the request asked for, or nothing when the helper went while carrying it out
    // (or could not be started). Requests that describe nothing are answered with nothing as
    // soon as they are sent.
    using Answer = std::function<void(std::optional<HTMLPageSnapshot>)>;
    void send(const HTMLPageRequest& request, Answer answer);

    // Starts the helper on this class's thread when none runs (or when the limits changed since
    // it started), so that the first page does not wait for it.
    void startAhead();

    // Requests sent and not yet answered (their answer not yet posted to the main queue).
    static int requestsInFlight();
    // Limits for the helpers from the next request on (a running helper is ended first).
    void setLimits(const Limits& limits);
    Limits limits() const;

    struct Figures {
        uint64_t helpersStarted = 0;
        uint64_t requests = 0;     // requests carried to a helper (each a layout when it describes)
        uint64_t helpersLost = 0;  // crashed, killed or past a limit
        // How the last one lost ended: the signal (SIGPROF past its processor time, SIGSEGV,
        // SIGABRT, SIGKILL when it was ended here), or minus its exit status.
        int lastEnd = 0;
        int64_t runningPid = 0;  // the helper running now, 0 when none
    };
    Figures figures() const;

    // The helper program's path.
    static std::string helperPath();

    struct State;

private:
    HTMLPageProcess();
    State* state_;
};

}  // namespace yv
