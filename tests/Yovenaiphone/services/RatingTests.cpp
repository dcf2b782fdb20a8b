// The rating prompt's schedule over launches, driven by the manual clock: nothing at the first
// launch or a second before the day is over, the prompt from then on at every launch until it is
// answered, and the answer's own waiting period counted from the moment of the answer.
#include <gtest/gtest.h>

#include "Yovenaiphone/services/YVFeedbackManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

namespace {

class RatingSchedule : public usertest::UserCentreTest, public ::testing::Test {
protected:
    // One launch `after` seconds after the previous step; answers the prompt with `button` when
    // it shows (-1: the application ends with the prompt up). Whether it showed.
    bool launch(double after, int64_t button = -1) {
        yv::RunLoop::main().fastForwardBy(after);
        YVFeedbackManager::shareManager()->registerFeedback();
        auto alert = UIAlertView::visibleAlertView();
        if (!alert) return false;
        if (button >= 0)
            alert->tapButtonAtIndex(button);
        else
            alert->dismissWithClickedButtonIndex(-1, false);
        yv::RunLoop::main().fastForwardBy(0.5);
        return true;
    }
};

TEST_F(RatingSchedule, ADayThenTheAnswersPeriod) {
    struct Step {
        double after;
        int64_t button;
        bool shows;
    } steps[] = {
        {0, -1, false},  // the first launch starts the schedule
        {86399, -1, false},
        {1, -1, true},   // a day after the first run
        {60, -1, true},  // unanswered: again at the next launch
        {60, 2, true},   // "下次提醒我": 14 days from now
        {1209600 - 1 - 0.5, -1, false},
        {1, 0, true},  // "不了,谢谢": 30 days
        {2592000 - 1 - 0.5, -1, false},
        {1, 1, true},  // "去评价": 10,000 days
        {864000000 - 86400, -1, false},
    };
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(launch(s.after, s.button), s.shows);
    }
}

}  // namespace
