// The riddle quiz screen: option and slot taps with their judgement, the score and the face's
// layout, short boards and unplayable riddles, time up over other alerts, leaving, and the
// clock while the screen is away.
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVRiddleGameFinishViewController.h"
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "tests/Yovenaiphone/games/RiddleQuizSupport.h"

using namespace riddletest;

namespace {
// Drives a live quiz with simulated taps and a manual clock, then reads the outcome from its
// slots, option buttons, counters and the navigation stack. A test opens a quiz with a prepared
// batch, taps or moves the clock, and compares what the controller then shows. The three helpers
// turn that state into plain values: slot titles, indexes of hidden options, and the result screen
// when it is on top. Judgement comes with the last tap, but the next riddle waits for the clock,
// so checks on the judged row must run before time moves.
class RiddleQuiz : public QuizFixture {
protected:
    // An empty slot yields "", so the vector has one entry per answer character and shows gaps in
    // place.
    std::vector<std::string> slots() const {
        std::vector<std::string> out;
        for (const auto& s : quiz->answerButtons()) out.push_back(s->currentTitle());
        return out;
    }
    // Indexes follow board order. An option is hidden while its character sits in a slot, and also
    // when the riddle has no character for that button.
    std::vector<int> hiddenOptions() const {
        std::vector<int> out;
        const auto options = quiz->optionButtons();
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i]->isHidden()) out.push_back(static_cast<int>(i));
        return out;
    }
    // Null when another kind of screen is on top, so tests assert on it before reading counts.
    std::shared_ptr<YVRiddleGameFinishViewController> result() const {
        return std::dynamic_pointer_cast<YVRiddleGameFinishViewController>(nav->topViewController());
    }
};
}  // namespace

