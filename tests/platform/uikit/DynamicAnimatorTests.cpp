// Physics of the view layer: gravity, bounces on the reference view's walls with elasticity, and
// the pause when everything rests.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIDynamicAnimator.h"
#include "platform/uikit/UIView.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
class PauseCounter : public UIDynamicAnimatorDelegate {
public:
    void dynamicAnimatorDidPause(UIDynamicAnimator*) override { ++pauses; }
    int pauses = 0;
};

// A scene with one item at the top of a 200 × 200 box, under gravity and with walls if asked. The
// floor stops its top edge at 200 - 34 = 166.
struct Drop {
    std::shared_ptr<UIView> box = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    std::shared_ptr<UIView> item = std::make_shared<UIView>(CGRectMake(80, 0, 34, 34));
    std::shared_ptr<UIDynamicAnimator> animator;
    std::shared_ptr<PauseCounter> counter = std::make_shared<PauseCounter>();

    Drop(double magnitude, double elasticity, bool walls) {
        box->addSubview(item);
        animator = std::make_shared<UIDynamicAnimator>(box);
        animator->delegate = counter;
        auto gravity = std::make_shared<UIGravityBehavior>(std::vector<std::shared_ptr<UIView>>{item});
        gravity->magnitude = magnitude;
        auto collision = std::make_shared<UICollisionBehavior>(std::vector<std::shared_ptr<UIView>>{item});
        // Without this the collision behaviour has no boundary and the item falls out of the box.
        collision->translatesReferenceBoundsIntoBoundary = walls;
        auto props = std::make_shared<UIDynamicItemBehavior>(std::vector<std::shared_ptr<UIView>>{item});
        props->elasticity = elasticity;
        animator->addBehavior(gravity);
        animator->addBehavior(collision);
        animator->addBehavior(props);
    }
};
}  // namespace

TEST(DynamicAnimator, AnItemFallsBouncesLowerEachTimeAndRests) {
    struct Case {
        double magnitude, elasticity;
        // A range, as the exact count depends on the stepping. Elasticity 0 must give no bounce at
        // all.
        int minBounces, maxBounces;
    } cases[] = {{2.5, 0.6, 3, 8}, {1.0, 0.0, 0, 0}, {2.5, 0.9, 8, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elasticity);
        Drop drop(c.magnitude, c.elasticity, true);
        EXPECT_TRUE(drop.animator->isRunning());
        // Free fall for the first tenth of a second: y = g t² / 2, within one step's error.
        yv::RunLoop::main().fastForwardBy(0.1);
        // Magnitude 1 stands for 1000 points per second squared. For 2.5 the fall is 12.5 points,
        // with about 5.2 allowed: one step at the speed reached, plus 1.
        const double g = c.magnitude * 1000;
        EXPECT_NEAR(drop.item->frame().origin.y, g * 0.01 / 2, g * 0.1 / 60 + 1);
        int bounces = 0;
        // 1e9 means that no top has been seen yet.
        double previous = drop.item->frame().origin.y, peak = 1e9;
        bool rising = false;
        // The cap of 3000 steps, 50 seconds, ends the loop even if the item never rests; the check
        // after it tells the two apart.
        for (int i = 0; i < 3000 && drop.animator->isRunning(); ++i) {
            yv::RunLoop::main().fastForwardBy(1.0 / 60);
            const double y = drop.item->frame().origin.y;
            // y grows downwards, so a smaller y means the item has turned upwards, which counts as
            // one bounce.
            if (!rising && y < previous) {
                rising = true;
                ++bounces;
            } else if (rising && y > previous) {
                rising = false;
                // At the turn back down `previous` holds the top just passed. A lower top has a
                // larger y; the first has nothing to be compared with.
                if (peak < 1e9) {
                    EXPECT_GT(previous, peak) << "each top is lower";
                }
                peak = previous;
            }
            previous = y;
        }
        EXPECT_FALSE(drop.animator->isRunning());
        EXPECT_EQ(drop.counter->pauses, 1);
        EXPECT_DOUBLE_EQ(drop.item->frame().origin.y, 166);
        EXPECT_DOUBLE_EQ(drop.item->frame().origin.x, 80);
        EXPECT_GE(bounces, c.minBounces);
        EXPECT_LE(bounces, c.maxBounces);
        // At rest nothing moves and no pause is reported again.
        yv::RunLoop::main().fastForwardBy(1);
        EXPECT_DOUBLE_EQ(drop.item->frame().origin.y, 166);
        EXPECT_EQ(drop.counter->pauses, 1);
    }
}

TEST(DynamicAnimator, WithoutWallsItKeepsFallingAndAnAnimatorLetGoStops) {
    Drop drop(1.0, 0.5, false);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_TRUE(drop.animator->isRunning());
    // One second of free fall gives about 500 points, far past the floor at 166.
    EXPECT_GT(drop.item->frame().origin.y, 400);
    // Drop holds the animator, and letting go must end the motion without a pause being reported.
    drop.animator.reset();
    const double y = drop.item->frame().origin.y;
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_DOUBLE_EQ(drop.item->frame().origin.y, y);
    EXPECT_EQ(drop.counter->pauses, 0);
}
