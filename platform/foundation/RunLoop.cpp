#include "platform/foundation/RunLoop.h"

#include <csignal>
#include <cstdlib>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "platform/foundation/ParsePool.h"
#include "platform/foundation/Threads.h"

yv::RunLoop& yv::RunLoop::main() {
    static yv::RunLoop* loop = new yv::RunLoop();  // lives for the whole process
    return *loop;
}

yv::RunLoop::RunLoop() : clock_(std::make_shared<yv::WallClock>()), mainThread_(std::this_thread::get_id()) {
    std::signal(SIGPIPE, SIG_IGN);
}

void yv::RunLoop::setClock(std::shared_ptr<yv::Clock> clock) {
    std::lock_guard lk(mu_);
    clock_ = clock ? std::move(clock) : std::make_shared<yv::WallClock>();
}

std::shared_ptr<yv::Clock> yv::RunLoop::clock() const {
    std::lock_guard lk(mu_);
    return clock_;
}

double yv::RunLoop::now() const { return clock()->now(); }

std::shared_ptr<yv::ManualClock> yv::RunLoop::manualClock() const {
    return std::dynamic_pointer_cast<yv::ManualClock>(clock());
}

void yv::RunLoop::post(Task task) {
    {
        std::lock_guard lk(mu_);
        queue_.push_back(std::move(task));
    }
    cv_.notify_all();
    callWakeUpHook();
}

void yv::RunLoop::setWakeUpHook(std::function<void()> hook) {
    // Waits for a call in progress: what the old hook reaches (the window's SDL) may go as soon as
    // this returns.
    wakeUpHook_.withLocked([&](std::function<void()>& h) { h = std::move(hook); });
}

void yv::RunLoop::callWakeUpHook() {
    if (isMainThread()) return;  // the main thread looks at the loop again before it waits
    // Called under the hook's lock, so that no call outlives its hook's removal.
    wakeUpHook_.withLocked([](const std::function<void()>& h) {
        if (h) h();
    });
}

yv::RunLoop::TaskId yv::RunLoop::postDelayed(double delay, Task task) {
    return postAt(now() + (delay > 0 ? delay : 0), std::move(task));
}

yv::RunLoop::TaskId yv::RunLoop::postAt(double when, Task task) {
    TaskId id;
    {
        std::lock_guard lk(mu_);
        id = nextId_++;
        delayed_.emplace(std::make_pair(when, id), std::move(task));
        dueById_[id] = when;
    }
    cv_.notify_all();
    callWakeUpHook();
    return id;
}

yv::RunLoop::TaskId yv::RunLoop::postAgainDelayed(TaskId id, double delay) {
    const double when = now() + (delay > 0 ? delay : 0);
    TaskId again = 0;
    {
        std::lock_guard lk(mu_);
        auto due = dueById_.find(id);
        if (due == dueById_.end()) return 0;
        auto task = delayed_.extract({due->second, id});
        if (task.empty()) return 0;
        again = nextId_++;
        // The nodes move to their new keys: neither map allocates.
        task.key() = {when, again};
        delayed_.insert(std::move(task));
        auto byId = dueById_.extract(due);
        byId.key() = again;
        byId.mapped() = when;
        dueById_.insert(std::move(byId));
    }
    cv_.notify_all();
    callWakeUpHook();
    return again;
}

void yv::RunLoop::cancel(TaskId id) {
    Task dropped;  // destroyed after the lock is released: its captures may post or cancel
    std::lock_guard lk(mu_);
    auto it = dueById_.find(id);
    if (it == dueById_.end()) return;
    auto task = delayed_.find({it->second, id});
    if (task != delayed_.end()) {
        dropped = std::move(task->second);
        delayed_.erase(task);
    }
    dueById_.erase(it);
}

bool yv::RunLoop::popDue(double now, Task& out) {
    if (delayed_.empty()) return false;
    auto it = delayed_.begin();
    if (it->first.first > now) return false;
    out = std::move(it->second);
    dueById_.erase(it->first.second);
    delayed_.erase(it);
    return true;
}

size_t yv::RunLoop::pump() {
    const double t = now();
    size_t ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lk(mu_);
            if (!queue_.empty()) {
                task = std::move(queue_.front());
                queue_.pop_front();
            } else if (!popDue(t, task)) {
                break;
            }
        }
        if (task) task();
        ++ran;
    }
    return ran;
}

size_t yv::RunLoop::runUntilIdle() {
    size_t total = 0;
    for (;;) {
        size_t n = pump();
        total += n;
        if (n == 0) break;
    }
    return total;
}

void yv::RunLoop::fastForwardBy(double seconds) {
    auto manual = manualClock();
    if (!manual) {
        runFor(seconds);
        return;
    }
    const double target = manual->now() + (seconds > 0 ? seconds : 0);
    runUntilIdle();
    for (;;) {
        double due = nextDueTime();
        if (due < 0 || due > target) break;
        if (due > manual->now()) manual->set(due);
        runUntilIdle();
    }
    manual->set(target);
    runUntilIdle();
}

