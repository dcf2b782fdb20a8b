// yovena: the application. See app/src/YovenaOptions.h for the command line.
#include <malloc.h>

#include <chrono>
#include <cstdio>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "app/src/StopSignals.h"
#include "app/src/YovenaOptions.h"
#include "app/src/YovenaRun.h"
#include "platform/foundation/DateFormatter.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // The allocator, before any thread allocates (docs/decisions/platform.md, "The tour's peak
    // memory"). Two arenas instead of eight a processor: every thread that allocates (the parse
    // pool, the renderers, the demo service, the network) kept one of its own, each with its own
    // free pages. A fixed threshold for blocks of their own: glibc's moves up to the largest block
    // freed, after which pictures the size of the screen (2.8 MB: backgrounds, snapshots, blurs)
    // came from the heap, where the pages they leave stay resident among smaller blocks. Not
    // lower: the off-screen groups a frame makes of part of the screen (a half screen is 1.4 MB)
    // would then be mapped and faulted in anew in every frame.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
    // Before any thread starts: they inherit the blocked stop signals (StopSignals.h).
    yv::app::takeStopSignals();
    // Lines reach a pipe as they are written (the tour's progress, read by scripts and people).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // First, while no other thread holds the dynamic loader: the crash handler's unwinder, which
    // the launch would otherwise wait for until the network libraries were loaded (yv::app::run
    // starts loading them).
    UncaughtExceptionHandler::loadUnwinder();
    // ICU's date data load beside the launch: it writes the crash report's header and makes a
    // provider.
    yv::DateFormatter::prepareSharedInBackground(
        {YVStatisticsManager::kDatePattern, YVDataProvider::kAnswerDateFormat});
    std::string error;
    auto options = yv::app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "yovena: %s\n%s", error.c_str(), yv::app::usage().c_str());
        return 2;
    }
    return yv::app::run(*options, argc, argv, started);
}
