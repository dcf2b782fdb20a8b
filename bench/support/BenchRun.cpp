#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchrun {
namespace {

// Whether a run reported an error: `error_occurred` up to Google Benchmark 1.7, `skipped` after.
template <class Run>
bool failed(const Run& run) {
    if constexpr (requires { run.error_occurred; })
        return run.error_occurred;
    else
        return run.skipped == decltype(run.skipped)::SkippedWithError;
}

// Shows the runs as the command line asks (the default display reporter, which honours
// --benchmark_format) and keeps the benchmarks that reported an error, with the error.
class ErrorKeepingReporter : public benchmark::BenchmarkReporter {
public:
    // The default display reporter is made once and owned by the library.
    ErrorKeepingReporter() : shown_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (failed(run)) errors.push_back(run.benchmark_name() + ": " + run.error_message);
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    std::vector<std::string> errors;

private:
    benchmark::BenchmarkReporter* shown_;
};

}  // namespace

bool smoke() {
    static const bool on = [] {
        const char* v = std::getenv("YV_BENCH_SMOKE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

int runBenchmarks(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = std::string("--benchmark_min_time=") + kSmokeMinTime;
    if (smoke()) {
        bool given = false;
        for (char* a : args) given = given || std::strncmp(a, "--benchmark_min_time", 20) == 0;
        if (!given) args.push_back(minTime.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    ErrorKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& e : reporter.errors) std::fprintf(stderr, "benchmark failed: %s\n", e.c_str());
    return reporter.errors.empty() ? 0 : 1;
}

}  // namespace benchrun
