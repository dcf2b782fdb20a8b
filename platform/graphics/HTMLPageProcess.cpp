#include "platform/graphics/HTMLPageProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/ProgramFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Threads.h"
#include "platform/graphics/HTMLWire.h"

extern char** environ;

// The sanitizer builds (the test command's asan and tsan lanes) run the helper's code some ten
// times slower: its processor time (and so the wall time it may take) is ten times as long there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define YV_PAGE_PROCESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define YV_PAGE_PROCESS_SANITIZED 1
#endif
#endif
#ifndef YV_PAGE_PROCESS_SANITIZED
#define YV_PAGE_PROCESS_SANITIZED 0
#endif

namespace yv {
namespace {
std::atomic<int> gInFlight{0};

// Writes all of `data` by `deadline` (a stopped helper reads nothing: a request larger than the
// socket's buffer would wait for it for ever); false on an error or the deadline.
bool writeAll(int fd, const char* data, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) continue;
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes by `deadline`; false on the end of the stream, an error or the
// deadline.
bool readAll(int fd, char* data, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) continue;
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads an answer of `size` bytes by `deadline`, in pieces as they arrive: an answer that says it
// is longer than it is costs what it sent, not what it said.
bool readAnswer(int fd, std::string& answer, uint32_t size, std::chrono::steady_clock::time_point deadline) {
    constexpr size_t kPiece = 1u << 20;
    answer.clear();
    while (answer.size() < size) {
        const size_t at = answer.size();
        const size_t piece = std::min<size_t>(kPiece, size - at);
        answer.resize(at + piece);
        if (!readAll(fd, answer.data() + at, piece, deadline)) return false;
    }
    return true;
}

// Whether the helper has sent more than it was asked for (bytes wait before a request is made).
bool bytesWaiting(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}
}  // namespace

struct HTMLPageProcess::State {
    struct Job {
        std::string bytes;
        bool describes = false;
        Answer answer;
        bool startOnly = false;  // startAhead's: no request, nothing to answer
    };
    struct Shared {
        std::deque<Job> jobs;
        Limits limits;
        Figures figures;
        bool workerStarted = false;
        bool limitsChanged = false;  // the running helper is ended before the next request
        std::string program;         // setHelperProgram's, or empty
    };
    Locked<Shared> shared;

    // The worker thread ("yv-page-helper"): kept here, never joined, since it serves until the
    // process ends (HTMLPageProcess is never destroyed; the helper ends with the socket's last end).
    std::thread worker;

    // The worker thread's own.
    pid_t pid = -1;
    int fd = -1;
    // The bytes each page has handed the running helper, as the helper counts them for its
    // processor time (Limits::cpuSecondsFor).
    std::map<uint64_t, uint64_t> pageBytes;

    // Queues a job: true when the worker thread is still to be started (the first job).
    bool push(Job job) {
        return shared.withLocked([&](Shared& s) {
            s.jobs.push_back(std::move(job));
            return !std::exchange(s.workerStarted, true);
        });
    }

    void work() {
        for (;;) {
            Job job = shared.withLockedWhen([](const Shared& s) { return !s.jobs.empty(); },
                                            [](Shared& s) {
                                                Job j = std::move(s.jobs.front());
                                                s.jobs.pop_front();
                                                return j;
                                            });
            if (job.startOnly) {
                ready();
                continue;
            }
            std::optional<HTMLPageSnapshot> snapshot;
            if (auto answer = exchange(job)) {
                snapshot = HTMLPageSnapshot::parse(*answer);
                // Not a snapshot within the caps: the helper is not to be trusted with another
                // page.
                if (!snapshot) lose();
            }
            RunLoop::main().post([answer = std::move(job.answer), snapshot = std::move(snapshot)]() mutable {
                if (answer) answer(std::move(snapshot));
            });
            --gInFlight;
            RunLoop::main().wake();
        }
    }

    // Sends a job to the helper (starting one when none runs) and reads its answer; nothing when
    // the helper went meanwhile (it is then ended for good) or describes nothing.
    std::optional<std::string> exchange(const Job& job) {
        const auto limits = ready();
        if (!limits) return std::nullopt;
        shared.withLocked([](Shared& s) { ++s.figures.requests; });
        uint64_t& bytes = pageBytes[HTMLPageRequest::pageOf(job.bytes)];
        bytes += job.bytes.size();
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int64_t>(limits->wallSecondsFor(bytes) * 1000));
        const uint32_t size = static_cast<uint32_t>(job.bytes.size());
        if (!writeAll(fd, reinterpret_cast<const char*>(&size), sizeof size, deadline) ||
            !writeAll(fd, job.bytes.data(), job.bytes.size(), deadline)) {
            lose();
            return std::nullopt;
        }
        uint32_t answerSize = 0;
        std::string answer;
        if (!readAll(fd, reinterpret_cast<char*>(&answerSize), sizeof answerSize, deadline) ||
            answerSize > htmlwire::Caps::kAnswerBytes || !readAnswer(fd, answer, answerSize, deadline)) {
            lose();
            return std::nullopt;
        }
        // A request that describes nothing is answered with nothing.
        if (!job.describes) {
            if (!answer.empty()) lose();
            return std::nullopt;
        }
        return answer;
    }

