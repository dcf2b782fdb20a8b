// yv-demo-service: the demo service on a loopback address until SIGINT or SIGTERM, logging one line
// per request to the standard output or a file of its own that is turned over as it fills
// (written off the request path; every line is out when the service stops). service/src/CommandLine.h describes the
// command line (--help prints it).
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "service/src/CommandLine.h"
#include "service/src/DemoService.h"
#include "service/src/LogWriter.h"

int main(int argc, char** argv) {
    demo::CommandLine line = demo::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
        std::fputs(demo::usage().c_str(), stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "yv-demo-service: %s\n%s", line.error.c_str(), demo::usage().c_str());
        return 2;
    }
    // SIGINT and SIGTERM are blocked before the service's threads start (they inherit the mask), and
    // the main thread waits for them: whichever thread the signal is sent to, the main thread takes
    // it and stops the service.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // A log file of its own is turned over as it fills: a service under load for a minute wrote
    // over half a gigabyte into the file scripts/run had it write.
    auto logWriter = line.logFile.empty()
                         ? std::make_unique<demo::LogWriter>(STDOUT_FILENO)
                         : std::make_unique<demo::LogWriter>(line.logFile, demo::LogWriter::kLogFileBytes);
    if (!logWriter->opened()) {
        std::fprintf(stderr, "yv-demo-service: cannot write the log to %s\n", line.logFile.c_str());
        return 1;
    }
    DemoServiceOptions options = line.options;
    options.log = [writer = logWriter.get()](const std::string& text) { writer->write(text); };
    // Each connection is a descriptor; the service may hold a few thousand.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    DemoService service(options);
    const int bound = service.start(line.port, line.host);
    if (bound < 0) {
        std::fprintf(stderr,
                     "yv-demo-service: cannot listen on %s:%d (only names that resolve to loopback addresses "
                     "are allowed)\n",
                     line.host.c_str(), line.port);
        return 1;
    }
    logWriter->write("yv-demo-service listening on " + service.baseURL() + " (data " + options.dataDir + ")");
    int signal = 0;
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    service.stop();
    logWriter->flush();
    return 0;
}
