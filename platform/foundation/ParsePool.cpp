/*
 * Builds the parse queue on first use and registers its stop for exit.
 */
#include "platform/foundation/ParsePool.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {
void stopParsingAtExit();
}

yv::WorkerQueue& yv::ParsePool::shared() {
    static auto* queue = [] {
        // Eight cores clamp to 5, giving 4 threads; an unknown count, 0, gives 2.
        auto* made = new WorkerQueue(
            {.threads = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 3, 5)) - 1,
             .name = "yv-parse"});
        std::atexit(stopParsingAtExit);
        return made;
    }();
    return *queue;
}

namespace {
void stopParsingAtExit() { yv::ParsePool::shared().stop(); }
}  // namespace