    // A helper running under the limits asked for (started, or started again after they changed):
    // its limits, or nothing when it could not be started.
    std::optional<Limits> ready() {
        const auto [limits, changed] =
            shared.withLocked([](Shared& s) { return std::pair(s.limits, std::exchange(s.limitsChanged, false)); });
        if (changed && pid > 0) lose(false);
        // Bytes sent past its last answer: what it says next cannot be told from them.
        if (pid > 0 && bytesWaiting(fd)) lose();
        if (pid < 0 && !start(limits)) return std::nullopt;
        return limits;
    }

    bool start(const Limits& limits) {
        const auto started = startHelper(helperPath(), limits);
        if (started.pid < 0) return false;
        pid = started.pid;
        fd = started.fd;
        pageBytes.clear();
        shared.withLocked([child = started.pid](Shared& s) {
            ++s.figures.helpersStarted;
            s.figures.runningPid = child;
        });
        RunLoop::main().wake();  // for a main thread waiting on the figures
        return true;
    }

    // The helper is gone or of no more use: it is ended and waited for.
    void lose(bool lost = true) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        int status = 0;
        // What ended it, unless it was still alive (then this kill did).
        if (pid > 0) status = endHelper(pid);
        pid = -1;
        shared.withLocked([](Shared& s) { s.figures.runningPid = 0; });
        if (lost)
            shared.withLocked([status](Shared& s) {
                ++s.figures.helpersLost;
                s.figures.lastEnd = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
            });
    }
};

double HTMLPageProcess::Limits::cpuSecondsFor(uint64_t pageBytes) const {
    const double seconds = std::min(cpuSeconds + cpuSecondsPerMB * double(pageBytes) / double(1 << 20),
                                    std::max(cpuSeconds, cpuSecondsMost));
    return YV_PAGE_PROCESS_SANITIZED ? 10 * seconds : seconds;
}

HTMLPageProcess::HTMLPageProcess() : state_(new State) {}

HTMLPageProcess& HTMLPageProcess::shared() {
    // Never destroyed: its thread serves until the process ends, and the helper ends with the
    // socket's last end.
    static auto* process = new HTMLPageProcess();
    return *process;
}

void HTMLPageProcess::send(const HTMLPageRequest& request, Answer answer) {
    ++gInFlight;
    if (state_->push({request.bytes(), request.describes(), std::move(answer)}))
        state_->worker = startThread("yv-page-helper", [state = state_] { state->work(); });
}

void HTMLPageProcess::startAhead() {
    if (state_->push({.startOnly = true}))
        state_->worker = startThread("yv-page-helper", [state = state_] { state->work(); });
}

int HTMLPageProcess::requestsInFlight() { return gInFlight.load(); }

void HTMLPageProcess::setLimits(const Limits& limits) {
    state_->shared.withLocked([&](State::Shared& s) {
        s.limits = limits;
        s.limitsChanged = true;
    });
}

HTMLPageProcess::Limits HTMLPageProcess::limits() const {
    return state_->shared.withLocked([](const State::Shared& s) { return s.limits; });
}

HTMLPageProcess::Figures HTMLPageProcess::figures() const {
    return state_->shared.withLocked([](const State::Shared& s) { return s.figures; });
}

void HTMLPageProcess::setHelperProgram(const std::string& path) {
    state_->shared.withLocked([&](State::Shared& s) {
        s.program = path;
        s.limitsChanged = true;
    });
}

std::string HTMLPageProcess::helperPath() {
    std::string program = shared().state_->shared.withLocked([](const State::Shared& s) { return s.program; });
    return program.empty() ? ProgramFolders::current().helpers + "/yv-page-helper" : program;
}

HTMLPageProcess::Started HTMLPageProcess::startHelper(const std::string& program, const Limits& limits) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
    // The helper gets its end as descriptor 3 and nothing else (0 to 2 read and write
    // /dev/null).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // The asking thread's blocked and ignored signals are its own business, not the helper's: it
    // starts with none blocked and every action the default. Its own process group takes whatever
    // it might leave behind when it is ended (and keeps the terminal's signals for the application).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, every;
    sigemptyset(&none);
    sigfillset(&every);
    sigdelset(&every, SIGKILL);
    sigdelset(&every, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const std::vector<std::string> args = {
        program,
        "--fd=3",
        "--cpu-seconds=" + std::to_string(limits.cpuSeconds),
        "--cpu-seconds-per-mb=" + std::to_string(limits.cpuSecondsPerMB),
        "--cpu-seconds-most=" + std::to_string(limits.cpuSecondsMost),
        "--address-space=" + std::to_string(limits.addressSpaceBytes),
        "--stack=" + std::to_string(limits.stackBytes),
    };
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        return {};
    }
    return {child, pair[0]};
}

int HTMLPageProcess::endHelper(pid_t pid) {
    int status = 0;
    if (pid <= 0) return status;
    // Its group is its own (startHelper): nothing it started outlives it.
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace yv
