// The answer's coin overlay: where it lies, the physics drop that ends by itself, the older
// systems' fixed bounces, and a second run replacing the first.
#include <gtest/gtest.h>

#include <algorithm>

#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Yovenaiphone/publish/PublishTestSupport.h"

using namespace publishtest;

namespace {
class CoinAnimation : public PublishTest {
protected:
    // This initializer runs when gtest constructs the fixture, before SetUp, so `window` is still
    // null at this point. It may fetch the manager but must not show anything.
    std::shared_ptr<YVPublishAnswerSuccessAnimationManager> manager =
        YVPublishAnswerSuccessAnimationManager::defaultManager();
    // Holding a back view is not enough: the manager may keep its pointer after the run, so the
    // view must also sit directly in the test's window.
    bool overlayShown() const { return manager->backView && manager->backView->superview().get() == window.get(); }
};
}  // namespace

TEST_F(CoinAnimation, TheOverlayCoversTheScreenBelowTheBarAndRemovesItself) {
    manager->showAnimation();
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(manager->backView->frame(), CGRectMake(0, 64, 320, 568 - 64));
    EXPECT_EQ(manager->innerBlackView->frame(), CGRectMake(60, 200, 200, 100));
    EXPECT_EQ(manager->animationView->frame(), CGRectMake(60, 45, 200, 200));
    EXPECT_EQ(manager->textLabel1->text(), "提交成功！");
    EXPECT_EQ(manager->textLabel2->text(), "恭喜您获得5积分");
    EXPECT_TRUE(manager->coinView->isHidden());
    // Subviews in order: the box, the coin's square, the two texts.
    const auto& children = manager->backView->subviews();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], manager->innerBlackView);
    EXPECT_EQ(children[1], manager->animationView);

    // The coin is hidden until the fade-in is over, so the checks above must come before this step
    // and the animator checks after it.
    yv::RunLoop::main().fastForwardBy(0.31);  // faded in: the coin drops
    EXPECT_FALSE(manager->coinView->isHidden());
    ASSERT_TRUE(manager->animator);
    EXPECT_TRUE(manager->animator->isRunning());
    // The coin falls, bounces lower each time, and lies on the floor of the square.
    double lowestTopAfterBounce = 0, previousY = 0;
    int bounces = 0;
    bool falling = true;
    // The cap of 400 frames at 1/60 s is about 6.7 s, so an animator that never comes to rest
    // fails the check after the loop instead of hanging the test.
    for (int i = 0; i < 400 && manager->animator->isRunning(); ++i) {
        yv::RunLoop::main().fastForwardBy(1.0 / 60);
        const double y = manager->coinView->frame().origin.y;
        // y grows downward, so the first frame with a smaller y than the last means the coin has
        // just left the floor. Clearing `falling` makes one rise count once, however many frames
        // it takes.
        if (falling && y < previousY) {
            ++bounces;
            falling = false;
        } else if (!falling && y > previousY) {
            falling = true;
            // On the first frame that falls again, previousY is the top of the bounce. A lower top
            // has a larger y, hence greater-than; the starting 0 only requires the first top to
            // lie below y 0.
            EXPECT_GT(previousY, lowestTopAfterBounce) << "each bounce tops out lower";
            lowestTopAfterBounce = previousY;
        }
        previousY = y;
    }
    EXPECT_FALSE(manager->animator->isRunning());
    EXPECT_GE(bounces, 3);
    EXPECT_DOUBLE_EQ(manager->coinView->frame().origin.y, 166);
    EXPECT_LT(manager->animator->elapsedTime(), 2.5);
    EXPECT_TRUE(overlayShown());
    yv::RunLoop::main().fastForwardBy(0.7 + 0.5 + 0.05);
    EXPECT_FALSE(overlayShown());
}

TEST_F(CoinAnimation, OlderSystemsBounceInFixedSteps) {
    // The version has to be set before showAnimation, which picks the path. With 6.1 no animator
    // is made and the overlay starts at 44 instead of 64.
    yv::DeviceProfile::current().systemVersion = "6.1";
    manager->showAnimation();
    EXPECT_EQ(manager->backView->frame().origin.y, 44);
    EXPECT_EQ(manager->coinView->frame().origin.y, 166);  // its resting place; translation 0 is the floor
    yv::RunLoop::main().fastForwardBy(0.31);
    EXPECT_FALSE(manager->animator);
    EXPECT_FALSE(manager->coinView->isHidden());
    // The target of each step, read in its middle.
    const double durations[] = {0.5, 0.4, 0.3, 0.2, 0.17, 0.13, 0.1};
    std::vector<double> translations;
    // The clock stands at 0.31, 0.01 past the start of the first step, so this takes the excess
    // back: 0.24 more gives 0.55, the middle of a 0.5 step begun at 0.3.
    double previousHalf = -0.01;
    for (double d : durations) {
        // Half of the previous step plus half of this one leads from middle to middle: 0.25 + 0.2
        // moves the clock from 0.55 to 1.0, halfway through the 0.4 step.
        yv::RunLoop::main().fastForwardBy(previousHalf + d / 2);
        translations.push_back(manager->coinView->transform().ty);
        previousHalf = d / 2;
    }
    EXPECT_EQ(translations, (std::vector<double>{0, -126, 0, -86, 0, -46, 0}));
    EXPECT_TRUE(overlayShown());
    // The loop stops in the middle of the last 0.1 step, so 0.05 finishes it. The rest is the same
    // wait that the physics run needs after its coin has settled.
    yv::RunLoop::main().fastForwardBy(0.05 + 0.7 + 0.5 + 0.05);
    EXPECT_FALSE(overlayShown());
}

TEST_F(CoinAnimation, ASecondRunReplacesTheFirst) {
    manager->showAnimation();
    // This pointer keeps the first overlay alive, so its superview can still be asked for after
    // the manager has moved on to a new one.
    auto first = manager->backView;
    // The first run is now past its fade-in and not yet finished, so the second call interrupts it
    // halfway.
    yv::RunLoop::main().fastForwardBy(0.5);
    manager->showAnimation();
    EXPECT_FALSE(first->superview());
    ASSERT_TRUE(overlayShown());
    // Ten seconds outlast both runs, so anything still scheduled by the first one would have fired
    // by now as well.
    yv::RunLoop::main().fastForwardBy(10);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(std::count_if(window->subviews().begin(), window->subviews().end(),
                            [&](const auto& v) { return v == first || v == manager->backView; }),
              0);
}
