#pragma once
// Gives the allocator's free pages back to the system at calm moments.
//
// glibc keeps the pages of freed blocks resident inside its heaps until a block at the top is
// freed; a screen that went away leaves most of its pictures' and views' pages so, among blocks
// still in use. A release (malloc_trim) returns every free page of every arena. It costs a
// millisecond or two on the main thread, and the pages it returns are faulted in again when they
// are next used, so it is asked for when a screen has gone (a controller finished disappearing)
// and runs once things are calm: kCalmDelay seconds of the main run loop's clock after the first
// request that found none pending, and never sooner than kMinInterval after the last release.
// Requests meanwhile join the pending one. Main thread only.
#include <cstddef>
#include <functional>

namespace yv {

class HeapRelease {
public:
    // Seconds from the request to the release: what the screen held has gone with it, and the
    // screen shown instead has drawn its first frames and taken the answers and pictures it
    // asked for as it appeared (a release among those would hand back pages they take again).
    static constexpr double kCalmDelay = 1.0;
    // Least seconds between two releases.
    static constexpr double kMinInterval = 3.0;

    static void request();
    // Whether a release is waiting to run.
    static bool pending();
    // Releases run so far (since the last reset).
    static size_t releases();
    // Tests: what a release does instead of malloc_trim (null restores it). Also forgets the
    // pending release and the time of the last one, as at the start of a process.
    static void resetForTesting(std::function<void()> release = {});
};

}  // namespace yv
