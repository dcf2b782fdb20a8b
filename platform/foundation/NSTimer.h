#pragma once
// Timers on the main run loop. One-shot or repeating; a repeating timer that falls behind
// skips the ticks it missed and fires once, then keeps its original phase.
// Run-loop modes are not distinguished: every timer runs in the one (common) mode.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/JSONHolder.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/RunLoop.h"

class NSTimer : public NSObject {
public:
    using Block = std::function<void(NSTimer&)>;

    // Made and added to the main run loop.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block,
                                                                   const nlohmann::json& userInfo);
    // Target-action form: the timer keeps the target alive while it is valid, as the platform did.
    template <class T>
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, std::shared_ptr<T> target,
                                                                   void (T::*action)(NSTimer&), bool repeats) {
        return scheduledTimerWithTimeInterval(interval, repeats, bindAction(std::move(target), action));
    }
    template <class T>
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, std::shared_ptr<T> target,
                                                                   void (T::*action)(NSTimer&), bool repeats,
                                                                   const nlohmann::json& userInfo) {
        return scheduledTimerWithTimeInterval(interval, repeats, bindAction(std::move(target), action), userInfo);
    }
    // Made but not scheduled; addToRunLoop() schedules it.
    static std::shared_ptr<NSTimer> timerWithTimeInterval(double interval, bool repeats, Block block);
    static std::shared_ptr<NSTimer> timerWithTimeInterval(double interval, bool repeats, Block block,
                                                          const nlohmann::json& userInfo);

    void addToRunLoop();
    // Fires now; a one-shot timer is invalidated by it, a repeating one keeps its schedule.
    void fire();
    void invalidate();
    bool isValid() const { return valid_; }
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return due_; }
    const nlohmann::json& userInfo() const { return *userInfo_; }

    ~NSTimer() override;

private:
    NSTimer(double interval, bool repeats, Block block, yv::JSONHolder userInfo);
    template <class T>
    static Block bindAction(std::shared_ptr<T> target, void (T::*action)(NSTimer&)) {
        return [target = std::move(target), action](NSTimer& t) { ((*target).*action)(t); };
    }
    void schedule(double due);
    void tick();

    double interval_;
    bool repeats_;
    Block block_;
    yv::JSONHolder userInfo_;
    bool valid_ = true;
    bool scheduled_ = false;
    double due_ = 0;
    yv::RunLoop::TaskId pending_ = 0;  // the scheduled call, which owns the timer meanwhile
};
