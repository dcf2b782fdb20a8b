// The window at rest, side by side with bare SDL programs, all three running at once on the
// same X server for the same seconds: the application's window (the same code as
// `yovena --window`, in a child process) idle on the home screen, whose festival dot pulses for
// ever; a bare SDL program that shows a picture and waits for events ("wait"); and the same
// program drawing a pulsing dot of the home screen's size with Cairo at 60 frames a second
// ("pulse", the least a program showing that screen must do); and, as a second benchmark, the
// application left at its first-time login screen over the home screen beside the waiting
// program (nothing seen moves there). Reports each one's CPU share
// (user and system time of the whole process over the measured seconds, from /proc) and its
// main thread's wake-ups a second (voluntary context switches), and the application's ratios to
// both. Without a DISPLAY it starts Xvfb (bench/support/Display.h).
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_window (about 80 s). A smoke run
// (YV_BENCH_SMOKE=1) draws into SDL's dummy video driver instead of a display, for a second.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Yovenaiphone/shell/AppDelegate.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "app/tour/TourDriver.h"
#include "bench/support/BenchRun.h"
#include "bench/support/Display.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UISDLWindow.h"
#include "service/src/DemoService.h"

extern char** environ;

namespace {
const double kWarmUpSeconds = benchrun::unlessSmoke(4.0, 0.2);
const double kMeasuredSeconds = benchrun::unlessSmoke(20.0, 1.0);
const char* const kReady = "ready\n";

void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// ---- the children ----

// The application in window mode, past the first-time login, on the home screen (the service
// offers no update, as people start it); with `underLogin`, left at the first-time login screen
// laid over the home screen (whose dot pulses on beneath it).
int idleApplication(double seconds, bool underLogin) {
    const std::string home = yv::Sandbox::makeTemporaryFolder("yv-bench-window");
    yv::Sandbox::setHome(home);
    DemoService service(home + "/demo-service");
    if (service.start() < 0) return 1;
    yv::AppConfig::shared().apiServer = service.serverURL();
    // The tour's driver taps "跳过直接进入" on a manual clock; the window then runs on the wall.
    auto& loop = yv::RunLoop::main();
    loop.setClock(std::make_shared<yv::ManualClock>(yv::WallClock().now()));
    YVSetupApplication();
    char arg0[] = "bench_window";
    char* argv[] = {arg0, nullptr};
    UIApplicationLaunch(1, argv, std::make_shared<AppDelegate>(), true);
    yv::tour::Driver driver;
    driver.settle(1);
    if (!underLogin) driver.tapText("跳过直接进入");
    driver.settle(4);
    if (!driver.failures.empty()) {
        for (const auto& f : driver.failures) std::fprintf(stderr, "bench_window: %s\n", f.c_str());
        return 1;
    }
    loop.setClock(std::make_shared<yv::WallClock>());
    loop.postDelayed(1.0, [] { say(kReady); });
    UISDLWindowOptions options;
    options.zoom = 2;
    options.maxSeconds = seconds;
    const int rc = runSDLWindow(options);
    UIApplication::sharedApplication()->simulateTerminate();
    service.stop();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}

// A bare SDL program: a window with a picture, waiting for events; with `pulse`, it also draws
// a 16-point dot pulsing like the home screen's (a disc growing and fading) 60 times a second,
// into the dot's box only.
int bareWindow(double seconds, bool pulse) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the display's own pixels, as the window
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 1136, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
    cairo_t* cr = cairo_create(target);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 1136);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.2, 0.5, 0.85);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.6, 0.75, 0.9);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_surface_flush(target);
    SDL_UpdateWindowSurface(window);
    say(kReady);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    const SDL_Rect dot{1184 / 2 - 32, 60, 64, 64};
    double nextFrame = 0;
    for (;;) {
        const double left = seconds - elapsed();
        if (left <= 0) break;
        double wait = left;
        if (pulse) wait = std::min(wait, std::max(0.0, nextFrame - elapsed()));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000))) && e.type == SDL_QUIT) break;
        if (pulse && elapsed() >= nextFrame) {
            const double t = elapsed();
            nextFrame = t + 1.0 / 60;
            const double phase = std::fmod(t, 1.5) / 1.5;
            cairo_save(cr);
            cairo_rectangle(cr, dot.x, dot.y, dot.w, dot.h);
            cairo_clip(cr);
            cairo_set_source(cr, sky);
            cairo_paint(cr);
            cairo_arc(cr, dot.x + 32, dot.y + 32, 5 * (1 + 3 * phase), 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.7 * (1 - phase));
            cairo_fill(cr);
            cairo_arc(cr, dot.x + 32, dot.y + 32, 5 * (1 + 0.5 * std::fabs(std::sin(t * M_PI))), 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_surface_flush(target);
            SDL_UpdateWindowSurfaceRects(window, &dot, 1);
        }
    }
    cairo_destroy(cr);
    cairo_pattern_destroy(sky);
    cairo_surface_destroy(target);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// ---- the parent ----

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawnChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    int p[2];
    if (pipe(p) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, p[0]);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(p[1]);
    c.out = p[0];
    return c;
}

