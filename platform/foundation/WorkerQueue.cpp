/*
 * Hands posted tasks to a pool of threads through one locked record, which holds the waiting
 * items, the count of running tasks, the stop flag and the threads. post() adds an item and may
 * start a thread, whose work() loop takes items from the front until the flag is set. Tasks and
 * dropped callbacks run with that lock released, so they can call post() without a deadlock.
 */
#include "platform/foundation/WorkerQueue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/Threads.h"

namespace {
struct Item {
    yv::WorkerQueue::Task task, dropped;
};
struct Fields {
    std::deque<Item> waiting;  // the next to run first
    int running = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};
}  // namespace

struct yv::WorkerQueue::State {
    Locked<Fields> fields;
};

yv::WorkerQueue::WorkerQueue(Options options) : options_(options), state_(std::make_unique<State>()) {}

yv::WorkerQueue::~WorkerQueue() { stop(); }

bool yv::WorkerQueue::post(Task task, Task dropped) {
    if (!task) return false;
    std::vector<Item> pushedOut;
    const bool posted = state_->fields.withLocked([&](Fields& f) {
        if (f.stopping) return false;
        if (options_.newestFirst)
            f.waiting.push_front({std::move(task), std::move(dropped)});
        else
            f.waiting.push_back({std::move(task), std::move(dropped)});
        while (f.waiting.size() > options_.mostWaiting) {
            pushedOut.push_back(std::move(f.waiting.back()));
            f.waiting.pop_back();
        }
        // A thread more while there is more to do than threads (each takes this lock once this
        // call ends).
        if (f.threads.size() < threadCount() && f.threads.size() < f.waiting.size() + static_cast<size_t>(f.running))
            f.threads.push_back(startThread(options_.name, [this] { work(); }));
        return true;
    });
    // When the queue was stopping, the locked part returned before moving anything, so `dropped`
    // can still be called here.
    if (!posted && dropped) dropped();
    for (Item& item : pushedOut)
        if (item.dropped) item.dropped();
    return posted;
}

void yv::WorkerQueue::work() {
    // On Linux a nice value belongs to a thread, and PRIO_PROCESS with a thread id sets that
    // thread's alone.
    if (options_.niceness != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), options_.niceness);
    for (;;) {
        Task task = state_->fields.withLockedWhen([](const Fields& f) { return !f.waiting.empty() || f.stopping; },
                                                  [](Fields& f) {
                                                      // An empty task is the sign to end the thread;
                                                      // post() refuses empty ones, so no waiting item can
                                                      // be mistaken for it.
                                                      if (f.stopping) return Task();
                                                      Task next = std::move(f.waiting.front().task);
                                                      f.waiting.pop_front();
                                                      // Counted under the same lock that takes the item,
                                                      // so waitUntilIdle() can't find the queue idle
                                                      // between the two.
                                                      ++f.running;
                                                      return next;
                                                  });
        if (!task) return;
        task();
        // The task's captures go before the queue counts it done.
        task = nullptr;
        state_->fields.withLocked([](Fields& f) { --f.running; });
    }
}

size_t yv::WorkerQueue::threadCount() const { return static_cast<size_t>(std::max(1, options_.threads)); }

void yv::WorkerQueue::waitUntilIdle() {
    state_->fields.withLockedWhen([](const Fields& f) { return f.waiting.empty() && f.running == 0; },
                                  [](const Fields&) {});
}

void yv::WorkerQueue::stop() {
    std::deque<Item> waiting;
    std::vector<std::thread> threads;
    // Taking both out under the lock leaves nothing for a second stop(). The joins come after it
    // is released, because a finishing thread locks again to lower `running`.
    state_->fields.withLocked([&](Fields& f) {
        f.stopping = true;
        waiting = std::exchange(f.waiting, {});
        threads = std::exchange(f.threads, {});
    });
    for (Item& item : waiting)
        if (item.dropped) item.dropped();
    // Each thread ends once its running task does.
    for (std::thread& t : threads) t.join();
}
