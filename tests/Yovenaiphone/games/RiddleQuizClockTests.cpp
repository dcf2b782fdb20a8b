// The riddle quiz's clock on the manual clock: what it shows at each moment of the three minutes,
// the pulse of the last ten seconds, pausing and resuming, the one end, and its edge cases.
#include <gtest/gtest.h>

#include "Yovenaiphone/games/YVRiddleGameTimeView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"

namespace {
// Counts the calls instead of setting a flag, so that a second end would show.
struct EndRecorder : YVRiddleGameTimeViewDelegate {
    int ends = 0;
    void YVRiddleGameTimeViewFinishCountDown() override { ++ends; }
};

// Each test gets its own clock, set to count down 180 seconds but not yet started.
class RiddleQuizClock : public ::testing::Test {
protected:
    void SetUp() override {
        clock->setDelegate(recorder);
        clock->setTimerType(YVRiddleGameTimeView::kCountDown);
        clock->setCountDownTime(180);
    }
    std::string shown() const { return clock->label->text(); }
    bool pulsing() const {
        return clock->label->layer()->animationForKey(YVRiddleGameTimeView::kPulseAnimationKey) != nullptr;
    }
    // Takes the time since the test began, not a step: from 1.7, advanceTo(100) moves the loop by
    // 98.3. Times must not go backwards, and paused time counts too.
    void advanceTo(double t) {
        yv::RunLoop::main().fastForwardBy(t - elapsed);
        elapsed = t;
    }

    std::shared_ptr<YVRiddleGameTimeView> clock = std::make_shared<YVRiddleGameTimeView>(CGRectMake(0, 0, 50, 20));
    std::shared_ptr<EndRecorder> recorder = std::make_shared<EndRecorder>();
    double elapsed = 0;
};
}  // namespace

