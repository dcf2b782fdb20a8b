#pragma once
// The page helper process as the web view sees it: requests for the page engine
// (HTMLPageEngine.h) go to one helper program (yv-page-helper, found beside the application's
// modules: ProgramFolders::helpers) over a socket pair, one at a time, from a thread of this
// class's own; each answer comes back on the main queue. The main thread never waits for one.
//
// The helper is started ahead (startAhead, as the application launches, on that thread) or when
// the first request comes, and serves every page after it. It runs under hard limits (Limits):
// address space, stack, and processor time for each request (each layout of a page on its own,
// more for a page that has handed in more bytes), and behind its wall
// (platform/tools/PageHelperWall.h says what it refuses): it is started with no signal blocked or
// ignored, in a process group of its own, and ended with its whole group. A request it does not
// take and answer within its deadline on the wall clock (a stopped or starved helper) ends it, so
// it holds the requests behind it for that long at most. When it crashes, is killed or passes a
// limit, the request it was carrying out is answered with nothing, and the next request starts a
// fresh helper (whose engine knows none of the documents: their next request answers
// UnknownDocument, and the asker sends them again).
//
// Every answer is read within the caps of htmlwire::Caps (HTMLWire.h) and parsed on this class's
// thread: an answer past a cap, longer than it says, followed by bytes nobody asked for, or not a
// snapshot at all is answered with nothing (its page fails as one that cannot be shown), and the
// helper that sent it is ended; the next request starts a fresh one.
//
// Main thread: send, setLimits, setHelperProgram, startAhead. Any thread: requestsInFlight,
// figures.
#include <sys/types.h>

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
    // (or could not be started). Requests that describe nothing (a document closed, say) wait
    // their turn in the one queue like any other, and are answered with nothing once the helper
    // has taken them.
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
    // Another program in its place from the next request on (empty: yv-page-helper again), one
    // that speaks the same bytes: the tests' stand-in for a helper a page has taken over.
    void setHelperProgram(const std::string& path);

    // Starts `program` (the helper, or the tests' build of it) as every helper is started: its
    // end of a new socket pair as descriptor 3, /dev/null as 0 to 2 and no other descriptor,
    // `limits` as its arguments, no signal blocked and every signal's default action, in a
    // process group of its own. The helper's pid and this end of the pair; pid -1 when it could
    // not be started.
    struct Started {
        pid_t pid = -1;
        int fd = -1;
    };
    static Started startHelper(const std::string& program, const Limits& limits);
    // Ends the helper's process group (SIGKILL) and waits for the helper: its wait status. The
    // socket's end stays the caller's to close.
    static int endHelper(pid_t pid);

    struct State;

private:
    HTMLPageProcess();
    State* state_;
};

}  // namespace yv
