/*
 * Keeps at most one delayed task on the main run loop; its id in the shared state doubles as the
 * pending flag, set by request() and zeroed by releaseNow().
 */
#include "platform/foundation/HeapRelease.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace yv {
namespace {
struct State {
    RunLoop::TaskId pending = 0;
    double lastRelease = -INFINITY;
    size_t releases = 0;
    std::function<void()> release;
};
State& state() {
    static State s;
    return s;
}

void releaseNow() {
    State& s = state();
    // Zeroed before the release runs, so a request() made from inside it can post the next task.
    s.pending = 0;
    s.lastRelease = RunLoop::main().now();
    ++s.releases;
    if (s.release)
        s.release();
    else
        malloc_trim(0);
}
}  // namespace

void HeapRelease::request() {
    State& s = state();
    if (pending()) return;
    RunLoop& loop = RunLoop::main();
    const double now = loop.now();
    // With the last release at 10 s, a request at 10.5 runs at 13 and one at 12.5 runs at 13.5.
    const double at = std::max(now + kCalmDelay, s.lastRelease + kMinInterval);
    s.pending = loop.postAt(at, releaseNow);
}

bool HeapRelease::pending() { return state().pending != 0; }

size_t HeapRelease::releases() { return state().releases; }

void HeapRelease::resetForTesting(std::function<void()> release) {
    State& s = state();
    // Dropping the id alone would leave the old task to run against the fresh state.
    if (s.pending != 0) RunLoop::main().cancel(s.pending);
    s = State{};
    s.release = std::move(release);
}

}  // namespace yv
