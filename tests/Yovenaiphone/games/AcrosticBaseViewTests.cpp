// The acrostic boards' base: the content area by screen size, the shaking button's timer
// (restarted without doubling, stopped when the board leaves its window) and the empty action.
#include <gtest/gtest.h>

#include "Yovenaiphone/games/YVAcrosticBaseView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

namespace {
class AcrosticBaseView : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow(0, UIColor::whiteColor());
        board = YVAcrosticBaseView::make(CGRectMake(0, 0, 320, 568));
        window->addSubview(board);
    }
    bool shaking() { return board->createPoemBtn->layer()->animationForKey(YVAcrosticBaseView::kShakeKey) != nullptr; }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<YVAcrosticBaseView> board;
};
}  // namespace

TEST_F(AcrosticBaseView, LaysOutTheAreaAndTheButton) {
    // The phone of the tests has the 640 x 1136 pixel screen.
    EXPECT_EQ(board->bgView->frame(), CGRectMake(0, 74, 320, 390));
    EXPECT_EQ(board->createPoemBtn->center(), CGPointMake(160, 568 - 64 + 11));
    EXPECT_TRUE(shaking());                                                          // once at creation
    board->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);  // does nothing
}

TEST_F(AcrosticBaseView, ShakesEveryThreeSecondsWithOneTimer) {
    testenv::settle(1);
    EXPECT_FALSE(shaking());
    testenv::settle(2.05);
    EXPECT_TRUE(shaking());
    testenv::settle(1);
    board->startTimer();
    auto first = board->timer;
    board->startTimer();
    EXPECT_FALSE(first->isValid());
    testenv::settle(2.9);
    EXPECT_FALSE(shaking());
    testenv::settle(0.15);
    EXPECT_TRUE(shaking());
}

TEST_F(AcrosticBaseView, LeavingTheWindowStopsTheShaking) {
    board->removeFromSuperview();
    EXPECT_FALSE(board->timer);
    testenv::settle(10);
    EXPECT_FALSE(shaking());
}
