// yv-demo-service --port N --data DIR [--resources DIR] [--host 127.0.0.1] [--offer-update]
// Runs the demo service on 127.0.0.1 until interrupted, logging one line per request to the
// standard output (written off the request path; every line is out when the service stops).
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "service/src/DemoService.h"
#include "service/src/LogWriter.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: yv-demo-service --port N --data DIR [--resources DIR] [--host 127.0.0.1] [--offer-update]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    DemoServiceOptions options;
    int port = 18080;
    std::string host = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--port" && (v = next())) {
            char* end = nullptr;
            long p = std::strtol(v, &end, 10);
            if (*end || p < 0 || p > 65535) return usage();
            port = static_cast<int>(p);
        } else if (arg == "--data" && (v = next())) {
            options.dataDir = v;
        } else if (arg == "--resources" && (v = next())) {
            options.resourcesDir = v;
        } else if (arg == "--host" && (v = next())) {
            host = v;
        } else if (arg == "--offer-update") {
            options.offerUpdate = true;
        } else {
            return usage();
        }
    }
    if (options.dataDir.empty()) return usage();
    demo::LogWriter logWriter(STDOUT_FILENO);
    options.log = [&logWriter](const std::string& line) { logWriter.write(line); };
    // Each connection is a descriptor; the service may hold a few thousand.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    DemoService service(options);
    int bound = service.start(port, host);
    if (bound < 0) {
        std::fprintf(stderr,
                     "yv-demo-service: cannot listen on %s:%d (only names that resolve to loopback addresses "
                     "are allowed)\n",
                     host.c_str(), port);
        return 1;
    }
    logWriter.write("yv-demo-service listening on " + service.baseURL() + " (data " + options.dataDir + ")");
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Sleep until SIGINT or SIGTERM.
    while (!stopRequested) pause();
    service.stop();
    logWriter.flush();
    return 0;
}
