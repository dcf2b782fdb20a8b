#pragma once
// The riddle quiz's clock: one red label showing the time left as "mm:ss", ticking once a
// second, pulsing its digits during the last ten seconds and telling its delegate when the time
// is up. Pausing and starting again keeps the time already counted and leaves out the time
// spent paused. Time is read from the monotonic clock (yv::monotonicNow), so a change of the
// device's date neither adds nor takes away playing time.
//
// States: stopped (no start) -> start -> running <-> paused -> time left reaches zero -> ended
// (timer gone, not counting, start forgotten; delegate and ending block told once). Every tick
// treats the clock as a count-down of the time value (the count-up type only shifts the start).
// Main thread only; the tick is a timer on the main run loop that does not keep the clock alive
// and stops when the clock goes away.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace yv {
class DateFormatter;
}

class YVRiddleGameTimeViewDelegate {
public:
    virtual ~YVRiddleGameTimeViewDelegate() = default;
    // The count-down reached zero; the clock has already stopped itself.
    virtual void YVRiddleGameTimeViewFinishCountDown() = 0;
};

class YVRiddleGameTimeView : public UIView {
public:
    static constexpr int32_t kCountUp = 0;
    static constexpr int32_t kCountDown = 1;
    static constexpr double kTickInterval = 1.0;
    static constexpr double kPulseFrom = 10;  // seconds left from which the digits pulse
    static constexpr const char* kPulseAnimationKey = "opatity-animation";

    explicit YVRiddleGameTimeView(const CGRect& frame);
    ~YVRiddleGameTimeView() override;

    std::weak_ptr<YVRiddleGameTimeViewDelegate> delegate;
    void setDelegate(const std::shared_ptr<YVRiddleGameTimeViewDelegate>& d) { delegate = d; }
    // "HH:mm:ss"; a format containing "SS" gets no tick timer.
    std::string timeFormat = "HH:mm:ss";
    int32_t timerType = kCountUp;
    void setTimerType(int32_t type) { timerType = type; }
    // Called at the end with the count-down time, after the delegate.
    std::function<void(double)> endedBlock;
    std::shared_ptr<NSTimer> timer;
    std::shared_ptr<yv::DateFormatter> dateFormatter;  // "en_GB", "GMT", the time format
    std::shared_ptr<UILabel> label;

    bool counting() const { return counting_; }
    double timeValue() const { return timeValue_; }

    // Clear background, the label (#eb2c3c, system font 15, centred) over the bounds, then a
    // tick. The label stays empty until the clock first runs.
    void setUp();
    // The time value: the seconds, or 0 when negative; then a tick.
    void setCountDownTime(double seconds);
    // Starts or resumes counting and ticks at once. Starting a running clock only restarts the
    // tick's phase.
    void start();
    void startWithEndingBlock(std::function<void(double)> block);
    // Only while counting: stops the timer and remembers when.
    void pause();
    // Forgets a pause; the count-up type's value becomes 0; counting restarts from now while
    // running, else the start is forgotten; then a tick.
    void reset();
    // One tick: shows the time left and ends the count-down once the time value is counted.
    void update();
    // Shows t seconds (whole seconds, hours dropped, never below zero) as "mm:ss"; pulses the
    // digits when at most kPulseFrom seconds are left.
    void updateTimeViewWithString(double seconds);
    // Count-down: adds to the time value; count-up: counts the seconds as already counted (the
    // start moves back, never later than now).
    void addTimeCountedByTime(double seconds);
    // Seconds counted so far (0 before the first start), without the time spent paused.
    double getTimeCounted() const;
    // Count-down: the time value less the time counted; other types: 0.
    double getTimeRemaining() const;

private:
    void stopTimer();
    double timeValue_ = 0;
    bool counting_ = false;
    std::optional<double> startTime_;  // monotonic seconds, moved back by the time counted
    std::optional<double> pauseTime_;
};
