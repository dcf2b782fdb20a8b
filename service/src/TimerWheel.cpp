/*
 * Files deadlines in a ring of slots one tick apart and finds the next slot in use. Ticks count
 * from origin_, and the low bits of a tick pick its slot. Each slot heads a doubly linked list and
 * has one bit in used_; link() and cancel() keep lists, bits and size_ in step, while done_ tells
 * how far expire() has come.
 */
#include "service/src/TimerWheel.h"

#include <algorithm>
#include <bit>

namespace demo {

TimerWheel::TimerWheel(Clock::duration tick, std::size_t slots, Clock::time_point now)
    : tick_(std::max<Clock::duration>(tick, Clock::duration(1))), origin_(now) {
    const std::size_t count = std::bit_ceil(std::max<std::size_t>(slots, 64));
    slots_.assign(count, nullptr);
    used_.assign(count / 64, 0);
}

int64_t TimerWheel::tickOf(Clock::time_point t, bool roundUp) const {
    const auto since = (t - origin_).count();
    if (since <= 0) return 0;
    const auto tick = tick_.count();
    // Deadlines round up so that none comes back early: with 10 ms ticks, 25 ms after origin_ is
    // tick 3. expire() rounds its time down for the same reason.
    return static_cast<int64_t>(roundUp ? (since + tick - 1) / tick : since / tick);
}

void TimerWheel::schedule(Entry& e) {
    int64_t tick = tickOf(e.deadline, true);
    // The slot of a tick up to done_ has had its turn, and an entry filed there would wait a whole
    // round.
    if (tick <= done_) tick = done_ + 1;
    if (e.tick_ >= 0) {
        if (e.tick_ <= tick) return;  // its slot comes first; it is filed again from there
        cancel(e);
    }
    link(e, tick);
}

void TimerWheel::cancel(Entry& e) {
    if (e.tick_ < 0) return;
    const std::size_t index = indexOf(e.tick_);
    if (e.prev_)
        e.prev_->next_ = e.next_;
    else
        slots_[index] = e.next_;
    if (e.next_) e.next_->prev_ = e.prev_;
    if (!slots_[index]) markEmpty(index);
    e.prev_ = e.next_ = nullptr;
    e.tick_ = -1;
    --size_;
}

void TimerWheel::link(Entry& e, int64_t tick) {
    const std::size_t index = indexOf(tick);
    e.prev_ = nullptr;
    e.next_ = slots_[index];
    if (e.next_) e.next_->prev_ = &e;
    slots_[index] = &e;
    e.tick_ = tick;
    used_[index / 64] |= uint64_t{1} << (index % 64);
    ++size_;
}

std::optional<TimerWheel::Clock::time_point> TimerWheel::nextDue() const {
    if (size_ == 0) return std::nullopt;
    // The first slot in use from the next tick on, going round once.
    const std::size_t count = slots_.size();
    const std::size_t start = indexOf(done_ + 1);
    for (std::size_t scanned = 0; scanned < count + 64;) {
        const std::size_t index = (start + scanned) & (count - 1);
        // The shift drops the slots before the start; the scan meets those when it comes round to
        // this word again.
        const uint64_t word = used_[index / 64] >> (index % 64);
        if (word) {
            const std::size_t ahead = scanned + static_cast<std::size_t>(std::countr_zero(word));
            return origin_ + tick_ * (done_ + 1 + static_cast<int64_t>(ahead));
        }
        scanned += 64 - index % 64;
    }
    return origin_ + tick_ * (done_ + 1);
}

}  // namespace demo
