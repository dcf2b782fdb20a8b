// yv-page-helper: the web view's page engine in a process of its own (HTMLPageProcess.h starts
// it). It reads requests from descriptor 3 (a socket pair's end: a 32-bit length, then the
// request), carries each out with one HTMLPageEngine and writes the answer back the same way,
// until the other end goes. It reads nothing from the network or the disk beyond its fonts: the
// application fetches the page and everything it links and hands it over.
//
// Limits, set before anything of a page is read:
//   --address-space=BYTES   RLIMIT_AS (an allocation past it fails: the page library's
//                           std::bad_alloc fails the page, anything else ends the helper)
//   --stack=BYTES           RLIMIT_STACK (a recursion past it ends the helper)
//   --cpu-seconds=S --cpu-seconds-per-mb=M --cpu-seconds-most=T
//                           processor time each request may take: S, and M for each MiB its page
//                           (with its frames) has handed in so far, T at most
//                           (HTMLPageProcess::Limits::cpuSecondsFor): a profiling timer armed while
//                           the request is carried out; SIGPROF ends the helper
// Besides: no core files, ended with the application (PR_SET_PDEATHSIG; the web view also puts
// it in a process group of its own and ends the group), no descriptor but 0 to 3, and the wall
// of PageHelperWall.h: new user and network namespaces, Landlock read-only, no capabilities and
// no new privileges before anything starts a thread; once the fonts are read, a seccomp filter
// that allows only the calls serving a page makes (no socket, io_uring, fork, exec, ptrace, no
// file written or changed, no signal but to itself). A filter that cannot be loaded ends the
// helper: no page is laid out outside the wall.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/graphics/HTMLPageEngine.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/net/URLComponents.h"
#include "platform/tools/PageHelperWall.h"
#if YV_PAGE_HELPER_PROBES
#include "platform/tools/PageHelperProbes.h"
#endif

// The sanitizer builds (YV_PAGE_HELPER_SANITIZED, PageHelperWall.h) map their shadow memory,
// terabytes of address space, as the process starts, and LeakSanitizer stops the process's threads
// by tracing them as it ends. So there the address space is not limited (the sanitizer's own limit
// on resident memory stands in for it), the process stays traceable, and the wall lets that
// tracing through. Their code runs some ten times slower, so a page's processor time is ten times
// what it is asked to be, as the tests' time budgets are. Every other limit is the same.
#if YV_PAGE_HELPER_SANITIZED
// Read by the sanitizer's runtime before main; the environment's options come after these.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=2048"; }
extern "C" const char* __tsan_default_options() { return "hard_rss_limit_mb=2048"; }
#endif

namespace {
// A request larger than this is not one (a page is 8 MiB at most, its style sheets and frames a
// few times that).
constexpr uint32_t kMaxRequestBytes = 96u << 20;

bool readAll(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void armProcessorTimer(double seconds) {
    itimerval t{};
    if (seconds > 0) {
        seconds = std::max(seconds, 0.001);
        t.it_value.tv_sec = static_cast<time_t>(seconds);
        t.it_value.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
    }
    ::setitimer(ITIMER_PROF, &t, nullptr);
}

void limit(int resource, uint64_t bytes) {
    rlimit r{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    ::setrlimit(resource, &r);
}

bool argument(std::string_view arg, std::string_view name, double& value) {
    if (arg.substr(0, name.size()) != name) return false;
    value = std::strtod(std::string(arg.substr(name.size())).c_str(), nullptr);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    yv::HTMLPageProcess::Limits cpu;
    double fd = 3, addressSpace = 448.0 * (1 << 20), stack = 8.0 * (1 << 20);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!argument(arg, "--fd=", fd) && !argument(arg, "--cpu-seconds=", cpu.cpuSeconds) &&
            !argument(arg, "--cpu-seconds-per-mb=", cpu.cpuSecondsPerMB) &&
            !argument(arg, "--cpu-seconds-most=", cpu.cpuSecondsMost) &&
            !argument(arg, "--address-space=", addressSpace) && !argument(arg, "--stack=", stack)) {
            std::fprintf(stderr,
                         "usage: yv-page-helper [--fd=N] [--cpu-seconds=S] [--cpu-seconds-per-mb=M] "
                         "[--cpu-seconds-most=T] [--address-space=BYTES] [--stack=BYTES]\n"
                         "(started by the web view; reads requests from descriptor N)\n");
            return 2;
        }
    }
    const int channel = static_cast<int>(fd);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 0;
    [[maybe_unused]] const auto raised = yv::pagewall::raiseWallBeforeThreads(stderr);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // kept through the new namespaces; set again all the same
    if (::getppid() == 1) return 0;
    limit(RLIMIT_CORE, 0);
    if (!YV_PAGE_HELPER_SANITIZED) {
        ::prctl(PR_SET_DUMPABLE, 0);
        limit(RLIMIT_AS, static_cast<uint64_t>(addressSpace));
    }
    limit(RLIMIT_STACK, static_cast<uint64_t>(stack));
    ::close_range(static_cast<unsigned>(std::max(channel, 2)) + 1, ~0u, 0);
    ::signal(SIGPIPE, SIG_IGN);

    yv::HTMLPageEngine engine(yv::URLComponents::resolveInPage);
    {
        // The fonts are read, and the address library loaded (a link is resolved), before the
        // filter and the first page.
        yv::HTMLPageRequest warm(0);
        warm.open(0, "http://warm.invalid/", "<p>字 a <b>b</b> <a href=\"c\">c</a></p>");
        warm.describe(0, {320, 480}, 320, true);
        warm.close(0);
        engine.handle(warm.bytes());
    }
    if (!yv::pagewall::raiseWallAfterWarmUp(stderr)) return 1;

    std::map<uint64_t, uint64_t> handed;  // the bytes each page has handed in
    std::string request;
    for (;;) {
        uint32_t size = 0;
        if (!readAll(channel, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxRequestBytes) return 0;
        request.resize(size);
        if (!readAll(channel, request.data(), size)) return 0;
#if YV_PAGE_HELPER_PROBES
        if (auto probed = yv::pagewall::answerProbe(request, raised)) {
            const uint32_t probedSize = static_cast<uint32_t>(probed->size());
            if (!writeAll(channel, reinterpret_cast<const char*>(&probedSize), sizeof probedSize) ||
                !writeAll(channel, probed->data(), probed->size()))
                return 0;
            continue;
        }
#endif
        uint64_t& bytes = handed[yv::HTMLPageRequest::pageOf(request)];
        bytes += size;
        armProcessorTimer(cpu.cpuSecondsFor(bytes));
        const std::string answer = engine.handle(request);
        armProcessorTimer(0);
        const uint32_t answerSize = static_cast<uint32_t>(answer.size());
        if (!writeAll(channel, reinterpret_cast<const char*>(&answerSize), sizeof answerSize) ||
            !writeAll(channel, answer.data(), answer.size()))
            return 0;
    }
}
