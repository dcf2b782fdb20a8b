#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/net/HTTPRequestOperation.h"

namespace testenv {
namespace {
// Clock seconds per step: short enough that an answer is handled soon after the clock time its
// request was sent at, as on a phone, before the next timers fall due.
constexpr double kSettleStep = 0.05;
// Wall seconds a request may stay in flight: a loopback answer takes milliseconds.
constexpr double kSettleNetworkWait = 10.0;
// Wall seconds the page helper may take for a page: its own limit is processor time (a few
// seconds), which a loaded machine stretches many times over.
constexpr double kSettlePageWait = 120.0;
// An answer may start the next request (a page its pictures, a list its next page).
constexpr int kSettleMaxRounds = 100;

bool holds(const std::function<bool()>& until) { return until && until(); }

// Runs what is due now and the answers of the requests in flight, until nothing more happens.
bool settleNow(const std::function<bool()>& until) {
    auto& loop = yv::RunLoop::main();
    for (int round = 0; round < kSettleMaxRounds; ++round) {
        size_t ran = loop.runUntilIdle();
        if (holds(until)) return true;
        const bool busy = yv::HTTPClient::operationsInFlight() > 0;
        if (busy && !loop.runUntil([&] { return yv::HTTPClient::operationsInFlight() == 0 || holds(until); },
                                   kSettleNetworkWait))
            ADD_FAILURE() << "settle: " << yv::HTTPClient::operationsInFlight() << " request(s) still in flight after "
                          << kSettleNetworkWait << " s";
        // Pages being laid out by the page helper: their answers come back through the run loop.
        const bool laying = yv::HTMLPageProcess::requestsInFlight() > 0;
        if (laying && !loop.runUntil([&] { return yv::HTMLPageProcess::requestsInFlight() == 0 || holds(until); },
                                     kSettlePageWait))
            ADD_FAILURE() << "settle: the page helper still has " << yv::HTMLPageProcess::requestsInFlight()
                          << " page(s) after " << kSettlePageWait << " s";
        yv::waitForBackgroundWork();
        ran += loop.runUntilIdle();
        if (holds(until)) return true;
        if (!busy && !laying && ran == 0) return false;
    }
    return holds(until);
}
}  // namespace

bool settle(double seconds, const std::function<bool()>& until) {
    if (settleNow(until)) return true;
    auto& loop = yv::RunLoop::main();
    // Each step ends on start + k × step and the last on start + seconds exactly, so the clock
    // lands where one move by `seconds` would (a timer due then runs).
    const double start = loop.now();
    const int steps = seconds > 0 ? static_cast<int>(std::ceil(seconds / kSettleStep - 1e-9)) : 0;
    for (int k = 1; k <= steps; ++k) {
        const double to = k == steps ? start + seconds : start + k * kSettleStep;
        loop.fastForwardBy(to - loop.now());
        if (settleNow(until)) return true;
    }
    return !until || until();
}

}  // namespace testenv
