// A process that installs the crash handlers and then crashes the way it is told, so the suite
// can watch a real crash from outside.
//
//   data_crash_helper <sandbox> <how> [<clock seconds> [<crashes counted before>]]
//
// how: segv, abort, exception, thread-exception, ill, fpe, bus, overflow, pipe (writes to a
// closed pipe and exits normally), none (exits normally).
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

namespace {
int* volatile nowhere = nullptr;

// The fault itself is the point: no sanitizer report before it.
__attribute__((no_sanitize("undefined"), noinline)) void storeThroughNull() { *nowhere = 1; }

// Deep enough to overflow any stack; the volatile array keeps each frame.
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    yv::Sandbox::setHome(argv[1]);
    const std::string how = argv[2];
    if (argc > 3) yv::RunLoop::main().setClock(std::make_shared<yv::ManualClock>(std::strtod(argv[3], nullptr)));
    if (argc > 4) UncaughtExceptionHandler::setCrashCountForTesting(std::atoi(argv[4]));
    InstallUncaughtExceptionHandler();

    if (how == "segv") storeThroughNull();
    if (how == "abort") std::abort();
    if (how == "exception") throw std::runtime_error("the answer list is empty");
    if (how == "thread-exception") std::thread([] { throw std::logic_error("picture index out of range"); }).join();
    if (how == "ill") std::raise(SIGILL);
    if (how == "fpe") std::raise(SIGFPE);
    if (how == "bus") std::raise(SIGBUS);
    if (how == "overflow") return recurse(0);
    if (how == "pipe") {
        int fds[2];
        if (pipe(fds) != 0) return 3;
        close(fds[0]);
        const ssize_t w = write(fds[1], "x", 1);
        return w < 0 && errno == EPIPE ? 0 : 4;
    }
    return 0;
}
