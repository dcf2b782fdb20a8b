// The quiz's daily tips: five a day across quizzes, a new count on a new day with the old days'
// keys removed, the answer's options coloured green, the answer robot asked, and the clock held
// until the player confirms "继续游戏".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "tests/Yovenaiphone/games/RiddleQuizSupport.h"

using namespace riddletest;

namespace {
class RiddleQuizTips : public QuizFixture {
protected:
    // Confirms a tip and comes back from the robot's page.
    void useTip() {
        quiz->TipButtonClicked(quiz->tipButton.get());
        ASSERT_TRUE(tapAlertButton("确定"));
        yv::RunLoop::main().fastForwardBy(1);
        ASSERT_NE(std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController()), nullptr);
        nav->popViewControllerAnimated(false);
        yv::RunLoop::main().fastForwardBy(1);
        ASSERT_EQ(alertTitle(), "继续游戏");
        ASSERT_TRUE(tapAlertButton("确定"));
    }
    std::vector<std::string> greenOptions() const {
        std::vector<std::string> out;
        for (const auto& b : quiz->optionButtons())
            if (*b->titleColorForState(UIControlStateNormal) == *UIColor::greenColor())
                out.push_back(b->currentTitle());
        return out;
    }
};
}  // namespace

TEST_F(RiddleQuizTips, FiveTipsADayAcrossQuizzes) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger(2, "RiddleGameTipsCount31-12-2025");  // yesterday's, on the manual clock's first day
    const std::string today = YVRiddleGamePlayViewController::getTipsCountKeyString();
    EXPECT_EQ(today, "RiddleGameTipsCount01-01-2026");
    EXPECT_FALSE(defaults.objectForKey("RiddleGameTipsCount31-12-2025"));

    openQuiz(batch(30));
    EXPECT_EQ(quiz->tipButton->currentTitle(), "锦囊：5");
    EXPECT_FALSE(quiz->useTip);
    for (int left = 4; left >= 0; --left) {
        useTip();
        EXPECT_EQ(quiz->tipButton->currentTitle(), "锦囊：" + std::to_string(left));
        EXPECT_EQ(defaults.integerForKey(today), left);
        EXPECT_EQ(quiz->tipButton->isEnabled(), left > 0);
    }
    EXPECT_TRUE(quiz->useTip);
    quiz->TipButtonClicked(quiz->tipButton.get());  // none left: nothing
    EXPECT_EQ(alertTitle(), "");

    // Another quiz the same day starts with none, and tells the result so.
    openQuiz(batch(30));
    EXPECT_EQ(quiz->tipButton->currentTitle(), "锦囊：0");
    EXPECT_FALSE(quiz->tipButton->isEnabled());
    EXPECT_TRUE(quiz->useTip);

    // The next day counts five again; the previous day's key goes at the next process's first use.
    yv::RunLoop::main().fastForwardBy(24 * 3600);
    YVRiddleGamePlayViewController::resetTipsCleanupForTesting();
    openQuiz(batch(30));
    EXPECT_EQ(quiz->tipButton->currentTitle(), "锦囊：5");
    // Yesterday's stored 0 is gone: the key reads its registered 5.
    EXPECT_EQ(defaults.integerForKey(today), 5);
}

