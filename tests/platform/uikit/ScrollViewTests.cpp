/*
 * Drives a UIScrollView in a key window through drags, flicks, pinches and taps, then checks where
 * the content rests and which delegate calls were made. Some tests call beginDragging, dragBy and
 * endDragging on the view directly, in that order; others send simulated touches, which must first
 * pass the pan's start distance. Motion after release or in an animated scroll advances with the
 * run loop, so a test settles or fast-forwards the clock before it reads the resting offset. The
 * fixture's log is the delegate unless a test installs its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/support/Settle.h"

using viewstest::ScrollLog;

namespace {
// A 320 × 480 scroll view with 2,000 points of content at the top of a key window.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow();
        scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
        scroll->setContentSize({320, 2000});
        log = std::make_shared<ScrollLog>();
        // The delegate is attached after the content size is set, so nothing that the sizing
        // reports can land in the log.
        scroll->setDelegate(log);
        window->addSubview(scroll);
    }
    double y() const { return scroll->contentOffset().y; }
    // Call this between the end of a drag and any check of the resting offset; until then the view
    // may still be decelerating.
    static void settle() { testenv::settle(10); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<ScrollLog> log;
};
}  // namespace

TEST_F(ScrollViewTest, DragEndingWithDecelerationCallsTheDelegateInThePlatformsOrder) {
    scroll->beginDragging();
    // dragBy takes the finger's movement, so -100 raises the offset by 100. The velocity given to
    // endDragging has the opposite sense: a positive y carries the offset further up.
    scroll->dragBy({0, -100});
    EXPECT_TRUE(scroll->isDragging());
    // 1,000 points per second is 1 point per millisecond. Decaying by the normal rate of 0.998
    // each millisecond, it travels 1 / -ln(0.998), about 499.5 points, so the rest is near 599.5.
    scroll->endDragging({0, 1000});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    settle();
    EXPECT_FALSE(scroll->isDecelerating());
    // The log folds a run of didScroll calls into one entry and counts them separately, which is
    // why a single entry here agrees with more than 20 calls below.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging",
                                                    "didEndDragging(decelerate)", "willBeginDecelerating", "didScroll",
                                                    "didEndDecelerating"}));
    // 1,000 points per second at the normal rate carry the content about 500 points further.
    EXPECT_NEAR(y(), 100 + 1.0 / -std::log(UIScrollViewDecelerationRateNormal), 1);
    EXPECT_GT(log->didScrollCount, 20) << "the deceleration moves the content frame by frame";
}

TEST_F(ScrollViewTest, DragEndingAtRestCallsNoDecelerationCallbacks) {
    scroll->beginDragging();
    scroll->dragBy({0, -50});
    scroll->dragBy({0, -50});
    scroll->endDragging({0, 0});
    settle();
    // Two dragBy calls still leave one didScroll entry, and a zero velocity within the limits
    // produces no decelerating calls.
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging"}));
    EXPECT_EQ(y(), 100);
}

TEST_F(ScrollViewTest, TouchDragsTakeTheSamePath) {
    // A quick flick (moves 1/60 s apart) decelerates; a slow drag that stops does not.
    yv::UITouchSimulation::drag({160, 400}, {160, 200}, 10, 10 / 60.0);
    // 200 points in 10/60 s is 1,200 points per second, enough to glide on after the finger lifts.
    EXPECT_TRUE(scroll->isDecelerating());
    settle();
    EXPECT_EQ(log->calls.front(), "willBeginDragging");
    EXPECT_EQ(log->calls.back(), "didEndDecelerating");
    EXPECT_GT(y(), 400) << "the content follows the finger (less the pan's start distance), then glides on";

    // Both the log and the starting offset are taken afresh, because the flick above has already
    // filled the one and moved the other.
    log->calls.clear();
    double before = y();
    yv::UITouchSimulation::drag({160, 300}, {160, 350}, 5, 0);
    settle();
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging"}));
    EXPECT_NEAR(y(), before - 40, 0.5) << "50 points less the 10 the pan needs before it begins";
}

TEST_F(ScrollViewTest, ReleaseBeyondTheTopRestsAtTheInsetInForceWhenItStops) {
    struct Case {
        const char* name;
        double insetOnRelease;  // set by the delegate when the drag ends (a refresh header opening)
        double expectedRest;
    };
    for (const Case& c : {Case{"no inset", 0, 0}, Case{"inset 60 set on release", 60, -60}}) {
        SCOPED_TRACE(c.name);
        // The inset goes back to zero before the offset, as the previous case may have left 60 in
        // force. Clearing the log last drops whatever the reset reported.
        scroll->setContentInset(UIEdgeInsetsZero);
        scroll->setContentOffset({0, 0});
        log->calls.clear();
        // The resting place must be worked out after this callback: with the inset raised to 60
        // here, the content stops at -60 instead of 0. The lambda refers to the loop's case, so
        // each pass installs its own before dragging.
        log->onDidEndDragging = [&](UIScrollView* sv, bool) {
            if (c.insetOnRelease > 0) sv->setContentInset({c.insetOnRelease, 0, 0, 0});
        };
        scroll->beginDragging();
        scroll->dragBy({0, 140});
        // 140 points of finger travel past the top limit of 0 give 140 / 2 = 70.
        EXPECT_EQ(y(), -70) << "beyond the top the content moves at half the finger's speed";
        scroll->endDragging({0, 0});
        EXPECT_EQ(log->calls.back(), "willBeginDecelerating");
        settle();
        EXPECT_EQ(y(), c.expectedRest);
        EXPECT_EQ(log->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, LimitsFollowInsetAndContentSize) {
    scroll->setContentInset({64, 0, 40, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (CGPoint{0, -64}));
    // The limits are minus the top inset, and content height plus bottom inset less the view's
    // height: 2000 + 40 - 480 = 1560.
    EXPECT_EQ(scroll->maximumContentOffset(), (CGPoint{0, 2000 + 40 - 480}));
    EXPECT_EQ(y(), 0) << "an offset within the limits stays";

    scroll->setContentOffset({0, 1500});
    scroll->setContentSize({320, 1000});
    // The offset of 1500 exceeds the new maximum of 560 and is pulled back to it.
    EXPECT_EQ(y(), 1000 + 40 - 480) << "a smaller content brings the offset back within the limits";

    scroll->setContentOffset({0, -200});
    EXPECT_EQ(y(), -200) << "code may place the content anywhere";

    // A fling far past the end comes to rest at the end.
    scroll->setContentOffset({0, 0});
    // 20,000 points per second would carry the content nearly 10,000 points, far past the maximum
    // of 560.
    scroll->beginDragging();
    scroll->dragBy({0, -20});
    scroll->endDragging({0, 20000});
    settle();
    EXPECT_EQ(y(), scroll->maximumContentOffset().y);

    // Without bounces a drag stops at the limits.
    scroll->bounces = false;
    scroll->setContentOffset({0, 0});
    scroll->beginDragging();
    scroll->dragBy({0, 300});
    // With bounces off there is no half-speed travel beyond the limit, so a 300-point pull is held
    // at minus the top inset.
    EXPECT_EQ(y(), -64);
    scroll->endDragging({0, 0});
}

TEST_F(ScrollViewTest, DelegateMayChooseTheRestingOffset) {
    struct Snap : ScrollLog {
        void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView*, CGPoint velocity,
                                                                      CGPoint* target) override {
            seenVelocity = velocity;
            // Left alone, the content would rest near 10 + 0.5 × 499.5, about 260, so a rest at
            // 300 shows that the written target was used.
            target->y = 300;
        }
        CGPoint seenVelocity;
    };
    auto snap = std::make_shared<Snap>();
    scroll->setDelegate(snap);
    scroll->beginDragging();
    scroll->dragBy({0, -10});
    scroll->endDragging({0, 500});
    settle();
    EXPECT_EQ(y(), 300);
    EXPECT_DOUBLE_EQ(snap->seenVelocity.y, 0.5) << "points per millisecond";
}

TEST_F(ScrollViewTest, PagingSettlesOnPages) {
    // A page is the view's height, 480 points, so the halfway mark is 240 and a 200-point drag
    // falls short of it.
    scroll->pagingEnabled = true;
    scroll->beginDragging();
    scroll->dragBy({0, -200});
    scroll->endDragging({0, 0});
    settle();
    EXPECT_EQ(y(), 0) << "less than half a page goes back";

    scroll->beginDragging();
    scroll->dragBy({0, -100});
    scroll->endDragging({0, 600});
    settle();
    EXPECT_EQ(y(), 480) << "a flick moves one page on";

    // From 480 this reaches 780, past the midpoint of 720 between the pages at 480 and 960, so it
    // goes forward even with no velocity.
    scroll->beginDragging();
    scroll->dragBy({0, -300});
    scroll->endDragging({0, 0});
    settle();
    EXPECT_EQ(y(), 960);
}

TEST_F(ScrollViewTest, AnimatedOffsetsRunOnTheClock) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(y(), 0);
    EXPECT_TRUE(scroll->isScrollAnimating());
    // The offset is still 0 until the clock moves. At 0.15 s the animation is part way, and at
    // 0.35 s in total it has finished.
    yv::RunLoop::main().fastForwardBy(0.15);
    EXPECT_GT(y(), 0);
    EXPECT_LT(y(), 300);
    yv::RunLoop::main().fastForwardBy(0.2);
    EXPECT_EQ(y(), 300);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"didScroll", "didEndScrollingAnimation"}));

    // scrollRectToVisible keeps clear of the inset and moves the least distance.
    scroll->setContentInset({64, 0, 0, 0});
    // From offset 300 the area clear of the inset starts at 364, so the rectangle at 320 lies
    // above it and the offset drops to 320 - 64 = 256.
    scroll->scrollRectToVisible({{0, 320}, {10, 10}}, false);
    EXPECT_EQ(y(), 256) << "the rectangle's top goes just below the 64-point inset";
    // Now the rectangle lies below the visible area, so its bottom edge at 910 is aligned with the
    // view's bottom.
    scroll->scrollRectToVisible({{0, 900}, {10, 10}}, false);
    EXPECT_EQ(y(), 910 - 480);
    scroll->scrollRectToVisible({{0, 0}, {1, 1}}, false);
    EXPECT_EQ(y(), -64);
}

TEST_F(ScrollViewTest, TouchStopsAMovingScrollViewWithoutReachingTheContent) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // The button covers the whole content, so a tap that gets through the scroll view hits it at
    // any offset.
    button->setFrame(CGRectMake(0, 0, 320, 2000));
    struct Target : NSObject {
        int taps = 0;
        void tapped() { ++taps; }
    };
    auto target = std::make_shared<Target>();
    button->addTarget(target, &Target::tapped, UIControlEventTouchUpInside);
    scroll->addSubview(button);

    scroll->beginDragging();
    scroll->dragBy({0, -100});
    scroll->endDragging({0, 2000});
    yv::RunLoop::main().fastForwardBy(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    double at = y();
    yv::UITouchSimulation::tap({160, 200});
    EXPECT_FALSE(scroll->isDecelerating());
    // A further second on the clock shows that the motion has ended rather than paused.
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(y(), at);
    EXPECT_TRUE(scroll->touchStoppedScrolling());
    EXPECT_EQ(log->calls.back(), "didScroll") << "a stopped deceleration does not report its end";

    yv::UITouchSimulation::tap({160, 200});
    // This also covers the first tap: had it reached the button, the count would be 2.
    EXPECT_EQ(target->taps, 1) << "the next tap reaches the content";
}

TEST_F(ScrollViewTest, PinchZoomsTheDelegatesView) {
    struct Zoomer : ScrollLog {
        std::shared_ptr<UIView> content;
        std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView*) override { return content; }
        void scrollViewWillBeginZoomingWithView(UIScrollView*, UIView*) override {
            calls.push_back("willBeginZooming");
        }
        void scrollViewDidZoom(UIScrollView*) override {
            // Repeated zoom callbacks are folded into one entry.
            if (calls.empty() || calls.back() != "didZoom") calls.push_back("didZoom");
        }
        void scrollViewDidEndZoomingWithViewAtScale(UIScrollView*, UIView*, double s) override {
            calls.push_back("didEndZooming");
            endScale = s;
        }
        double endScale = 0;
    };
    auto zoomer = std::make_shared<Zoomer>();
    zoomer->content = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    scroll->addSubview(zoomer->content);
    scroll->setContentSize({320, 480});
    scroll->setDelegate(zoomer);
    scroll->minimumZoomScale = 1;
    scroll->maximumZoomScale = 3;

    // The fingers go from 50 to 150 points apart, a scale of 3, which is also the maximum set
    // above. The content width becomes about 320 × 3 = 960, and the point under the centre moves
    // from 160 to 480, giving an x offset near 480 - 160 = 320.
    yv::UITouchSimulation::pinch({160, 240}, 50, 150, 10);
    EXPECT_FALSE(scroll->isZooming());
    EXPECT_NEAR(zoomer->endScale, 3, 0.05) << "three times the distance, within the maximum";
    EXPECT_NEAR(scroll->zoomScale(), 3, 0.05);
    EXPECT_NEAR(scroll->contentSize().width, 960, 20);
    EXPECT_EQ(zoomer->calls.front(), "willBeginZooming");
    EXPECT_EQ(zoomer->calls.back(), "didEndZooming");
    // The pinch's centre stays over the same content point.
    EXPECT_NEAR(scroll->contentOffset().x, 160 * scroll->zoomScale() - 160, 20);

    // Returning to scale 1 must restore the unzoomed content size and the zoomed view's original
    // frame.
    scroll->setZoomScale(1);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentSize(), (CGSize{320, 480}));
    EXPECT_EQ(zoomer->content->frame(), CGRectMake(0, 0, 320, 480));
}

TEST_F(ScrollViewTest, StatusBarTapScrollsTheOnlyScrollsToTopViewToItsTop) {
    scroll->setContentInset({20, 0, 0, 0});
    scroll->setContentOffset({0, 800});
    EXPECT_TRUE(UIScrollView::simulateStatusBarTap());
    // The scroll to the top is given time to finish; the top is minus the inset, -20, not 0.
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_EQ(y(), -20);

    auto second = std::make_shared<UIScrollView>(CGRectMake(0, 480, 320, 88));
    window->addSubview(second);
    scroll->setContentOffset({0, 800});
    EXPECT_FALSE(UIScrollView::simulateStatusBarTap()) << "two candidates: none scrolls";
    // Opting the second view out leaves one candidate, so the tap is handled again.
    second->scrollsToTop = false;
    EXPECT_TRUE(UIScrollView::simulateStatusBarTap());
}
