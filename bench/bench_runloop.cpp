// Cost of the main run loop's queue and timers, per operation.
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_runloop.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoop.h"

// Timed work is both queueing n tasks and draining them; items processed counts each task, giving
// a rate per task.
static void BM_PostAndRunMainQueueTasks(benchmark::State& state) {
    auto& loop = yv::RunLoop::main();
    const int64_t n = state.range(0);
    int64_t counter = 0;
    for (auto _ : state) {
        // Tasks refer to a local counter, so they must run before this function returns.
        for (int64_t i = 0; i < n; ++i) loop.post([&counter] { ++counter; });
        loop.runUntilIdle();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostAndRunMainQueueTasks)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ScheduleAndFireTimers(benchmark::State& state) {
    auto& loop = yv::RunLoop::main();
    auto clock = std::make_shared<yv::ManualClock>();
    loop.setClock(clock);
    const int64_t n = state.range(0);
    int64_t fired = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<NSTimer>> timers;
        timers.reserve(n);
        // Delays cycle from 1 ms to 1 s: i = 999 gives 1 s, i = 1000 gives 1 ms again, so 10000
        // timers put ten on each delay.
        for (int64_t i = 0; i < n; ++i)
            timers.push_back(NSTimer::scheduledTimerWithTimeInterval(0.001 * double(i % 1000 + 1), false,
                                                                     [&fired](NSTimer&) { ++fired; }));
        // Two seconds exceeds the longest delay, so this iteration's timers all come due here.
        loop.fastForwardBy(2.0);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * n);
    // The main loop outlives this benchmark, so its manual clock is not left installed.
    loop.setClock(nullptr);
}
BENCHMARK(BM_ScheduleAndFireTimers)->Arg(10000)->Unit(benchmark::kMillisecond);
