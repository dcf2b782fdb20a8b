#pragma once
// A locked value: the one way state that really crosses threads is kept. The state is reachable
// only inside a call that holds its lock, so no field can be read or written without it:
//
//   yv::Locked<Pending> pending_;
//   pending_.withLocked([&](Pending& p) { p.items.push_back(std::move(item)); });
//   const size_t n = pending_.withLocked([](const Pending& p) { return p.items.size(); });
//
// Waiting for the state to reach a condition needs no condition variable of its own:
// withLockedWhen(ready, fn) blocks until ready(state) holds and then runs fn with the lock still
// held. Every call that may change the state (withLocked, withLockedWhen on a non-const Locked)
// wakes the waiters when it ends, so they look at their condition again and no change is missed:
//
//   pending_.withLockedWhen([](const Pending& p) { return !p.items.empty(); },
//                           [](Pending& p) { ... take the first item ... });
//
// With a deadline or a time-out first, the wait ends at the latest then and fn runs either way
// (it looks at the state itself): withLockedWhen(2s, ready, fn).
//
// Contract:
// - The callee gets the state by reference (const on a const Locked) and returns whatever it
//   likes; the call returns it. It must not keep a pointer or reference to the state beyond the
//   call, and must not call into the same Locked again (the lock is not recursive).
// - Keep the call short: what blocks, or waits for another thread, is done outside with what
//   the call returned. Never post a notification or call a delegate inside it.
// - Objects confined to one thread (the main thread, as a rule) need none of this; an atomic is
//   enough for a lone flag or counter that nobody waits on.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace yv {

template <class T>
class Locked {
public:
    Locked() = default;
    template <class... A>
    explicit Locked(std::in_place_t, A&&... args) : value_(std::forward<A>(args)...) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    // Runs fn(state) with the lock held and returns its result.
    template <class F>
    decltype(auto) withLocked(F&& fn) {
        std::unique_lock lock(mu_);
        WakeWaiters wake{*this};
        return std::forward<F>(fn)(value_);
    }
    template <class F>
    decltype(auto) withLocked(F&& fn) const {
        std::lock_guard lock(mu_);
        return std::forward<F>(fn)(std::as_const(value_));
    }

    // Waits until ready(state) holds, then runs fn(state) with the lock held throughout.
    template <class P, class F>
    decltype(auto) withLockedWhen(P&& ready, F&& fn) {
        std::unique_lock lock(mu_);
        waitFor(lock, ready);
        WakeWaiters wake{*this};
        return std::forward<F>(fn)(value_);
    }
    template <class P, class F>
    decltype(auto) withLockedWhen(P&& ready, F&& fn) const {
        std::unique_lock lock(mu_);
        waitFor(lock, ready);
        return std::forward<F>(fn)(std::as_const(value_));
    }

    // As above, waiting at most until `deadline` (or for `timeout`); fn runs either way.
    template <class Clock, class Duration, class P, class F>
    decltype(auto) withLockedWhen(const std::chrono::time_point<Clock, Duration>& deadline, P&& ready, F&& fn) {
        std::unique_lock lock(mu_);
        waitUntil(lock, deadline, ready);
        WakeWaiters wake{*this};
        return std::forward<F>(fn)(value_);
    }
    template <class Clock, class Duration, class P, class F>
    decltype(auto) withLockedWhen(const std::chrono::time_point<Clock, Duration>& deadline, P&& ready, F&& fn) const {
        std::unique_lock lock(mu_);
        waitUntil(lock, deadline, ready);
        return std::forward<F>(fn)(std::as_const(value_));
    }
    template <class Rep, class Period, class P, class F>
    decltype(auto) withLockedWhen(const std::chrono::duration<Rep, Period>& timeout, P&& ready, F&& fn) {
        return withLockedWhen(deadlineAfter(timeout), std::forward<P>(ready), std::forward<F>(fn));
    }
    template <class Rep, class Period, class P, class F>
    decltype(auto) withLockedWhen(const std::chrono::duration<Rep, Period>& timeout, P&& ready, F&& fn) const {
        return withLockedWhen(deadlineAfter(timeout), std::forward<P>(ready), std::forward<F>(fn));
    }

private:
    // Wakes the waiters as a call that may have changed the state ends, while it still holds
    // the lock (a waiter may destroy the Locked as soon as it may run).
    struct WakeWaiters {
        const Locked& owner;
        ~WakeWaiters() {
            if (owner.waiters_ > 0) owner.changed_.notify_all();
        }
    };

    template <class P>
    void waitFor(std::unique_lock<std::mutex>& lock, P& ready) const {
        if (ready(std::as_const(value_))) return;
        ++waiters_;
        changed_.wait(lock, [&] { return ready(std::as_const(value_)); });
        --waiters_;
    }
    template <class Clock, class Duration, class P>
    void waitUntil(std::unique_lock<std::mutex>& lock, const std::chrono::time_point<Clock, Duration>& deadline,
                   P& ready) const {
        if (ready(std::as_const(value_))) return;
        ++waiters_;
        changed_.wait_until(lock, deadline, [&] { return ready(std::as_const(value_)); });
        --waiters_;
    }
    template <class Rep, class Period>
    static std::chrono::steady_clock::time_point deadlineAfter(const std::chrono::duration<Rep, Period>& timeout) {
        using Steady = std::chrono::steady_clock;
        // Beyond thirty years a wait is endless, and a negative time-out is none: the bounds keep
        // the time-out within the clock's nanoseconds (a signed 64-bit count holds 292 years)
        // and the sum from overflowing.
        constexpr std::chrono::seconds kEndless{1'000'000'000};
        const double seconds = std::chrono::duration<double>(timeout).count();
        if (seconds >= static_cast<double>(kEndless.count())) return Steady::now() + kEndless;
        if (seconds <= 0) return Steady::now();
        return Steady::now() + std::chrono::duration_cast<Steady::duration>(timeout);
    }

    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    mutable int waiters_ = 0;
    T value_{};
};

}  // namespace yv
