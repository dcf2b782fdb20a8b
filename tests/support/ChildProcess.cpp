#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace testenv {
namespace {
using ChildClock = std::chrono::steady_clock;

int millisecondsLeft(ChildClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChildClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

ChildClock::time_point deadlineIn(double seconds) {
    return ChildClock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// The test's environment with the child's own settings over it.
std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& setting : settings) {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
        if (setting.size() > name.size()) env.push_back(setting);
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// The child starts with no signal blocked and the signals a test process ignores (SIGPIPE) or
// catches back at their defaults, as a process started from a shell would; it leads a process
// group of its own, so what it starts can be ended with it.
void prepareAttributes(posix_spawnattr_t& attr) {
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

// Waits for the process to end, at most until the deadline; true when it was reaped.
bool reapBy(pid_t pid, ChildClock::time_point deadline, int& status) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        while (::poll(&p, 1, millisecondsLeft(deadline)) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
    }
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return true;
        if (got < 0 && errno != EINTR) return false;
        if (got == 0) return false;
    }
}

std::atomic<int> childErrorFiles{0};
}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment, std::string folder,
                           std::string errorFile, bool errorsToOutput)
    : errorFile_(errorFile.empty() ? sandbox() + "/child-" + std::to_string(++childErrorFiles) + ".stderr"
                                   : std::move(errorFile)) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (errorsToOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attr;
    prepareAttributes(attr);
    auto env = childEnvironment(environment);
    auto envp = pointers(env);
    auto args = pointers(argv);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv.at(0).c_str(), &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeEnds[1]);
    if (rc != 0) {
        ::close(pipeEnds[0]);
        ADD_FAILURE() << "cannot start " << argv.at(0) << ": " << std::strerror(rc);
        return;
    }
    pid_ = pid;
    out_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        reapBy(pid_, deadlineIn(10), status);
    }
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::readSome(double seconds) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, static_cast<int>(seconds * 1000))) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (n <= 0) {
        ::close(out_);
        out_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ChildProcess::waitForLine(const std::string& text, double seconds) {
    const auto deadline = deadlineIn(seconds);
    for (;;) {
        const size_t at = output_.find(text);
        if (at != std::string::npos && output_.find('\n', at) != std::string::npos) return true;
        const int left = millisecondsLeft(deadline);
        if (left <= 0 || !readSome(left / 1000.0)) return false;
    }
}

void ChildProcess::signal(int sig) const {
    if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

void ChildProcess::signalGroup(int sig) const {
    if (pid_ > 0 && !reaped_) ::kill(-pid_, sig);
}

ChildProcess::Exit ChildProcess::wait(double seconds) {
    if (pid_ <= 0 || reaped_) return exit_;
    const auto deadline = deadlineIn(seconds);
    while (out_ >= 0 && millisecondsLeft(deadline) > 0) readSome(millisecondsLeft(deadline) / 1000.0);
    int status = 0;
    if (!reapBy(pid_, deadline, status)) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        reapBy(pid_, deadlineIn(10), status);
        reaped_ = true;
        exit_ = Exit{};
        return exit_;
    }
    reaped_ = true;
    exit_.ended = true;
    exit_.signalled = WIFSIGNALED(status);
    exit_.signal = exit_.signalled ? WTERMSIG(status) : 0;
    exit_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_;
}

std::string ChildProcess::errorOutput() const {
    std::ifstream in(errorFile_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

VirtualDisplay::VirtualDisplay() {
    std::string xvfb;
    for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (::access(candidate, X_OK) == 0) xvfb = candidate;
    if (xvfb.empty()) {
        ADD_FAILURE() << "Xvfb is missing (scripts/setup installs the package xvfb)";
        return;
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    // The server writes the display number it took to this descriptor once it is ready.
    constexpr int kDisplayFd = 9;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string log = sandbox() + "/xvfb.log";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], kDisplayFd);
    posix_spawnattr_t attr;
    prepareAttributes(attr);
    // -noreset: an X server resets when its last client leaves, and refuses the next one meanwhile
    // (a program that opens window after window in a row then fails to start one now and then).
    std::vector<std::string> argv = {
        xvfb, "-displayfd", std::to_string(kDisplayFd), "-screen", "0", "1024x1400x24", "-nolisten", "tcp", "-noreset"};
    auto args = pointers(argv);
    const int rc = ::posix_spawn(&pid_, xvfb.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeEnds[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(pipeEnds[0]);
        ADD_FAILURE() << "cannot start Xvfb: " << std::strerror(rc);
        return;
    }
    std::string number;
    const auto deadline = deadlineIn(30);
    while (number.find('\n') == std::string::npos) {
        pollfd p{pipeEnds[0], POLLIN, 0};
        if (::poll(&p, 1, millisecondsLeft(deadline)) <= 0) break;
        char buffer[32];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (number.find('\n') == std::string::npos) {
        ADD_FAILURE() << "Xvfb did not start (see " << log << ")";
        return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!reapBy(pid_, deadlineIn(10), status)) {
        ::kill(pid_, SIGKILL);
        reapBy(pid_, deadlineIn(10), status);
    }
}

bool processRunsWith(const std::string& text) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(it->path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace testenv