TEST_F(RiddleQuizClock, CountsDownThreeMinutesPulsesAtTheEndAndEndsOnce) {
    EXPECT_EQ(shown(), "");  // nothing before the first run
    double blockValue = -1;
    clock->startWithEndingBlock([&](double value) { blockValue = value; });
    // At 1.7 seconds 178.3 remain, which would read 02:58, but the label still says 02:59 because
    // it changes only on a tick. The last tick, at 180, still pulses although counting is over,
    // and at 240 the number of ends is still 1.
    struct Step {
        double at;
        const char* shows;
        bool pulse;  // checked on whole seconds, when a tick just happened
        bool counting;
        int ends;
    } steps[] = {
        // On the manual clock the tick made at the start reads the full three minutes.
        {0, "03:00", false, true, 0},   {1, "02:59", false, true, 0},   {1.7, "02:59", false, true, 0},
        {100, "01:20", false, true, 0}, {169, "00:11", false, true, 0}, {170, "00:10", true, true, 0},
        {179, "00:01", true, true, 0},  {180, "00:00", true, false, 1}, {240, "00:00", false, false, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        advanceTo(s.at);
        EXPECT_EQ(shown(), s.shows);
        if (s.at == static_cast<int>(s.at)) {
            EXPECT_EQ(pulsing(), s.pulse);
        }
        EXPECT_EQ(clock->counting(), s.counting);
        EXPECT_EQ(recorder->ends, s.ends);
    }
    // The block is handed the time counted, here the whole three minutes.
    EXPECT_EQ(blockValue, 180);
    EXPECT_EQ(clock->timer, nullptr);
}

// The countdown is stopped from 100 to 130, so 80 seconds remain throughout and the end moves from
// 180 to 210.
TEST_F(RiddleQuizClock, APauseLeavesOutTheTimeAway) {
    clock->start();
    advanceTo(100);
    clock->pause();
    EXPECT_FALSE(clock->counting());
    advanceTo(130);
    EXPECT_EQ(shown(), "01:20");  // no tick while paused
    EXPECT_DOUBLE_EQ(clock->getTimeRemaining(), 80);
    // Starting after a pause resumes with the 80 seconds left and does not begin again at 180.
    clock->start();
    EXPECT_EQ(shown(), "01:20");
    advanceTo(131);
    EXPECT_EQ(shown(), "01:19");
    EXPECT_DOUBLE_EQ(clock->getTimeCounted(), 101);
    advanceTo(130 + 80);
    EXPECT_EQ(recorder->ends, 1);
}

// Each act runs on a fresh 180 second clock and is followed by one more second. Starting twice
// therefore leaves 180 - 10 - 1 = 169, and the idle ten seconds before a first start cost nothing,
// which leaves 179.
TEST_F(RiddleQuizClock, EdgeCases) {
    struct Case {
        const char* name;
        void (*act)(YVRiddleGameTimeView& clock);
        double remaining;  // after the act and one more second
        int ends;
        bool counting;
    } cases[] = {
        {"a negative time counts as none and ends at the first tick",
         [](YVRiddleGameTimeView& c) {
             c.setCountDownTime(-5);
             c.start();
         },
         0, 1, false},
        {"starting twice keeps one timer and the time",
         [](YVRiddleGameTimeView& c) {
             c.start();
             // Held here so that it can still be asked after the second start has replaced it.
             auto first = c.timer;
             yv::RunLoop::main().fastForwardBy(10);
             c.start();
             EXPECT_FALSE(first->isValid());
         },
         169, 0, true},
        {"pausing a clock that does not run changes nothing",
         [](YVRiddleGameTimeView& c) {
             c.pause();
             yv::RunLoop::main().fastForwardBy(10);
             c.start();
         },
         179, 0, true},
        {"without a delegate only the block hears the end",
         [](YVRiddleGameTimeView& c) {
             c.setDelegate(nullptr);
             c.setCountDownTime(1);
             c.start();
         },
         1, 0, false},  // an ended clock forgets its start: the whole time again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<YVRiddleGameTimeView>(CGRectMake(0, 0, 50, 20));
        auto r = std::make_shared<EndRecorder>();
        view->setDelegate(r);
        view->setTimerType(YVRiddleGameTimeView::kCountDown);
        view->setCountDownTime(180);
        int blockCalls = 0;
        // Set directly, since the acts call start(), which takes no block.
        view->endedBlock = [&](double) { ++blockCalls; };
        c.act(*view);
        yv::RunLoop::main().fastForwardBy(1);
        // The clamp lets a remaining time below zero compare as 0.
        EXPECT_DOUBLE_EQ(std::max(0.0, view->getTimeRemaining()), c.remaining);
        EXPECT_EQ(r->ends, c.ends);
        EXPECT_EQ(view->counting(), c.counting);
        // The cases that are no longer counting have all run to their end, so the block must have
        // been called exactly once there and not at all elsewhere.
        EXPECT_EQ(blockCalls, c.counting ? 0 : 1);
    }
}

// 3725 seconds are 1 hour, 2 minutes and 5 seconds, and the hour is dropped. Fractions are cut
// off, not rounded: 59.99 shows 00:59, and 10.5 shows 00:10 and already pulses.
TEST_F(RiddleQuizClock, ShowsMinutesAndSecondsWithoutHoursAndNeverBelowZero) {
    struct Case {
        double seconds;
        const char* shows;
        bool pulse;
    } cases[] = {
        {3725, "02:05", false}, {59.99, "00:59", false}, {10.5, "00:10", true},
        {-3, "00:00", true},    {600, "10:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The cases share one label, so the pulse of -3 would otherwise still be there when 600
        // expects none.
        clock->label->layer()->removeAllAnimations();
        clock->updateTimeViewWithString(c.seconds);
        EXPECT_EQ(shown(), c.shows);
        EXPECT_EQ(pulsing(), c.pulse);
    }
}

TEST_F(RiddleQuizClock, TheTickDoesNotKeepAClockThatIsGone) {
    clock->start();
    // The timer is kept past its clock to see what becomes of it. If it held the clock strongly,
    // the reset below would not destroy the clock and the timer would stay valid.
    auto timer = clock->timer;
    clock.reset();
    EXPECT_FALSE(timer->isValid());
    // Longer than the full 180 seconds, so a surviving clock would have reported its end by now.
    yv::RunLoop::main().fastForwardBy(200);
    EXPECT_EQ(recorder->ends, 0);
}
