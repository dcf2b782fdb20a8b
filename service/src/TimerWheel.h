#pragma once
// The deadlines of one event loop's connections, in a wheel of slots a tick apart. Filing,
// moving and removing a deadline cost a few pointer writes, and a deadline that moves later (a
// kept-alive connection answering its next request) costs nothing at all: the entry stays where
// it is and is filed again when its old slot comes round. Every entry is handed back at most
// one tick after its deadline.
//
//   struct Conn : TimerWheel::Entry { ... };
//   TimerWheel wheel(10ms, 1024, Clock::now());
//   conn.deadline = now + 5s;
//   wheel.schedule(conn);                 // again after every change of the deadline
//   wheel.expire(Clock::now(), [](TimerWheel::Entry& e) { ... close static_cast<Conn&>(e) ... });
//   auto wake = wheel.nextDue();          // when expire() may have something to hand back
//
// Time is whatever the caller passes in (the steady clock's time points), so a test moves it by
// hand. One thread only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace demo {

class TimerWheel {
public:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // When the entry is due; set it, then schedule().
        Clock::time_point deadline;

    private:
        friend class TimerWheel;
        Entry* prev_ = nullptr;
        Entry* next_ = nullptr;
        int64_t tick_ = -1;  // the tick of the slot it is filed under; -1 when not filed
    };

    // `slots` is rounded up to a power of two, at least 64; `now` is the wheel's first tick.
    TimerWheel(Clock::duration tick, std::size_t slots, Clock::time_point now);
    TimerWheel(const TimerWheel&) = delete;
    TimerWheel& operator=(const TimerWheel&) = delete;

    // Files the entry under its deadline, or leaves it where it is when that slot comes no later
    // than the deadline's.
    void schedule(Entry& e);
    // Takes the entry out; nothing when it is not filed.
    void cancel(Entry& e);
    static bool scheduled(const Entry& e) { return e.tick_ >= 0; }
    std::size_t size() const { return size_; }

    // Hands every entry whose deadline is at or before `now` to `expired` (taken out first: the
    // callee may schedule it again, destroy it, or change any other entry), and files again the
    // ones met on the way whose deadline moved later.
    template <class F>
    void expire(Clock::time_point now, F&& expired) {
        const int64_t last = tickOf(now, false);
        if (last <= done_) return;
        // However long since the last call, each slot is visited at most once.
        int64_t from = done_ + 1;
        if (last - from >= static_cast<int64_t>(slots_.size())) from = last - static_cast<int64_t>(slots_.size()) + 1;
        for (int64_t t = from; t <= last; ++t) {
            done_ = t;
            const std::size_t index = indexOf(t);
            if (!slots_[index]) continue;
            // What the slot holds now; entries filed while it is handled go to later ticks.
            Entry* e = slots_[index];
            slots_[index] = nullptr;
            markEmpty(index);
            while (e) {
                Entry* next = e->next_;
                e->prev_ = e->next_ = nullptr;
                const int64_t filedAt = e->tick_;
                e->tick_ = -1;
                --size_;
                if (filedAt > t) {
                    link(*e, filedAt);  // a later round of the wheel
                } else if (e->deadline <= now) {
                    expired(*e);
                } else {
                    schedule(*e);  // its deadline moved on since it was filed
                }
                e = next;
            }
        }
        done_ = last;
    }

    // When the next filed slot falls due (it may hold only entries whose deadlines moved on);
    // nothing when no entry is filed.
    std::optional<Clock::time_point> nextDue() const;

private:
    int64_t tickOf(Clock::time_point t, bool roundUp) const;
    std::size_t indexOf(int64_t tick) const { return static_cast<std::size_t>(tick) & (slots_.size() - 1); }
    void link(Entry& e, int64_t tick);
    void markEmpty(std::size_t index) { used_[index / 64] &= ~(uint64_t{1} << (index % 64)); }

    const Clock::duration tick_;
    const Clock::time_point origin_;
    std::vector<Entry*> slots_;
    std::vector<uint64_t> used_;  // a bit per slot that holds an entry
    int64_t done_ = 0;            // the last tick handled
    std::size_t size_ = 0;
};

}  // namespace demo
