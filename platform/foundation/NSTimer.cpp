#include "platform/foundation/NSTimer.h"

#include <cmath>

NSTimer::NSTimer(double interval, bool repeats, Block block, yv::JSONHolder userInfo)
    : interval_(interval > 0.0001 ? interval : 0.0001),
      repeats_(repeats),
      block_(std::move(block)),
      userInfo_(std::move(userInfo)) {}

NSTimer::~NSTimer() = default;

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block) {
    return std::shared_ptr<NSTimer>(new NSTimer(interval, repeats, std::move(block), nullptr));
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block,
                                                        const nlohmann::json& userInfo) {
    return std::shared_ptr<NSTimer>(new NSTimer(interval, repeats, std::move(block), userInfo));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block) {
    auto t = timerWithTimeInterval(interval, repeats, std::move(block));
    t->addToRunLoop();
    return t;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block,
                                                                 const nlohmann::json& userInfo) {
    auto t = timerWithTimeInterval(interval, repeats, std::move(block), userInfo);
    t->addToRunLoop();
    return t;
}

void NSTimer::addToRunLoop() {
    if (!valid_ || scheduled_) return;
    scheduled_ = true;
    schedule(yv::RunLoop::main().now() + interval_);
}

void NSTimer::schedule(double due) {
    due_ = due;
    // The posted call holds the run loop's reference to the timer: a timer still scheduled when
    // the loop drops its work (between tests) goes with that call instead of keeping itself
    // alive through a reference of its own, which nothing could ever release.
    pending_ = yv::RunLoop::main().postAt(due, [timer = self<NSTimer>()] { timer->tick(); });
}

void NSTimer::tick() {
    pending_ = 0;
    if (!valid_) return;
    auto hold = self<NSTimer>();  // the block may drop the last outside reference
    if (repeats_) {
        // Next due time keeps the phase; ticks missed while the loop was busy are skipped.
        const double now = yv::RunLoop::main().now();
        double next = due_ + interval_;
        if (next <= now) next = due_ + interval_ * (std::floor((now - due_) / interval_) + 1);
        schedule(next);
    } else {
        valid_ = false;
    }
    if (block_) {
        auto block = block_;  // invalidate() inside the block clears block_
        block(*this);
    }
}

void NSTimer::fire() {
    if (!valid_) return;
    auto hold = self<NSTimer>();
    auto block = block_;
    if (!repeats_) invalidate();
    if (block) block(*this);
}

void NSTimer::invalidate() {
    if (!valid_) return;
    auto hold = self<NSTimer>();  // cancelling drops the run loop's reference
    valid_ = false;
    if (pending_) yv::RunLoop::main().cancel(pending_);
    pending_ = 0;
    block_ = nullptr;
}
