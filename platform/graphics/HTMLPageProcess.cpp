#include "platform/graphics/HTMLPageProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/ProgramFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Threads.h"
#include "platform/graphics/HTMLWire.h"

extern char** environ;

namespace yv {
namespace {
std::atomic<int> gInFlight{0};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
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

    void work() {
        for (;;) {
            Job job = shared.withLockedWhen([](const Shared& s) { return !s.jobs.empty(); },
                                            [](Shared& s) {
                                                Job j = std::move(s.jobs.front());
                                                s.jobs.pop_front();
                                                return j;
                                            });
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
        const auto [limits, changed] =
            shared.withLocked([](Shared& s) { return std::pair(s.limits, std::exchange(s.limitsChanged, false)); });
        if (changed && pid > 0) lose(false);
        // Bytes sent past its last answer: what it says next cannot be told from them.
        if (pid > 0 && bytesWaiting(fd)) lose();
        if (pid < 0 && !start(limits)) return std::nullopt;
        const uint32_t size = static_cast<uint32_t>(job.bytes.size());
        if (!writeAll(fd, reinterpret_cast<const char*>(&size), sizeof size) ||
            !writeAll(fd, job.bytes.data(), job.bytes.size())) {
            lose();
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int64_t>(limits.wallSecondsPerRequest * 1000));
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

    bool start(const Limits& limits) {
        const auto started = startHelper(helperPath(), limits);
        if (started.pid < 0) return false;
        pid = started.pid;
        fd = started.fd;
        shared.withLocked([child = started.pid](Shared& s) {
            ++s.figures.helpersStarted;
            s.figures.runningPid = child;
        });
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

HTMLPageProcess::HTMLPageProcess() : state_(new State) {}

HTMLPageProcess& HTMLPageProcess::shared() {
    // Never destroyed: its thread serves until the process ends, and the helper ends with the
    // socket's last end.
    static auto* process = new HTMLPageProcess();
    return *process;
}

void HTMLPageProcess::send(const HTMLPageRequest& request, Answer answer) {
    ++gInFlight;
    const bool startWorker = state_->shared.withLocked([&](State::Shared& s) {
        s.jobs.push_back({request.bytes(), request.describes(), std::move(answer)});
        return !std::exchange(s.workerStarted, true);
    });
    if (startWorker) state_->worker = startThread("yv-page-helper", [state = state_] { state->work(); });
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
        "--cpu-seconds=" + std::to_string(limits.cpuSecondsPerPage),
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
