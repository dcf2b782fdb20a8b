#pragma once
// A number of threads of their own working through tasks posted from any thread: the oldest
// first, or the newest first for work where what was asked last is wanted soonest (pictures for
// the frame being drawn). The process's one kind of worker pool: the parse pool
// (ParsePool::shared()), the picture renderer's and the canvas bands' are each one. Threads start
// as tasks come (up to `threads`, so a queue never used makes none), carry the queue's name and
// end with stop(); results go back with RunLoop::main().post.
//
// Contract:
// - Tasks must not wait for one another or for the main thread, and must not post into the
//   queue that runs them and wait for that.
// - Beyond `mostWaiting` tasks waiting, the one that would run last is dropped: it never runs,
//   and its `dropped` callback (if any) runs instead, on the thread that posted, after post's
//   own work (a caller keeping a set of what is asked for forgets it there). Tasks still waiting
//   when the queue stops are dropped the same way, on the thread that stops it.
// - stop() is for the end of the queue's life (or of the process: a queue that lives for the
//   whole process stops in an exit handler, so that no task is running while the libraries it
//   uses tear their state down); nothing posted after it runs.
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>

namespace yv {

class WorkerQueue {
public:
    using Task = std::function<void()>;
    struct Options {
        int threads = 1;
        // The threads' name (a literal; the system keeps 15 bytes).
        const char* name = "yv-worker";
        // The threads' nice value (0: the process's own): 10 lets the drawing thread come first on
        // a busy machine.
        int niceness = 0;
        bool newestFirst = false;
        size_t mostWaiting = std::numeric_limits<size_t>::max();
    };

    explicit WorkerQueue(Options options);
    // Stops.
    ~WorkerQueue();
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Any thread. False when the queue has stopped (the task is dropped).
    bool post(Task task, Task dropped = {});
    // Waits until no task waits or runs (tests; a task posted meanwhile is waited for too).
    void waitUntilIdle();
    // Drops the tasks waiting, waits for those running and ends the threads. Any thread but the
    // queue's own; again does nothing.
    void stop();
    // The most threads it runs.
    size_t threadCount() const;

private:
    struct State;
    void work();

    const Options options_;
    std::unique_ptr<State> state_;
};

}  // namespace yv
