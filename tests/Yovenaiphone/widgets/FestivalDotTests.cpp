// The festival dot: two discs centred in the dot, the endless pulse on the manual clock, and
// starting and stopping it any number of times.
#include <gtest/gtest.h>

#include "Yovenaiphone/widgets/YVFestivalDot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"

namespace {

size_t animationCount(const YVFestivalDot& dot) {
    return dot.blackView->layer()->animationKeys().size() + dot.whiteView->layer()->animationKeys().size();
}

TEST(FestivalDot, BuildsTwoCentredDiscsAndPulsesAtOnce) {
    for (auto make : {&YVFestivalDot::create, &YVFestivalDot::createWithCoder}) {
        auto dot = make(CGRectMake(100, 40, 20, 16));
        ASSERT_EQ(dot->subviews().size(), 2u);
        EXPECT_EQ(dot->subviews()[0], dot->blackView);  // white above black
        EXPECT_EQ(dot->subviews()[1], dot->whiteView);
        for (auto* disc : {dot->blackView.get(), dot->whiteView.get()}) {
            EXPECT_EQ(disc->frame(), CGRectMake(7.5, 5.5, 5, 5));
            EXPECT_DOUBLE_EQ(disc->layer()->cornerRadius(), 2.5);
        }
        EXPECT_EQ(dot->blackView->layer()->animationKeys(),
                  (std::vector<std::string>{YVFestivalDot::kBlackScaleKey, YVFestivalDot::kBlackOpacityKey}));
        EXPECT_EQ(dot->whiteView->layer()->animationKeys(), std::vector<std::string>{YVFestivalDot::kWhiteScaleKey});
    }
}

TEST(FestivalDot, ThePulseRipplesTheBlackDiscAndSwellsTheWhiteOne) {
    auto dot = YVFestivalDot::create(CGRectMake(0, 0, 10, 10));
    auto& loop = yv::RunLoop::main();
    const double t0 = loop.now();
    struct Case {
        double at;          // seconds after the start
        double blackScale;  // 1 → 4 over 1.5 s, again and again
        double blackOpacity;
        double whiteScale;  // 1 → 1.5 over 1 s and back
    } cases[] = {{0.75, 2.5, 0.35, 1.375}, {1.5 + 0.75, 2.5, 0.35, 1.125}, {9.0 + 0.375, 1.75, 0.525, 1.3125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        loop.fastForwardBy(t0 + c.at - loop.now());
        auto black = dot->blackView->layer()->presentation(loop.now());
        auto white = dot->whiteView->layer()->presentation(loop.now());
        EXPECT_NEAR(black.transform.a, c.blackScale, 1e-6);
        EXPECT_NEAR(black.transform.d, c.blackScale, 1e-6);
        EXPECT_NEAR(black.opacity, c.blackOpacity, 1e-6);
        EXPECT_NEAR(white.transform.a, c.whiteScale, 1e-6);
    }
    // The model values never move.
    EXPECT_DOUBLE_EQ(dot->blackView->alpha(), 1);
    EXPECT_TRUE(CGAffineTransformIsIdentity(dot->whiteView->transform()));
}

TEST(FestivalDot, StartingTwiceKeepsOneSetAndStoppingRemovesIt) {
    auto dot = YVFestivalDot::create(CGRectMake(0, 0, 10, 10));
    auto first = dot->theAnimationB;
    dot->startAnimation();
    EXPECT_EQ(animationCount(*dot), 3u);
    EXPECT_NE(dot->theAnimationB, first);  // the stored animations are the new ones
    dot->stopAnimation();
    EXPECT_EQ(animationCount(*dot), 0u);
    dot->stopAnimation();  // not pulsing: nothing happens
    EXPECT_EQ(animationCount(*dot), 0u);
    dot->startAnimation();
    EXPECT_EQ(animationCount(*dot), 3u);
}

}  // namespace