TEST_F(RiddleQuizTips, ATipColoursTheAnswersOptionsAndAsksTheRobot) {
    struct Case {
        std::string face;
        std::string answer;
        std::vector<std::string> green;  // in board order
        std::string question;
    } cases[] = {
        {"一二三四五六七八九十一二三四五六七八九十",
         "甲乙丙",
         {"甲", "乙", "丙"},
         "猜谜语 一二三四五六七八九十一二三四五六七八九十"},
        {"一二三四五六七八九十一二三四五六七八九十一",
         "甲乙甲",
         {"甲", "乙", "甲"},
         "猜谜语 一二三四五六七八九十一二三四五六七八…"},
        {"重字只有一个", "乙乙", {"乙"}, "猜谜语 重字只有一个"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto riddles = batch(29);
        riddles.insert(riddles.begin(), riddle(c.face, c.answer));
        openQuiz(riddles);
        EXPECT_TRUE(tapOption(c.answer.substr(0, 3)));  // a coloured option away in a slot stays coloured
        quiz->TipButtonClicked(quiz->tipButton.get());
        EXPECT_EQ(alertTitle(), "锦囊妙计");
        ASSERT_TRUE(tapAlertButton("确定"));
        EXPECT_EQ(greenOptions(), c.green);
        auto robot = std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
        ASSERT_NE(robot, nullptr);
        EXPECT_EQ(robot->question(), c.question);
        EXPECT_EQ(robot->leaveWarning(), "确定要终止游戏吗？");
        EXPECT_TRUE(robot->hidesBottomBarWhenPushed());
        EXPECT_EQ(YVQANavigationManager::shareManager()->navigationPopToIndex(), 1);
        nav->popViewControllerAnimated(false);
        ASSERT_TRUE(tapAlertButton("确定"));
        // The next riddle's board drops the colours.
        quiz->NextQuestion();
        EXPECT_TRUE(greenOptions().empty());
    }
}

TEST_F(RiddleQuizTips, TheClockWaitsForContinueAfterATipButNotForTheApplication) {
    openQuiz(batch(30));
    advanceToQuizTime(30);
    quiz->TipButtonClicked(quiz->tipButton.get());
    advanceToQuizTime(40);  // the clock goes on while the tip is being confirmed
    EXPECT_NEAR(quiz->timeView->getTimeRemaining(), 140, 1e-6);
    ASSERT_TRUE(tapAlertButton("确定"));
    yv::RunLoop::main().fastForwardBy(1);  // the robot's page has slid in; the quiz has gone
    const double atRobot = quiz->timeView->getTimeRemaining();
    yv::RunLoop::main().fastForwardBy(60);
    EXPECT_NEAR(quiz->timeView->getTimeRemaining(), atRobot, 1e-6);

    // Becoming active again resumes it at once, even under the robot's page.
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
    yv::RunLoop::main().fastForwardBy(10);
    EXPECT_NEAR(quiz->timeView->getTimeRemaining(), atRobot - 10, 1e-6);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);

    // Back on the quiz the clock stays paused until "继续游戏" is answered, every time.
    for (int visit = 0; visit < 2; ++visit) {
        if (visit == 1) {
            nav->pushViewController(std::make_shared<UIViewController>(), false);
            yv::RunLoop::main().fastForwardBy(1);
        }
        nav->popToViewController(quiz, false);
        yv::RunLoop::main().fastForwardBy(1);
        EXPECT_EQ(alertTitle(), "继续游戏");
        const double before = quiz->timeView->getTimeRemaining();
        yv::RunLoop::main().fastForwardBy(20);
        EXPECT_NEAR(quiz->timeView->getTimeRemaining(), before, 1e-6);
        ASSERT_TRUE(tapAlertButton("确定"));
        yv::RunLoop::main().fastForwardBy(5);
        EXPECT_NEAR(quiz->timeView->getTimeRemaining(), before - 5 - UIAlertView::kAnimationDuration, 1e-6);
    }
}

TEST_F(RiddleQuizTips, CancellingATipChangesNothing) {
    openQuiz(batch(30));
    quiz->TipButtonClicked(quiz->tipButton.get());
    EXPECT_EQ(UIAlertView::visibleAlertView()->message(), "你今天还有5次机会查看谜底，确定要使用锦囊吗");
    ASSERT_TRUE(tapAlertButton("取消"));
    EXPECT_EQ(quiz->tipButton->currentTitle(), "锦囊：5");
    EXPECT_EQ(nav->topViewController(), quiz);
    EXPECT_TRUE(greenOptions().empty());
    EXPECT_FALSE(quiz->usingTip);
}
