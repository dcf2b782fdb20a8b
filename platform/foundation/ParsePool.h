#pragma once
// A few fixed threads for short work off the main thread: reading answers into models. Tasks
// run in the order posted, several at once; a result goes back with RunLoop::main().post.
//
// Tasks must be short and must not wait for one another or for the main thread (the pool has
// a fixed number of threads). Work that blocks for long (a device, a network wait) takes a
// thread of its own (yv::runInBackground).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace yv {

class ParsePool {
public:
    using Task = std::function<void()>;

    // The pool of the process: one thread per core beyond the main thread, two to four of them.
    static ParsePool& shared();

    explicit ParsePool(size_t threads);
    // Runs what is queued, then ends the threads.
    ~ParsePool();
    ParsePool(const ParsePool&) = delete;
    ParsePool& operator=(const ParsePool&) = delete;

    // Thread-safe. Threads start with the first task.
    void post(Task task);
    // Waits until every task posted so far has run (tests, shutdown).
    void waitUntilIdle();
    size_t threadCount() const { return size_; }

private:
    void work();

    const size_t size_;
    std::mutex mu_;
    std::condition_variable wake_, idle_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    size_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace yv
