#pragma once
// How the benchmarks run: their main (BenchMain.cpp, or a benchmark's own) hands the command line
// to runBenchmarks, which runs them as Google Benchmark's own main does, except that a benchmark
// that reports an error (SkipWithError) makes the program fail, naming it and the error at the
// end; Google Benchmark alone exits 0 whatever its benchmarks report.
//
// The smoke run (YV_BENCH_SMOKE=1 in the environment; scripts/bench-smoke) checks that every
// benchmark still runs, not what it measures: each runs briefly (one iteration of at least
// kSmokeMinTime seconds, unless the command line says otherwise), and the benchmarks that time
// whole processes, tours or services for fixed seconds shorten their own runs where they read
// smoke(). The figures of a smoke run mean nothing.
namespace benchrun {

constexpr const char* kSmokeMinTime = "0.01";

// Whether this is a smoke run (YV_BENCH_SMOKE set and not "0").
bool smoke();
// In a smoke run `smokeValue`, else `value`.
template <class T>
T unlessSmoke(T value, T smokeValue) {
    return smoke() ? smokeValue : value;
}

// Runs the benchmarks the command line selects; 0 when none reported an error, else 1.
int runBenchmarks(int argc, char** argv);

}  // namespace benchrun
