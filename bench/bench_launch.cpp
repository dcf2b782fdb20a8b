// Launch to the first rendered frame, headless, against the demo service, side by side with the
// floor program (bench/floor/LaunchFloor.cpp: loads what drawing needs, sets up the same fonts,
// decodes the same launch picture, draws one frame and exits). In every iteration the
// application executable `yovena --headless --seconds 0` (which exits right after rendering its
// first frame), started with a fresh sandbox and pointed at the demo service running in this
// process, and then the floor program run once each. Both report "first frame after <ms> ms";
// the times taken here are from the spawn (library loading included) to that line
// ("first_frame_ms", "floor_first_frame_ms") and to the process's exit ("exit_ms",
// "floor_exit_ms"), with their ratios; "self_first_frame_ms" is the application's own figure,
// from its entry. Goals: first frame at most 2.5 times the floor's, exit at most 2 times.
// Beside it: the window's launch at several zooms against zoom 1, and the headless tour's peak
// memory against the floor program's (below).
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_launch --benchmark_counters_tabular=true.
// YV_BENCH_YOVENA=<path> launches that application executable instead of the one built beside
// the benchmark (to set two builds side by side, run alternately against the same floor). A smoke
// run (YV_BENCH_SMOKE=1) launches once and counts the wake-ups over one second, opens each zoom's
// window once on SDL's dummy driver and tours once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchRun.h"
#include "bench/support/Display.h"
#include "platform/foundation/Sandbox.h"
#include "service/src/DemoService.h"

namespace {
std::string applicationPath() {
    const char* other = std::getenv("YV_BENCH_YOVENA");
    return other && *other ? other : YV_YOVENA_PATH;
}

struct Launch {
    double wallMs = -1;        // spawn to exit
    double seenFrameMs = -1;   // spawn to the report of the first frame
    double firstFrameMs = -1;  // the program's own figure
    double peakMB = -1;        // its largest resident memory (as /usr/bin/time -v reports it)
    double treePeakMB = -1;    // the largest sum of its and its descendants' resident memory, sampled
};

// The resident memory (VmRSS, in kB) of `pid` and of every process below it (the page helper the
// web view starts), read from /proc; 0 for a process that has gone.
long treeResidentKB(pid_t pid, int depth = 0) {
    long kb = 0;
    const std::string dir = "/proc/" + std::to_string(pid);
    if (FILE* f = std::fopen((dir + "/status").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    if (depth > 4) return kb;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", ec)) {
        if (FILE* f = std::fopen((task.path().string() + "/children").c_str(), "r")) {
            for (long child; std::fscanf(f, "%ld", &child) == 1;)
                kb += treeResidentKB(static_cast<pid_t>(child), depth + 1);
            std::fclose(f);
        }
    }
    return kb;
}

// Runs `args` once with the sandbox `home` and the service; reads its report from stderr. With
// `sampleTree`, also samples the memory of the process and its descendants (Launch::treePeakMB).
Launch launchOnce(const std::vector<std::string>& args, const std::string& home, const std::string& server,
                  bool sampleTree = false) {
    std::vector<std::string> env = {"YV_HOME=" + home, "YV_API_SERVER=" + server};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!v.starts_with("YV_HOME=") && !v.starts_with("YV_API_SERVER=")) env.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string path = args[0];
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The process tree's memory, sampled every 20 ms while the program runs: the kernel keeps each
    // process's own peak (ru_maxrss), but not the peak of the application and its helper together.
    std::atomic<bool> running{spawned == 0 && sampleTree};
    std::atomic<long> treePeakKB{0};
    std::thread sampler([&] {
        while (running.load()) {
            const long kb = treeResidentKB(pid);
            if (kb > treePeakKB.load()) treePeakKB.store(kb);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::string report;
    char buffer[512];
    Launch l;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<size_t>(n));
        if (l.seenFrameMs < 0 && report.find("first frame after ") != std::string::npos &&
            report.find('\n', report.find("first frame after ")) != std::string::npos)
            l.seenFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    if (spawned != 0) {
        sampler.join();
        return {};
    }
    int status = 0;
    rusage usage{};
    // The sampler stops before the wait reaps the process, so that it never reads a reused pid.
    siginfo_t exited{};
    waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT);
    running.store(false);
    sampler.join();
    wait4(pid, &status, 0, &usage);
    l.treePeakMB = static_cast<double>(treePeakKB.load()) / 1024;
    l.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    l.peakMB = static_cast<double>(usage.ru_maxrss) / 1024;
    const auto at = report.find("first frame after ");
    if (at != std::string::npos) l.firstFrameMs = std::strtod(report.c_str() + at + 18, nullptr);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) l.wallMs = -1;
    return l;
}
}  // namespace

