#include "platform/foundation/MonotonicClock.h"

#include <chrono>

#include "platform/foundation/RunLoop.h"

namespace yv {

double monotonicNow() {
    // Tests drive time by the manual clock; everything else must not follow the wall clock,
    // which the user or the network may set back or forward at any moment.
    if (auto manual = RunLoop::main().manualClock()) return manual->now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace yv
