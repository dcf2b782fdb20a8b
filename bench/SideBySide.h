#pragma once
// Side-by-side benchmarks: the project's way and a baseline doing the same work run in every
// iteration, timed apart, so that their ratio sees the same machine. Both sides run on the
// benchmark's thread, so its CPU time is what each side costs; on a shared, busy machine the
// wall time also counts the waits for a core, and only the CPU time compares runs taken under
// different loads. The ratio is of CPU times; the wall-time ratio is reported beside it.
#include <time.h>

#include <chrono>
#include <string>

namespace benchside {

// CPU time of the calling thread, in milliseconds.
inline double threadCPUms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

inline double wallms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs `project()` then `baseline()` in every iteration and reports, per iteration, the CPU
// milliseconds of each ("<projectName>_ms", "<baselineName>_ms"), their ratio ("ratio") and
// the ratio of their wall times ("wall_ratio").
template <class State, class Project, class Baseline>
void run(State& state, const std::string& projectName, const std::string& baselineName, Project&& project,
         Baseline&& baseline) {
    double projectCPU = 0, baselineCPU = 0, projectWall = 0, baselineWall = 0;
    for (auto _ : state) {
        const double c0 = threadCPUms(), w0 = wallms();
        project();
        const double c1 = threadCPUms(), w1 = wallms();
        baseline();
        const double c2 = threadCPUms(), w2 = wallms();
        projectCPU += c1 - c0;
        baselineCPU += c2 - c1;
        projectWall += w1 - w0;
        baselineWall += w2 - w1;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters[projectName + "_ms"] = projectCPU / n;
    state.counters[baselineName + "_ms"] = baselineCPU / n;
    state.counters["ratio"] = baselineCPU > 0 ? projectCPU / baselineCPU : 0;
    state.counters["wall_ratio"] = baselineWall > 0 ? projectWall / baselineWall : 0;
}

}  // namespace benchside