static void BM_LaunchToFirstFrame(benchmark::State& state) {
    const std::string root = yv::Sandbox::makeTemporaryFolder("yv-bench-launch");
    DemoService service(root + "/demo-service");
    if (service.start() < 0) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    double frames = 0, seen = 0, exits = 0, floorSeen = 0, floorExits = 0;
    int n = 0;
    for (auto _ : state) {
        // A fresh sandbox each time: the first launch after installation, the slowest one.
        const std::string home = root + "/home" + std::to_string(n);
        const Launch l = launchOnce({applicationPath(), "--headless", "--seconds", "0"}, home, service.serverURL());
        const Launch f = launchOnce({YV_LAUNCH_FLOOR_PATH}, home, service.serverURL());
        if (l.wallMs < 0 || l.firstFrameMs < 0 || l.seenFrameMs < 0) {
            state.SkipWithError("the application did not report its first frame");
            break;
        }
        if (f.wallMs < 0 || f.seenFrameMs < 0) {
            state.SkipWithError("the floor program did not report its frame");
            break;
        }
        state.SetIterationTime(l.wallMs / 1000);
        frames += l.firstFrameMs;
        seen += l.seenFrameMs;
        exits += l.wallMs;
        floorSeen += f.seenFrameMs;
        floorExits += f.wallMs;
        ++n;
    }
    if (n > 0) {
        state.counters["self_first_frame_ms"] = frames / n;
        state.counters["first_frame_ms"] = seen / n;
        state.counters["exit_ms"] = exits / n;
        state.counters["floor_first_frame_ms"] = floorSeen / n;
        state.counters["floor_exit_ms"] = floorExits / n;
        state.counters["first_frame_ratio"] = floorSeen > 0 ? seen / floorSeen : 0;
        state.counters["exit_ratio"] = floorExits > 0 ? exits / floorExits : 0;
    }
    service.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_LaunchToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchrun::unlessSmoke(10, 1));

namespace {
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double loadNow() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}
}  // namespace

// The window's launch at several zooms, side by side with zoom 1 (its floor): in every iteration
// `yovena --window --zoom Z --seconds 1.5` at each zoom, in turn, each with a fresh sandbox (no
// picture rendered for that zoom yet: the first launch after installation or a zoom change),
// against the demo service in this process, on the display DISPLAY names or on an Xvfb of its
// own. Reports per zoom the median time from the spawn to the first frame on the window
// ("zoom<Z>_first_frame_ms") and its ratio to zoom 1's ("zoom<Z>_ratio", of the medians), and the
// load average before and after. Goal: every zoom within 1.2 times zoom 1.
static void BM_WindowLaunch_AtZoomsAgainstZoom1(benchmark::State& state) {
    // A smoke run needs no display: the windows draw into SDL's dummy driver.
    if (benchrun::smoke()) setenv("SDL_VIDEODRIVER", "dummy", 1);
    const pid_t xvfb = benchrun::smoke() ? 0 : benchdisplay::ensureDisplay();
    if (!benchrun::smoke() && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    const std::string root = yv::Sandbox::makeTemporaryFolder("yv-bench-zoom");
    DemoService service(root + "/demo-service");
    if (service.start() < 0) {
        state.SkipWithError("the demo service did not start");
        benchdisplay::stopDisplay(xvfb);
        return;
    }
    const std::vector<std::string> zooms = {"1", "1.5", "2", "3"};
    std::vector<std::vector<double>> frames(zooms.size());
    const double loadBefore = loadNow();
    int n = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < zooms.size(); ++k) {
            // Each iteration starts at another zoom, so that none always runs first.
            const size_t z = (k + static_cast<size_t>(n)) % zooms.size();
            const std::string home = root + "/home" + std::to_string(n) + "-" + zooms[z];
            const Launch l = launchOnce({applicationPath(), "--window", "--zoom", zooms[z], "--seconds",
                                         benchrun::unlessSmoke<std::string>("1.5", "0.2")},
                                        home, service.serverURL());
            if (l.seenFrameMs < 0) {
                state.SkipWithError(("the window at zoom " + zooms[z] + " did not report its first frame").c_str());
                break;
            }
            frames[z].push_back(l.seenFrameMs);
        }
        ++n;
    }
    const double base = median(frames[0]);
    for (size_t z = 0; z < zooms.size(); ++z) {
        const double m = median(frames[z]);
        state.counters["zoom" + zooms[z] + "_first_frame_ms"] = m;
        if (z > 0) state.counters["zoom" + zooms[z] + "_ratio"] = base > 0 ? m / base : 0;
    }
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadNow();
    service.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    benchdisplay::stopDisplay(xvfb);
}
BENCHMARK(BM_WindowLaunch_AtZoomsAgainstZoom1)->Iterations(benchrun::unlessSmoke(15, 1))->Unit(benchmark::kSecond);