TEST_F(RiddleQuiz, OptionsFillTheLeftmostEmptySlotAndAFullRowIsJudgedAtOnce) {
    // The default board starts 甲 乙 丙 甲 丁, so 甲 is at options 0 and 3. In the equal characters case
    // the two taps hide 0 and 3, and emptying slot 0 shows 0 again, which leaves {3}. In the
    // leftmost case 丙 lands in the freed slot 0, not in slot 2, so options 1 and 2 stay hidden.
    struct Case {
        const char* name;
        std::vector<std::string> taps;  // an option's character, or "#n" for slot n
        std::vector<std::string> slots;
        std::vector<int> hidden;  // option buttons away in slots
        bool judged;
        int right;
        const char* slotColor;
    } cases[] = {
        {"the answer", {"甲", "乙", "丙"}, {"甲", "乙", "丙"}, {0, 1, 2}, true, 1, "#8ab92c"},
        {"another full row", {"乙", "甲", "丙"}, {"乙", "甲", "丙"}, {0, 1, 2}, true, 0, "#eb3b4b"},
        {"a slot gives its character back", {"甲", "#0"}, {"", "", ""}, {}, false, 0, "#a39476"},
        {"the leftmost empty slot fills first",
         {"甲", "乙", "#0", "丙"},
         {"丙", "乙", ""},
         {1, 2},
         false,
         0,
         "#a39476"},
        {"equal characters: the first away comes back", {"甲", "甲", "#0"}, {"", "甲", ""}, {3}, false, 0, "#a39476"},
        {"an empty slot ignores a tap", {"#1"}, {"", "", ""}, {}, false, 0, "#a39476"},
        {"a full row takes no more", {"乙", "甲", "丙", "丁"}, {"乙", "甲", "丙"}, {0, 1, 2}, true, 0, "#eb3b4b"},
        {"emptying a judged row keeps the judgement",
         {"甲", "乙", "丙", "#0"},
         {"", "乙", "丙"},
         {1, 2},
         true,
         1,
         "#8ab92c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openQuiz(batch(30));
        for (const auto& t : c.taps) {
            // "#1" becomes slot 1. The result only tells that a button was there to tap, so it is
            // true even where the tap must change nothing, as with an empty slot or a fourth
            // option on a full row.
            const bool tapped = t[0] == '#' ? tapSlot(std::stoul(t.substr(1))) : tapOption(t);
            EXPECT_TRUE(tapped) << t;
        }
        EXPECT_EQ(slots(), c.slots);
        EXPECT_EQ(hiddenOptions(), c.hidden);
        const auto& shown = quiz->dataArray[0];
        EXPECT_EQ(shown->finished, c.judged);
        EXPECT_EQ(shown->answerCorrect, c.right == 1);
        // With one riddle played, `right` serves both as the count and as the flag compared above.
        // It stays 1 after a judged row is emptied.
        EXPECT_EQ(quiz->answerCorrectCount, c.right);
        EXPECT_EQ(*quiz->answerButtons()[1]->titleColorForState(UIControlStateNormal),
                  *colorFromHexString(c.slotColor));
        if (c.judged) {
            // The tick or cross right of the last slot, then the next riddle half a second later.
            // Slots from x 98.5, 44 apart: the last centred at 203.5, 17.5 wide on each side.
            EXPECT_EQ(quiz->judgeIcon->center(), CGPointMake(203.5 + 17.5, 263 + 18));
            EXPECT_EQ(quiz->judgeIcon->alpha(), 0);  // fading from 1 to 0
            yv::RunLoop::main().fastForwardBy(YVRiddleGamePlayViewController::kNextQuestionDelay);
            // currentIndex counts the riddles shown, including the current one: 1 after opening, 2
            // now. The riddle on screen is therefore dataArray[currentIndex - 1].
            EXPECT_EQ(quiz->currentIndex, 2);
            settleBoard();
            EXPECT_EQ(slots(), (std::vector<std::string>{"", "", ""}));
            EXPECT_TRUE(hiddenOptions().empty());
        }
    }
}

TEST_F(RiddleQuiz, TheScoreCountsRightAnswersOverTheRiddlesBeforeTheOneShown) {
    openQuiz(batch(30));
    EXPECT_EQ(quiz->stepView->text(), "0/0");
    // Three right and two wrong give "3/5". The sixth riddle is already on screen, so currentIndex
    // is 6, but it stays out of the total until it is answered, just as a new quiz reads "0/0"
    // with its first riddle showing.
    for (bool right : {true, false, true, false, true}) answer(right);
    EXPECT_EQ(quiz->stepView->text(), "3/5");
    EXPECT_EQ(quiz->currentIndex, 6);
}

TEST_F(RiddleQuiz, AShortFaceIsCentredWithTheHintOnALineOfItsOwn) {
    // The two faces sit on either side of the limit: 14 characters are centred with the hint after
    // a line break, 15 are left-aligned with the hint after a space.
    struct Case {
        std::string face;
        NSTextAlignment alignment;
        std::string text;
    } cases[] = {
        {"一二三四五六七八九十一二三四", NSTextAlignment::Center, "一二三四五六七八九十一二三四\n [打一词]"},
        {"一二三四五六七八九十一二三四五", NSTextAlignment::Left, "一二三四五六七八九十一二三四五 [打一词]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto riddles = batch(29);
        riddles.insert(riddles.begin(), riddle(c.face, "甲乙丙"));
        openQuiz(riddles);
        EXPECT_EQ(quiz->questionLabel->textAlignment(), c.alignment);
        std::string text;
        // The label keeps its text as separate runs, so they are joined before the comparison.
        for (const auto& run : quiz->questionLabel->totalString) text += run.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(RiddleQuiz, TheBoardShowsTwentyFourButtonsAndHidesThoseWithoutACharacter) {
    auto riddles = batch(29);
    // The spaces in the prompts take up no button: 丙 is option 2, not option 4. Three characters
    // on 24 buttons leave 21 hidden.
    riddles.insert(riddles.begin(), riddle("短板", "甲乙", "甲 乙 丙"));
    openQuiz(riddles);
    const auto options = quiz->optionButtons();
    ASSERT_EQ(options.size(), 24U);
    EXPECT_EQ(options[0]->frame(), CGRectMake(32.5, 0, 35, 35));
    // The board has six columns and four rows, 44 points apart, so the last button is in column 5
    // of row 3, at x 252.5 and y 132.
    EXPECT_EQ(options[23]->frame(), CGRectMake(32.5 + 5 * 44, 3 * 44, 35, 35));
    EXPECT_EQ(options[2]->currentTitle(), "丙");
    EXPECT_EQ(hiddenOptions().size(), 21U);
    EXPECT_EQ(options[3]->currentTitle(), "");
    // Two slots 9 points apart, centred.
    EXPECT_EQ(quiz->answerButtons()[0]->frame(), CGRectMake(120, -0.5, 35, 35));
    EXPECT_TRUE(tapOption("甲"));
    EXPECT_TRUE(tapOption("乙"));
    yv::RunLoop::main().fastForwardBy(YVRiddleGamePlayViewController::kNextQuestionDelay);
    settleBoard();
    // The next riddle's full board brings every button back, the same 24 buttons.
    EXPECT_TRUE(hiddenOptions().empty());
    // `options` was taken before the change of riddle, so equal pointers show that the buttons are
    // reused and not rebuilt.
    EXPECT_EQ(quiz->optionButtons()[0], options[0]);
}

TEST_F(RiddleQuiz, RiddlesWithoutAnAnswerOrWithTooLongAnAnswerAreLeftOut) {
    auto riddles = batch(25);
    riddles.insert(riddles.begin(), riddle("无答案", ""));
    riddles.insert(riddles.begin(), riddle("长答案", "一二三四五六七八"));
    // Seven characters is the longest answer kept and eight is already too long. Of the 28 riddles
    // given, the two put at the front drop out and 26 remain, in their order.
    riddles.push_back(riddle("七字", "一二三四五六七"));
    openQuiz(riddles);
    ASSERT_EQ(quiz->dataArray.size(), 26U);
    EXPECT_EQ(quiz->dataArray[0]->face, "谜面1");
    EXPECT_EQ(quiz->dataArray.back()->face, "七字");
}

TEST_F(RiddleQuiz, TimeUpReplacesAnOpenAlertAndOpensTheResult) {
    struct Case {
        const char* name;
        void (*openAlert)(YVRiddleGamePlayViewController& quiz);
    } cases[] = {
        {"no alert", [](YVRiddleGamePlayViewController&) {}},
        {"the back confirmation", [](YVRiddleGamePlayViewController& q) { q.popSelf(); }},
        {"the tip confirmation", [](YVRiddleGamePlayViewController& q) { q.TipButtonClicked(q.tipButton.get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openQuiz(batch(30));
        answer(true);
        // The time is counted from the opening of the quiz, so whatever answer() spent before is
        // included. The full row below starts the half-second wait for the next riddle, which ends
        // at 180.3 s, after time is up at 180 s.
        advanceToQuizTime(179.8);
        // A riddle judged at 179.8 s: the next one is still shown under the time-up alert.
        EXPECT_TRUE(tapOption("丙"));
        EXPECT_TRUE(tapOption("乙"));
        EXPECT_TRUE(tapOption("甲"));
        c.openAlert(*quiz);
        yv::RunLoop::main().fastForwardBy(0.2);
        EXPECT_EQ(alertTitle(), "时间到啦！");
        EXPECT_TRUE(quiz->timeUp);
        yv::RunLoop::main().fastForwardBy(0.3);
        EXPECT_EQ(quiz->currentIndex, 3);
        ASSERT_TRUE(tapAlertButton("看看我的战绩"));
        auto shown = result();
        ASSERT_NE(shown, nullptr);
        // Three riddles shown, the third never answered.
        EXPECT_EQ(shown->correctCount, 1);
        EXPECT_EQ(shown->finishCount, 2);
        // The error list holds the second riddle, judged wrong, and the third, which was shown but
        // not judged. finishCount leaves the third out.
        EXPECT_EQ(shown->errorDataDarray.size(), 2U);
        EXPECT_EQ(UIAlertView::visibleAlertView(), nullptr);
    }
}

TEST_F(RiddleQuiz, TheBackArrowAsksFirstWhileTheClockGoesOn) {
    openQuiz(batch(30));
    quiz->popSelf();
    EXPECT_EQ(alertTitle(), "确定要终止游戏吗？");
    advanceToQuizTime(10);
    // 180 - 10 = 170: the open question does not pause the countdown.
    EXPECT_NEAR(quiz->timeView->getTimeRemaining(), 170, 1e-9);
    ASSERT_TRUE(tapAlertButton("取消"));
    EXPECT_EQ(nav->topViewController(), quiz);
    quiz->popSelf();
    ASSERT_TRUE(tapAlertButton("确定"));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(nav->topViewController(), menu);
}

TEST_F(RiddleQuiz, TheClockStopsAwayAndNeverRunsAgainOnceTheResultOpened) {
    openQuiz(batch(30));
    advanceToQuizTime(20);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);
    yv::RunLoop::main().fastForwardBy(30);
    // Thirty seconds pass while the application is inactive, yet the 160 left at 20 s are
    // unchanged. After the return, ten more seconds bring it to 150.
    EXPECT_NEAR(quiz->timeView->getTimeRemaining(), 160, 1e-9);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
    yv::RunLoop::main().fastForwardBy(10);
    EXPECT_NEAR(quiz->timeView->getTimeRemaining(), 150, 1e-9);

    // The quiz ran dry: once the result is up, becoming active again must not restart the
    // quiz's clock under it (its time-up alert would land on the result screen).
    quiz->outOfQuestion();
    ASSERT_TRUE(tapAlertButton("确定"));
    ASSERT_NE(result(), nullptr);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
    // With 150 s left, 200 s would be enough for a restarted clock to run out and raise its alert.
    yv::RunLoop::main().fastForwardBy(200);
    EXPECT_FALSE(quiz->timeView->counting());
    EXPECT_EQ(UIAlertView::visibleAlertView(), nullptr);
}

TEST_F(RiddleQuiz, AScreenThatIsGoneHearsNothing) {
    openQuiz(batch(30));
    // Taken before the reset below, because only a weak pointer can tell whether the controller
    // was destroyed without keeping it alive.
    std::weak_ptr<YVRiddleGamePlayViewController> gone = quiz;
    EXPECT_TRUE(tapOption("甲"));
    EXPECT_TRUE(tapOption("乙"));
    EXPECT_TRUE(tapOption("丙"));
    // The full row has just been judged, so the step to the next riddle is still pending when the
    // screen goes. That pending work must not keep the controller alive.
    nav->popToRootViewControllerAnimated(false);
    // The fixture holds a reference of its own, and the controller could not be destroyed while it
    // remains.
    quiz.reset();
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_TRUE(gone.expired());
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
    // Longer than a whole quiz of 180 s, so a clock woken by the notification would have shown its
    // alert by now.
    yv::RunLoop::main().fastForwardBy(200);
    EXPECT_EQ(UIAlertView::visibleAlertView(), nullptr);
}
