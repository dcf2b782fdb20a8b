#include "platform/foundation/Threads.h"

#include <pthread.h>

#include <string>
#include <utility>

void yv::nameThisThread(const char* name) {
    // The system refuses a name of 16 bytes or more: it is cut instead.
    const std::string cut = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::thread yv::startThread(const char* name, std::function<void()> work) {
    return std::thread([name, work = std::move(work)]() mutable {
        nameThisThread(name);
        work();
    });
}
