#pragma once
// The main run loop: main queue, delayed calls and timers, read from an injectable clock.
//
// Any thread may post(); everything posted runs on the thread that drives the loop (the main
// thread). With a manual clock nothing becomes due until fastForwardBy() moves the clock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Locked.h"

namespace yv {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TaskId = uint64_t;

    static RunLoop& main();

    // Clock. Setting a clock keeps the queued work; delayed calls stay at their due times.
    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;
    double now() const;
    // The clock as a manual clock, or null when the loop runs on the wall clock.
    std::shared_ptr<ManualClock> manualClock() const;

    // Main queue: runs in posting order, thread-safe.
    void post(Task task);
    // Delayed call, due `delay` seconds from now; returns an id for cancel().
    TaskId postDelayed(double delay, Task task);
    TaskId postAt(double when, Task task);
    void cancel(TaskId id);
    // Moves a delayed call that has not run to `delay` seconds from now, as cancelling it and
    // posting its task again would (it gets a new id and runs after the calls posted before
    // it for the same time), without allocating. Returns the new id, or 0 when `id` names no
    // pending call (then nothing is done).
    TaskId postAgainDelayed(TaskId id, double delay);

    // Runs the queued tasks and every delayed call that is due now (now read once).
    // Tasks posted while pumping run in the same pass. Returns the number of tasks run.
    size_t pump();
    // Pumps until nothing is queued and nothing is due (time does not move).
    size_t runUntilIdle();
    // Moves a manual clock forward, running every delayed call and timer tick that falls due
    // on the way, in time order, with the clock set to each one's due time.
    void fastForwardBy(double seconds);
    // Waits on the real wall (not the clock) until `done` holds or `wallTimeout` seconds pass,
    // pumping whatever other threads post meanwhile. For results of background threads.
    bool runUntil(const std::function<bool()>& done, double wallTimeout = 10.0);
    // Makes a waiting runUntil look at its condition again without posting a task: for state
    // that other threads change without posting to this loop (an operation leaving the set of
    // those in flight). Any thread.
    void wake();
    // Runs the loop on the wall clock for the given wall seconds (window mode).
    void runFor(double wallSeconds);

    // Due time of the earliest delayed call, or a negative value when there is none.
    double nextDueTime() const;
    // When the loop next has something to run: now when tasks are queued, else the earliest
    // delayed call's due time; infinity when nothing is queued or delayed. A loop that waits
    // (runUntil, the window) sleeps until then and no sooner.
    double nextWakeTime() const;
    // Called, on the calling thread, whenever another thread than the main one posts, delays
    // or cancels work or wakes the loop: for a main thread that waits elsewhere than in
    // runUntil (the window waits for its input events). Null removes it. Calls are made one at
    // a time under the hook's own lock, so once setWakeUpHook returns, the hook it replaced is
    // neither running nor called again (the window tears down what its hook reaches right
    // after). The hook must be short and must not post to the loop or set the hook.
    void setWakeUpHook(std::function<void()> hook);
    bool hasPendingWork() const;
    // Drops everything queued and delayed (between tests).
    void reset();

    bool isMainThread() const;
    void adoptCurrentThreadAsMain();

private:
    RunLoop();
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Task> queue_;
    std::map<std::pair<double, TaskId>, Task> delayed_;
    std::map<TaskId, double> dueById_;
    TaskId nextId_ = 1;
    bool woken_ = false;  // wake() was called since runUntil last looked
    Locked<std::function<void()>> wakeUpHook_;
    void callWakeUpHook();
    std::shared_ptr<Clock> clock_;
    // Read by every thread that posts (a post from the main thread wakes nothing), changed by
    // adoptCurrentThreadAsMain.
    std::atomic<std::thread::id> mainThread_;
    bool popDue(double now, Task& out);
};

// Background work: runs `work` on a thread of its own. Results go back with RunLoop::main().post.
// Short work that must not wait (reading an answer) goes to ParsePool::shared() instead.
void runInBackground(std::function<void()> work);
// Waits for every background task started so far, on threads of their own and on the shared
// ParsePool (tests, shutdown).
void waitForBackgroundWork();

}  // namespace yv