// The headless tour's peak memory, side by side with the floor program's (its largest resident
// memory, from the kernel as /usr/bin/time -v reports it): in every iteration `yovena --tour DIR`
// (which starts the demo service itself) and then the floor program. Reports the medians
// ("tour_peak_mb", the application alone; "tour_with_helper_peak_mb", the largest sum of the
// application's and its page helper's resident memory, sampled every 20 ms; "floor_peak_mb"), their
// ratios to the floor ("ratio", "with_helper_ratio"), and the load average before and after.
// Goal: the application and its helper together within 4 times the floor.
static void BM_TourPeakMemory_AgainstFloor(benchmark::State& state) {
    const std::string root = yv::Sandbox::makeTemporaryFolder("yv-bench-tour-memory");
    std::vector<double> tour, together, floor;
    const double loadBefore = loadNow();
    int n = 0;
    for (auto _ : state) {
        const std::string home = root + "/home" + std::to_string(n);
        const Launch t = launchOnce({applicationPath(), "--tour", home + "/tour"}, home, "http://127.0.0.1:9", true);
        const Launch f = launchOnce({YV_LAUNCH_FLOOR_PATH}, home, "http://127.0.0.1:9");
        if (t.wallMs < 0 || f.wallMs < 0) {
            state.SkipWithError("the tour or the floor program failed");
            break;
        }
        tour.push_back(t.peakMB);
        together.push_back(std::max(t.treePeakMB, t.peakMB));
        floor.push_back(f.peakMB);
        ++n;
    }
    state.counters["tour_peak_mb"] = median(tour);
    state.counters["floor_peak_mb"] = median(floor);
    state.counters["tour_with_helper_peak_mb"] = median(together);
    state.counters["ratio"] = median(floor) > 0 ? median(tour) / median(floor) : 0;
    state.counters["with_helper_ratio"] = median(floor) > 0 ? median(together) / median(floor) : 0;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadNow();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_TourPeakMemory_AgainstFloor)->Iterations(benchrun::unlessSmoke(5, 1))->Unit(benchmark::kSecond);

namespace {
double mainThreadWakeUps(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    double v = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0) v = std::strtod(line + 24, nullptr);
    std::fclose(f);
    return v;
}
}  // namespace

// Headless at rest: `yovena --headless` on the home screen's launch, its main thread's wake-ups
// a second (voluntary context switches from /proc) over 15 seconds, from 5 seconds after its
// start. Goal: at most one a second between the application's own timers. An application that
// ends before it is stopped, or does not end well when it is, fails the benchmark.
static void BM_HeadlessIdleWakeUps(benchmark::State& state) {
    const std::string root = yv::Sandbox::makeTemporaryFolder("yv-bench-idle");
    DemoService service(root + "/demo-service");
    if (service.start() < 0) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    for (auto _ : state) {
        std::vector<std::string> env = {"YV_HOME=" + root + "/home", "YV_API_SERVER=" + service.serverURL()};
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (!v.starts_with("YV_HOME=") && !v.starts_with("YV_API_SERVER=")) env.push_back(v);
        }
        std::vector<char*> envp;
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {applicationPath(), "--headless", "--seconds", "25"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("the application did not start");
            break;
        }
        const int settling = benchrun::unlessSmoke(5, 1), measured = benchrun::unlessSmoke(15, 1);
        std::this_thread::sleep_for(std::chrono::seconds(settling));
        const double w0 = mainThreadWakeUps(pid);
        std::this_thread::sleep_for(std::chrono::seconds(measured));
        const double w1 = mainThreadWakeUps(pid);
        state.counters["wakeups_per_s"] = (w1 - w0) / measured;
        int status = 0;
        const bool running = waitpid(pid, &status, WNOHANG) == 0;
        if (running) {
            kill(pid, SIGINT);
            waitpid(pid, &status, 0);
        }
        if (!running || w0 < 0 || w1 < 0) {
            state.SkipWithError("the application ended before it was stopped");
            break;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the application did not end well when stopped");
            break;
        }
    }
    service.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_HeadlessIdleWakeUps)->Iterations(1)->Unit(benchmark::kSecond);
