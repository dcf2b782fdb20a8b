// Launch to the first rendered frame, headless, against the demo service: the application
// executable `yovena --headless --seconds 0` (which exits right after rendering its first frame)
// started with a fresh sandbox, pointed at the demo service running in this process. The time is
// the whole process, from its start to its exit; the counter "first_frame_ms" is the
// application's own figure, from its process entry to the first frame. Goal: under 400 ms.
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_launch.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Sandbox.h"
#include "service/src/DemoService.h"

extern char** environ;

namespace {
struct Launch {
    double wallMs = -1;
    double firstFrameMs = -1;
};

// Runs the application once with the sandbox `home` and the service; reads its report from stderr.
Launch launchOnce(const std::string& home, const std::string& server) {
    std::vector<std::string> env = {"YV_HOME=" + home, "YV_API_SERVER=" + server};
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!v.starts_with("YV_HOME=") && !v.starts_with("YV_API_SERVER=")) env.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = YV_YOVENA_PATH;
    std::vector<std::string> args = {path, "--headless", "--seconds", "0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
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
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    Launch l;
    l.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
    double frames = 0;
    int n = 0;
    for (auto _ : state) {
        // A fresh sandbox each time: the first launch after installation, the slowest one.
        const std::string home = root + "/home" + std::to_string(n);
        const Launch l = launchOnce(home, service.serverURL());
        if (l.wallMs < 0 || l.firstFrameMs < 0) {
            state.SkipWithError("the application did not report its first frame");
            break;
        }
        state.SetIterationTime(l.wallMs / 1000);
        frames += l.firstFrameMs;
        ++n;
    }
    if (n > 0) state.counters["first_frame_ms"] = frames / n;
    service.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
