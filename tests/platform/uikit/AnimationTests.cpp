/*
 * Checks view and layer animations by comparing two values: the model, which code reads and which
 * changes at once, and the presentation, which is what the screen shows at a given time. Time is
 * the main run loop's clock, moved forward by hand, so values in mid-animation can be worked out
 * and compared closely. Completions and delegate calls are delivered by the loop, not from inside
 * the call that adds or removes an animation, so the tests run it before they look for them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
// Asks for the value at the run loop's time, not the wall clock's, so it changes only when a test
// moves the loop on.
double presentedOpacity(UIView& v) { return v.layer()->presentation(yv::RunLoop::main().now()).opacity; }

class AnimDelegate : public CAAnimationDelegate {
public:
    std::vector<std::string> log;
    void animationDidStart(CAAnimation*) override { log.push_back("start"); }
    // The flag tells an animation that ran its full time from one taken away early, and the log
    // keeps the two apart.
    void animationDidStopFinished(CAAnimation*, bool finished) override {
        log.push_back(finished ? "stop:finished" : "stop:removed");
    }
};
}  // namespace

TEST(UIViewAnimations, FinalValuesAtOnceCompletionWhenDue) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto v = uitest::view(CGRectMake(0, 0, 100, 100));
    window->addSubview(v);
    // A list, not a flag, so that a completion called twice would be noticed too.
    std::vector<bool> done;
    UIView::animateWithDuration(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            v->setAlpha(0);
            v->setFrame(CGRectMake(100, 0, 100, 100));
        },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(v->alpha(), 0) << "code sees the final value at once";
    EXPECT_EQ(v->frame().origin.x, 100);
    EXPECT_DOUBLE_EQ(presentedOpacity(*v), 1) << "the screen still shows the start";
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_NEAR(presentedOpacity(*v), 0.75, 1e-9);
    // The position is the layer's centre. With a 100-wide frame it travels from 50 to 150, so a
    // quarter of the way is 50 + 25 = 75.
    EXPECT_NEAR(v->layer()->presentation(yv::RunLoop::main().now()).position.x, 75, 1e-9);
    EXPECT_TRUE(done.empty());
    // Brings the total to exactly 1.0 s: the completion is due at the end itself, not one pass
    // later.
    yv::RunLoop::main().fastForwardBy(0.75);
    EXPECT_EQ(done, (std::vector<bool>{true}));
    EXPECT_FALSE(v->layer()->hasAnimations());
    EXPECT_DOUBLE_EQ(presentedOpacity(*v), 0);
}

TEST(UIViewAnimations, DelayShowsTheOldValueAndCompletionComesAfterIt) {
    auto v = uitest::view(CGRectMake(0, 0, 10, 10));
    int calls = 0;
    UIView::animateWithDuration(
        0.5, 1.0, 0, [&] { v->setAlpha(0.2); }, [&](bool) { ++calls; });
    yv::RunLoop::main().fastForwardBy(0.9);
    EXPECT_DOUBLE_EQ(presentedOpacity(*v), 1);
    // Now at 1.4 s. The completion is due after the delay and the duration together, 1.0 + 0.5 =
    // 1.5 s, which the next step reaches.
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_EQ(calls, 0);
    yv::RunLoop::main().fastForwardBy(0.1);
    EXPECT_EQ(calls, 1);

    // Nothing animatable in the block (a text, hidden): the completion still waits its time.
    UIView::animateWithDuration(
        1.0, [&] { v->setHidden(true); }, [&](bool f) { calls += f ? 10 : 100; });
    EXPECT_TRUE(v->isHidden());
    yv::RunLoop::main().fastForwardBy(0.99);
    EXPECT_EQ(calls, 1);
    yv::RunLoop::main().fastForwardBy(0.02);
    EXPECT_EQ(calls, 11);
    // Without animations the changes apply and the completion runs on the next pass.
    UIView::setAnimationsEnabled(false);
    // The five seconds are ignored: draining the loop without moving the time on is enough for the
    // completion.
    UIView::animateWithDuration(
        5, [&] { v->setAlpha(1); }, [&](bool) { ++calls; });
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 12);
    // The switch is global, so leaving it off would make the animations of later tests jump to
    // their end.
    UIView::setAnimationsEnabled(true);
}

TEST(UIViewAnimations, RemovedAnimationsCompleteUnfinished) {
    struct Case {
        const char* name;
        std::function<void(UIView&)> interrupt;
    };
    // Three ways to cut an animation short. The last one removes the parent, so stopping has to
    // reach views further down the tree as well.
    const Case cases[] = {
        {"layer animations removed", [](UIView& v) { v.layer()->removeAllAnimations(); }},
        {"view left its window", [](UIView& v) { v.removeFromSuperview(); }},
        {"superview left its window", [](UIView& v) { v.superviewPointer()->removeFromSuperview(); }},
    };
    for (const auto& c : cases) {
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto parent = uitest::view(CGRectMake(0, 0, 100, 100));
        auto v = uitest::view(CGRectMake(0, 0, 10, 10));
        parent->addSubview(v);
        window->addSubview(parent);
        std::vector<bool> done;
        UIView::animateWithDuration(
            1, 0, UIViewAnimationOptionRepeat, [&] { v->setAlpha(0.5); }, [&](bool f) { done.push_back(f); });
        // Ten full rounds of one second, none of which may count as an end.
        yv::RunLoop::main().fastForwardBy(10);
        EXPECT_TRUE(done.empty()) << c.name << ": a repeating animation does not end by itself";
        c.interrupt(*v);
        EXPECT_TRUE(done.empty()) << c.name << ": the completion comes on the next pass";
        yv::RunLoop::main().runUntilIdle();
        // Exactly one entry, and it is false: the rounds already played do not make the run
        // finished.
        EXPECT_EQ(done, (std::vector<bool>{false})) << c.name;
        // Interrupting does not roll the change back; the model keeps the value set in the block.
        EXPECT_EQ(v->alpha(), 0.5) << c.name;
    }
}

TEST(UIViewAnimations, AnimatingViewsIgnoreTouchesUnlessAllowed) {
    for (bool allow : {false, true}) {
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto v = uitest::view(CGRectMake(0, 0, 100, 100), 5);
        window->addSubview(v);
        // An alpha of 0.9 leaves the view well visible, so only the running animation can be the
        // reason for a touch passing it by.
        UIView::animateWithDuration(
            1, 0, allow ? UIViewAnimationOptionAllowUserInteraction : 0, [&] { v->setAlpha(0.9); }, nullptr);
        // The view has tag 5; 99 means the touch went past it to what lies behind.
        EXPECT_EQ(uitest::hitTag(*window, {50, 50}), allow ? 5 : 99) << allow;
        yv::RunLoop::main().fastForwardBy(1.1);
        EXPECT_EQ(uitest::hitTag(*window, {50, 50}), 5);
    }
}

// Only toValue is given, so the turn starts from the model's angle, which is 0 for a fresh view.
TEST(LayerAnimations, BasicRotationRepeatsUntilRemoved) {
    auto v = uitest::view(CGRectMake(0, 0, 40, 40));
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->toValue = 2 * M_PI;
    spin->duration = 0.8;
    spin->cumulative = true;
    spin->repeatCount = HUGE_VALF;
    auto delegate = std::make_shared<AnimDelegate>();
    spin->setDelegate(delegate);
    v->layer()->addAnimation(spin, "rotationAnimation");
    // Adding the animation does not call the delegate by itself; the start is reported on the next
    // pass of the loop.
    EXPECT_TRUE(delegate->log.empty());
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"start"}));
    yv::RunLoop::main().fastForwardBy(0.2);  // a quarter turn
    auto t = v->layer()->presentation(yv::RunLoop::main().now()).transform;
    // Recovers the angle from the matrix: a is its cosine and b its sine, so a quarter turn gives
    // half of pi.
    EXPECT_NEAR(std::atan2(t.b, t.a), M_PI / 2, 1e-5);
    // That is 125 rounds of 0.8 s, and the animation must still be in place under its key.
    yv::RunLoop::main().fastForwardBy(100);
    EXPECT_NE(v->layer()->animationForKey("rotationAnimation"), nullptr);
    EXPECT_TRUE(CGAffineTransformIsIdentity(v->transform())) << "layer animations leave the model alone";
    v->layer()->removeAnimationForKey("rotationAnimation");
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop:removed"}));
    EXPECT_EQ(v->layer()->animationKeys().size(), 0u);
}

TEST(LayerAnimations, KeyframesRepeatCountFillAndRemoval) {
    auto layer = CALayer::layer();
    auto fade = CAKeyframeAnimation::animationWithKeyPath("opacity");
    fade->values = {0.0, 1.0, 0.5};
    fade->keyTimes = {0, 0.5, 1};
    fade->duration = 1;
    // Two rounds of one second end at 2 s. The delegate still hears one start and one stop, not
    // one of each per round.
    fade->repeatCount = 2;
    auto delegate = std::make_shared<AnimDelegate>();
    fade->setDelegate(delegate);
    layer->addAnimation(fade, "fade");
    auto opacityAt = [&] { return layer->presentation(yv::RunLoop::main().now()).opacity; };
    yv::RunLoop::main().fastForwardBy(0.25);
    // At 0.25 s the layer is halfway through the first stretch, which goes from 0 to 1 between the
    // times 0 and 0.5.
    EXPECT_NEAR(opacityAt(), 0.5, 1e-9);
    yv::RunLoop::main().fastForwardBy(0.5);  // 0.75: between 1 and 0.5
    EXPECT_NEAR(opacityAt(), 0.75, 1e-9);
    yv::RunLoop::main().fastForwardBy(0.5);  // second round, 0.25 in
    EXPECT_NEAR(opacityAt(), 0.5, 1e-9);
    // The steps now add up to 2.05 s. The animation never touched the model's opacity, so the
    // default of 1 is back.
    yv::RunLoop::main().fastForwardBy(0.8);  // past the end: removed, the model shows
    EXPECT_EQ(layer->animationForKey("fade"), nullptr);
    EXPECT_DOUBLE_EQ(opacityAt(), 1);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop:finished"}));

    // Kept with a forwards fill: the last value stays on screen; adding under the same key
    // replaces (and stops) the running one.
    auto hold = CABasicAnimation::animationWithKeyPath("position.x");
    hold->fromValue = 0.0;
    hold->toValue = 50.0;
    hold->duration = 1;
    // Both settings are needed: this one keeps the animation on the layer after its end, and the
    // fill mode makes it go on supplying its last value.
    hold->removedOnCompletion = false;
    hold->fillMode = kCAFillModeForwards;
    layer->addAnimation(hold, "move");
    yv::RunLoop::main().fastForwardBy(2);
    EXPECT_DOUBLE_EQ(layer->presentation(yv::RunLoop::main().now()).position.x, 50);
    auto second = CABasicAnimation::animationWithKeyPath("position.x");
    // With byValue alone the run starts at the model's x, still 0 because the held animation never
    // changed it. Starting from the 50 on screen would make the check below fail.
    second->byValue = 10.0;
    second->setDelegate(delegate);
    layer->addAnimation(second, "move");
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"move"}));
    EXPECT_EQ(layer->presentationLayer()->position().x, 0) << "from the model value, by 10, at its start";
}

TEST(UIViewAnimations, SpringOvershootsAndSettlesWhenDue) {
    auto v = uitest::view(CGRectMake(0, 0, 10, 10));  // centre (5, 5)
    bool finished = false;
    // The third number, 0.3, is the damping ratio; below 1 the motion swings past its target
    // before it settles. The duration is still 0.5 s.
    UIView::animateWithDuration(
        0.5, 0, 0.3, 0, 0,
        [&] {
            v->setCenter({105, 5});
        },
        [&](bool f) { finished = f; });
    double highest = 0;
    // Nine steps of 0.05 s reach 0.45 s, just short of the end. The peak is gathered along the way
    // because it may fall at any of these steps.
    for (int i = 0; i < 9; ++i) {
        yv::RunLoop::main().fastForwardBy(0.05);
        highest = std::max(highest, v->layer()->presentation(yv::RunLoop::main().now()).position.x);
    }
    EXPECT_GT(highest, 105) << "a lightly damped spring passes its target";
    EXPECT_FALSE(finished);
    yv::RunLoop::main().fastForwardBy(0.06);
    EXPECT_TRUE(finished);
    // Can be compared exactly: with the run over, the position is the model's own 105 and not a
    // point on the spring's curve.
    EXPECT_EQ(v->layer()->presentation(yv::RunLoop::main().now()).position.x, 105);
}
