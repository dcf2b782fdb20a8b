#include "app/src/StopSignals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace yv::app {
namespace {
std::atomic<int> receivedStopSignal{0};
}

void takeStopSignals() {
    // The main run loop belongs to the thread that first asks for it: this one.
    RunLoop::main();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            int none = 0;
            if (receivedStopSignal.compare_exchange_strong(none, signal)) RunLoop::main().post([] {});
        }
    }).detach();
}

int stopSignal() { return receivedStopSignal.load(); }

}  // namespace yv::app
