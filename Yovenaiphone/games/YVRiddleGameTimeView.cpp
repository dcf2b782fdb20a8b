/*
 * Derives the shown time from two monotonic marks, a start and an optional pause: the time counted
 * is the pause mark, or now, less the start mark. Pausing, resuming and adding time only set or
 * move marks or the time value, and the timer merely asks for a redraw, so a late tick loses no
 * time. Set the type and time value before start, because the first tick runs inside it and can
 * already end the clock.
 */
#include "Yovenaiphone/games/YVRiddleGameTimeView.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/MonotonicClock.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"

YVRiddleGameTimeView::YVRiddleGameTimeView(const CGRect& frame) : UIView(frame) {
    dateFormatter = yv::DateFormatter::shared(timeFormat, "GMT", "en_GB");
    setUp();
}

YVRiddleGameTimeView::~YVRiddleGameTimeView() { stopTimer(); }

void YVRiddleGameTimeView::setUp() {
    setBackgroundColor(UIColor::clearColor());
    label = std::make_shared<UILabel>(bounds());
    label->setTextColor(colorFromHexString("#eb2c3c"));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    addSubview(label);
    update();
}

void YVRiddleGameTimeView::stopTimer() {
    // The run loop holds a repeating timer until it is invalidated, so dropping the pointer alone
    // would leave it firing.
    if (timer) timer->invalidate();
    timer = nullptr;
}

void YVRiddleGameTimeView::setCountDownTime(double seconds) {
    timeValue_ = seconds < 0 ? 0 : seconds;
    update();
}

void YVRiddleGameTimeView::start() {
    stopTimer();
    if (timeFormat.find("SS") == std::string::npos)
        timer = NSTimer::scheduledTimerWithTimeInterval(kTickInterval, true,
                                                        yv::weakBind(this, &YVRiddleGameTimeView::update));
    const double now = yv::monotonicNow();
    if (!startTime_) startTime_ = timerType == kCountUp && timeValue_ > 0 ? now - timeValue_ : now;
    if (pauseTime_) {
        // Shifts the start by the length of the pause: started at 100, paused at 130 and resumed
        // at 200, it becomes 170, so 30 seconds stay counted.
        startTime_ = now - (*pauseTime_ - *startTime_);
        pauseTime_.reset();
    }
    // Must be set before the timer fires, as update does nothing while the clock is not counting.
    counting_ = true;
    if (timer) timer->fire();
}

void YVRiddleGameTimeView::startWithEndingBlock(std::function<void(double)> block) {
    // Stored first, because with a time value of 0 start reaches the end before it returns.
    endedBlock = std::move(block);
    start();
}

void YVRiddleGameTimeView::pause() {
    // A second pause would otherwise move the pause mark and count the time in between.
    if (!counting_) return;
    stopTimer();
    counting_ = false;
    pauseTime_ = yv::monotonicNow();
}

void YVRiddleGameTimeView::reset() {
    pauseTime_.reset();
    if (timerType == kCountUp) timeValue_ = 0;
    if (counting_)
        startTime_ = yv::monotonicNow();
    else
        startTime_.reset();
    update();
}

double YVRiddleGameTimeView::getTimeCounted() const {
    if (!startTime_) return 0;
    const double until = pauseTime_ ? *pauseTime_ : yv::monotonicNow();
    return until - *startTime_;
}

double YVRiddleGameTimeView::getTimeRemaining() const {
    return timerType == kCountDown ? timeValue_ - getTimeCounted() : 0;
}

void YVRiddleGameTimeView::addTimeCountedByTime(double seconds) {
    if (timerType == kCountDown) {
        setCountDownTime(timeValue_ + seconds);
        return;
    }
    // The limit matters for negative seconds: with start 100 and now 105, adding -10 gives 110,
    // which is cut to 105, so the count never drops below 0.
    if (startTime_) startTime_ = std::min(*startTime_ - seconds, yv::monotonicNow());
    update();
}

void YVRiddleGameTimeView::update() {
    if (!counting_) return;
    const double counted = getTimeCounted();
    updateTimeViewWithString(timeValue_ - counted);
    if (counted < timeValue_) return;
    pause();
    // Both marks go before the callbacks, so a callback that starts the clock again begins a new
    // count.
    startTime_.reset();
    pauseTime_.reset();
    // The delegate may drop the clock (the quiz opens its result screen): keep it for the block.
    auto keep = self<YVRiddleGameTimeView>();
    if (auto d = delegate.lock()) d->YVRiddleGameTimeViewFinishCountDown();
    if (endedBlock) endedBlock(timeValue_);
}

void YVRiddleGameTimeView::updateTimeViewWithString(double seconds) {
    // A tick that comes late (the process was held up) would otherwise show negative digits.
    const auto s = seconds > 0 ? static_cast<int64_t>(std::trunc(seconds)) : 0;
    const int64_t secs = s % 60;
    const int64_t minutes = (s / 60) % 60;
    label->setText(std::to_string(minutes / 10) + std::to_string(minutes % 10) + ":" + std::to_string(secs / 10) +
                   std::to_string(secs % 10));
    if (minutes <= 0 && secs <= kPulseFrom) {
        auto pulse = CABasicAnimation::animationWithKeyPath("transform.scale");
        pulse->fromValue = 1.0;
        pulse->toValue = 1.2;
        pulse->duration = 0.2;
        pulse->autoreverses = true;
        pulse->repeatCount = 1;
        // The swell and its return take 0.4 seconds, less than a tick, and the fixed key makes a
        // new pulse replace an old one.
        label->layer()->addAnimation(pulse, kPulseAnimationKey);
    }
}
