#pragma once
// An X display for the benchmarks that open windows: the one DISPLAY names, else an Xvfb started
// on a free display number (apt-get install xvfb), large enough for the application's window at
// zoom 2 and its title bar.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace benchdisplay {

// Starts Xvfb when DISPLAY is not set and sets DISPLAY to it; returns its pid, or 0 when a
// display was set already or none could be started.
inline pid_t ensureDisplay() {
    if (std::getenv("DISPLAY")) return 0;
    for (int n = 91; n < 99; ++n) {
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> args = {"/usr/bin/Xvfb", display, "-screen", "0", "1400x2400x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1 /* O_WRONLY */, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1 /* O_WRONLY */, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return 0;
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                setenv("DISPLAY", display.c_str(), 1);
                return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}

// Ends an Xvfb ensureDisplay started.
inline void stopDisplay(pid_t xvfb) {
    if (xvfb <= 0) return;
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    unsetenv("DISPLAY");
}

}  // namespace benchdisplay
