#include "app/src/StopSignals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Threads.h"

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
    // The thread that takes them ("yv-signals"), kept for the life of the process and never
    // joined: it waits in sigwait until the process ends (waking it for a join would take a
    // signal of its own), and touches only an atomic and the main run loop's queue, which is
    // never destroyed.
    static std::thread* waiter = new std::thread(startThread("yv-signals", [set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            int none = 0;
            if (receivedStopSignal.compare_exchange_strong(none, signal)) RunLoop::main().post([] {});
        }
    }));
    (void)waiter;
}

int stopSignal() { return receivedStopSignal.load(); }

}  // namespace yv::app