bool waitReady(const Child& c, double timeoutSeconds) {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    fcntl(c.out, F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < until) {
        char buf[256];
        ssize_t n = read(c.out, buf, sizeof buf);
        if (n > 0) seen.append(buf, static_cast<size_t>(n));
        if (seen.find(kReady) != std::string::npos) return true;
        if (n == 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct Sample {
    double cpuSeconds = 0;
    double wakeUps = 0;
};

Sample sample(pid_t pid) {
    Sample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.starts_with("voluntary_ctxt_switches:")) s.wakeUps = std::stod(line.substr(24));
    return s;
}

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Waits for a child that was told how long to run (30 s at most; none when the run was given
// up), kills it past that, and closes its pipe.
void reap(Child& c, bool ready) {
    if (c.pid > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(ready ? 30 : 0);
        while (waitpid(c.pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (c.out >= 0) close(c.out);
}
// A display for the children, started when there is none (its Xvfb in `xvfb`, 0 when none was
// started). A smoke run needs no display: the children draw into SDL's dummy driver, and no window
// shows on the desktop of whoever runs the tests. False, with the benchmark skipped, when there is
// no display and none could be started.
bool displayForChildren(benchmark::State& state, pid_t& xvfb) {
    if (benchrun::smoke()) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        return true;
    }
    xvfb = benchdisplay::ensureDisplay();
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display and no Xvfb");
    return false;
}
}  // namespace

static void BM_IdleWindow_AgainstBareSDL(benchmark::State& state) {
    pid_t xvfb = 0;
    if (!displayForChildren(state, xvfb)) return;
    // The children end by themselves a little after the measured seconds.
    const double total = 1 + kWarmUpSeconds + kMeasuredSeconds + benchrun::unlessSmoke(3.0, 1.0);
    for (auto _ : state) {
        const std::string self = selfPath(), seconds = std::to_string(total);
        Child app = spawnChild({self, "--idle-application", seconds});
        Child wait = spawnChild({self, "--bare-window", seconds});
        Child pulse = spawnChild({self, "--bare-window-pulse", seconds});
        const bool ready = waitReady(app, 90) && waitReady(wait, 30) && waitReady(pulse, 30);
        if (ready) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
            const Sample a0 = sample(app.pid), w0 = sample(wait.pid), p0 = sample(pulse.pid);
            std::this_thread::sleep_for(std::chrono::duration<double>(kMeasuredSeconds));
            const Sample a1 = sample(app.pid), w1 = sample(wait.pid), p1 = sample(pulse.pid);
            auto share = [](const Sample& a, const Sample& b) {
                return (b.cpuSeconds - a.cpuSeconds) / kMeasuredSeconds * 100;
            };
            auto rate = [](const Sample& a, const Sample& b) { return (b.wakeUps - a.wakeUps) / kMeasuredSeconds; };
            const double appShare = share(a0, a1), waitShare = share(w0, w1), pulseShare = share(p0, p1);
            state.counters["app_cpu_pct"] = appShare;
            state.counters["wait_cpu_pct"] = waitShare;
            state.counters["pulse_cpu_pct"] = pulseShare;
            state.counters["app_wakeups_s"] = rate(a0, a1);
            state.counters["wait_wakeups_s"] = rate(w0, w1);
            state.counters["pulse_wakeups_s"] = rate(p0, p1);
            state.counters["ratio_to_wait"] = waitShare > 0 ? appShare / waitShare : 0;
            state.counters["ratio_to_pulse"] = pulseShare > 0 ? appShare / pulseShare : 0;
        }
        for (Child* c : {&app, &wait, &pulse}) reap(*c, ready);
        if (!ready) state.SkipWithError("a window did not come up");
    }
    benchdisplay::stopDisplay(xvfb);  // the next benchmark starts a display of its own
}
BENCHMARK(BM_IdleWindow_AgainstBareSDL)->Iterations(1)->Unit(benchmark::kSecond);

// The window at rest under the first-time login screen, beside the bare SDL program that waits:
// nothing seen moves, so the window should cost as little as the program that waits.
static void BM_IdleWindowUnderTheLogin_AgainstBareSDL(benchmark::State& state) {
    pid_t xvfb = 0;
    if (!displayForChildren(state, xvfb)) return;
    const double total = 1 + kWarmUpSeconds + kMeasuredSeconds + benchrun::unlessSmoke(3.0, 1.0);
    for (auto _ : state) {
        const std::string self = selfPath(), seconds = std::to_string(total);
        Child app = spawnChild({self, "--idle-application-under-login", seconds});
        Child wait = spawnChild({self, "--bare-window", seconds});
        const bool ready = waitReady(app, 90) && waitReady(wait, 30);
        if (ready) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
            const Sample a0 = sample(app.pid), w0 = sample(wait.pid);
            std::this_thread::sleep_for(std::chrono::duration<double>(kMeasuredSeconds));
            const Sample a1 = sample(app.pid), w1 = sample(wait.pid);
            state.counters["app_cpu_pct"] = (a1.cpuSeconds - a0.cpuSeconds) / kMeasuredSeconds * 100;
            state.counters["wait_cpu_pct"] = (w1.cpuSeconds - w0.cpuSeconds) / kMeasuredSeconds * 100;
            state.counters["app_wakeups_s"] = (a1.wakeUps - a0.wakeUps) / kMeasuredSeconds;
            state.counters["wait_wakeups_s"] = (w1.wakeUps - w0.wakeUps) / kMeasuredSeconds;
        }
        for (Child* c : {&app, &wait}) reap(*c, ready);
        if (!ready) state.SkipWithError("a window did not come up");
    }
    benchdisplay::stopDisplay(xvfb);
}
BENCHMARK(BM_IdleWindowUnderTheLogin_AgainstBareSDL)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--idle-application") return idleApplication(std::stod(argv[2]), false);
    if (argc == 3 && std::string(argv[1]) == "--idle-application-under-login")
        return idleApplication(std::stod(argv[2]), true);
    if (argc == 3 && std::string(argv[1]) == "--bare-window") return bareWindow(std::stod(argv[2]), false);
    if (argc == 3 && std::string(argv[1]) == "--bare-window-pulse") return bareWindow(std::stod(argv[2]), true);
    return benchrun::runBenchmarks(argc, argv);
}