bool yv::RunLoop::runUntil(const std::function<bool()>& done, double wallTimeout) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wallTimeout));
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        std::unique_lock lk(mu_);
        if (!queue_.empty()) continue;
        bool wallTimers = !clock_->isManual() && !delayed_.empty();
        auto wakeAt = deadline;
        if (wallTimers) {
            double wait = delayed_.begin()->first.first - clock_->now();
            // Rounded up to the clock's tick, so the call is due when the wait ends: waking a
            // hair early would only wake again.
            auto at = steady_clock::now() + ceil<steady_clock::duration>(duration<double>(wait > 0 ? wait : 0)) +
                      microseconds(1);
            if (at < wakeAt) wakeAt = at;
        }
        if (steady_clock::now() >= deadline) {
            lk.unlock();
            runUntilIdle();
            return done();
        }
        cv_.wait_until(lk, wakeAt, [&] { return !queue_.empty() || woken_; });
        woken_ = false;
    }
}

void yv::RunLoop::wake() {
    {
        std::lock_guard lk(mu_);
        woken_ = true;
    }
    cv_.notify_all();
    callWakeUpHook();
}

void yv::RunLoop::runFor(double wallSeconds) {
    bool never = false;
    runUntil([&] { return never; }, wallSeconds);
}

double yv::RunLoop::nextDueTime() const {
    std::lock_guard lk(mu_);
    return delayed_.empty() ? -1.0 : delayed_.begin()->first.first;
}

double yv::RunLoop::nextWakeTime() const {
    std::lock_guard lk(mu_);
    if (!queue_.empty()) return clock_->now();
    return delayed_.empty() ? std::numeric_limits<double>::infinity() : delayed_.begin()->first.first;
}

bool yv::RunLoop::hasPendingWork() const {
    std::lock_guard lk(mu_);
    return !queue_.empty() || !delayed_.empty();
}

void yv::RunLoop::reset() {
    std::deque<Task> q;
    std::map<std::pair<double, TaskId>, Task> d;
    {
        std::lock_guard lk(mu_);
        q.swap(queue_);
        d.swap(delayed_);
        dueById_.clear();
    }
    // q and d are destroyed here, outside the lock: their captures may post or cancel.
}

bool yv::RunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_.load(); }

void yv::RunLoop::adoptCurrentThreadAsMain() { mainThread_.store(std::this_thread::get_id()); }

namespace {
// The threads runInBackground started. A thread's own last step marks it over; the next start
// joins the ones over, and so does the process's end.
struct BackgroundThread {
    std::thread thread;
    bool over = false;
};
struct Background {
    std::list<BackgroundThread> threads;
    size_t running = 0;
};

void joinBackgroundThreadsAtExit();

yv::Locked<Background>& background() {
    static auto* state = [] {
        auto* made = new yv::Locked<Background>();  // threads still count down at exit
        std::atexit(joinBackgroundThreadsAtExit);
        return made;
    }();
    return *state;
}

// Takes the threads that are over out of the list (to be joined without the lock); with `all`,
// the others too.
std::vector<std::thread> takeThreads(bool all) {
    std::vector<std::thread> taken;
    background().withLocked([&](Background& b) {
        for (auto it = b.threads.begin(); it != b.threads.end();) {
            if (!it->over && !all) {
                ++it;
                continue;
            }
            if (!it->over) {
                // Work still going when the process ends (a microphone still capturing, pictures
                // still being encoded) is not waited for: the end would wait on the device or on
                // the user's pictures. The work holds what it uses and its entry stays for its
                // last step; the process's end ends it.
                if (it->thread.joinable()) it->thread.detach();
                ++it;
                continue;
            }
            taken.push_back(std::move(it->thread));
            it = b.threads.erase(it);
        }
    });
    return taken;
}

void joinBackgroundThreadsAtExit() {
    for (std::thread& t : takeThreads(true)) t.join();
}
}  // namespace

void yv::runInBackground(std::function<void()> work) {
    for (std::thread& t : takeThreads(false)) t.join();
    background().withLocked([&](Background& b) {
        ++b.running;
        auto& entry = b.threads.emplace_back();
        // The thread waits for this lock before it looks at its entry.
        entry.thread = startThread("yv-background", [work = std::move(work), &entry]() mutable {
            work();
            work = nullptr;
            background().withLocked([&](Background& state) {
                --state.running;
                entry.over = true;
            });
        });
    });
}

void yv::waitForBackgroundWork() {
    // A thread's task may hand work to the pool and a pool task may start a thread: wait until
    // both are idle at once.
    const auto idle = [](const Background& b) { return b.running == 0; };
    for (;;) {
        background().withLockedWhen(idle, [](const Background&) {});
        ParsePool::shared().waitUntilIdle();
        if (std::as_const(background()).withLocked(idle)) return;
    }
}
