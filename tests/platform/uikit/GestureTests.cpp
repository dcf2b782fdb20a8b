/*
 * Plays simulated touches into a window and checks two records: the action calls the recognisers
 * make on a Handler, and the touches that still reach the view underneath. A test builds a Scene,
 * attaches recognisers to its area, then alternates touches with steps of the run loop's clock,
 * since taps and long presses are also decided by elapsed time. Both logs grow until cleared, so a
 * test with several parts clears them in between or expects the earlier entries too.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

using yv::UITouchSimulation::tap;

namespace {
// There is no default case, so the compiler can warn about an enumerator left out; the final
// return covers a value outside the enumeration.
const char* stateName(UIGestureRecognizerState s) {
    switch (s) {
        case UIGestureRecognizerState::Possible:
            return "possible";
        case UIGestureRecognizerState::Began:
            return "began";
        case UIGestureRecognizerState::Changed:
            return "changed";
        case UIGestureRecognizerState::Ended:
            return "ended";
        case UIGestureRecognizerState::Cancelled:
            return "cancelled";
        case UIGestureRecognizerState::Failed:
            return "failed";
    }
    return "?";
}

// Records every action call as "<name>:<state>".
class Handler : public NSObject {
public:
    std::vector<std::string> log;
    // As of the latest pan action, in the coordinates of the recogniser's own view; after a
    // finished pan it is the total at the end.
    CGPoint lastTranslation{};
    double lastScale = 0;
    void single(UITapGestureRecognizer* g) { log.push_back(std::string("single:") + stateName(g->state())); }
    // Logs "double", which as a C++ keyword cannot be the method's name.
    void twice(UITapGestureRecognizer* g) { log.push_back(std::string("double:") + stateName(g->state())); }
    void press(UILongPressGestureRecognizer* g) { log.push_back(std::string("press:") + stateName(g->state())); }
    void pan(UIPanGestureRecognizer* g) {
        log.push_back(std::string("pan:") + stateName(g->state()));
        lastTranslation = g->translationInView(g->viewPointer());
    }
    void swipe(UISwipeGestureRecognizer* g) { log.push_back(std::string("swipe:") + stateName(g->state())); }
    void pinch(UIPinchGestureRecognizer* g) {
        log.push_back(std::string("pinch:") + stateName(g->state()));
        lastScale = g->scale();
    }
    void button() { log.push_back("button"); }
};

// Logs the touches a view receives.
class TouchLogView : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string> log;
    void touchesBegan(const UITouchSet&, UIEvent*) override { log.push_back("began"); }
    void touchesMoved(const UITouchSet&, UIEvent*) override {
        // Moves in a row are logged once, so the expected sequences do not depend on how many
        // steps a simulated drag takes.
        if (log.empty() || log.back() != "moved") log.push_back("moved");
    }
    void touchesEnded(const UITouchSet&, UIEvent*) override { log.push_back("ended"); }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { log.push_back("cancelled"); }
};

// Answers each question from a flag read at that moment, so a test can change the answer between
// two gestures. The defaults let a gesture begin and receive touches but not run beside another.
class Delegate : public UIGestureRecognizerDelegate {
public:
    bool begin = true, receive = true, together = false;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer*) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer*, UITouch*) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer*,
                                                                             UIGestureRecognizer*) override {
        return together;
    }
};

// The members are built in this order before the constructor puts the area into the window. The
// area ends at y = 400, so touches meant for it must stay above that.
struct Scene {
    std::shared_ptr<UIWindow> window = testenv::keyWindow(uitest::kWindowTag);
    std::shared_ptr<TouchLogView> area = std::make_shared<TouchLogView>(CGRectMake(0, 0, 320, 400));
    std::shared_ptr<Handler> handler = std::make_shared<Handler>();
    Scene() { window->addSubview(area); }
};
}  // namespace

TEST(TapGesture, SingleDoubleAndWaitingForTheDoubleToFail) {
    Scene s;
    auto single = std::make_shared<UITapGestureRecognizer>(s.handler, &Handler::single);
    auto twice = std::make_shared<UITapGestureRecognizer>(s.handler, &Handler::twice);
    twice->numberOfTapsRequired = 2;
    // Without this the first tap of a double tap would already fire the single one.
    single->requireGestureRecognizerToFail(twice);
    s.area->addGestureRecognizer(single);
    s.area->addGestureRecognizer(twice);

    tap({100, 100});
    EXPECT_TRUE(s.handler->log.empty()) << "the single tap waits for the double tap to fail";
    // Just past the interval in which a second tap could come, the double tap fails and releases
    // the single tap held back.
    yv::RunLoop::main().fastForwardBy(UITapGestureRecognizer::kTapInterval + 0.01);
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"single:ended"}));

    s.handler->log.clear();
    tap({100, 100}, 2);
    // The extra second gives a wrongly delayed single tap time to show up.
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"double:ended"}));

    // Two taps too far apart in time are two single taps.
    s.handler->log.clear();
    tap({100, 100});
    yv::RunLoop::main().fastForwardBy(0.5);
    tap({100, 100});
    // The second tap needs a wait of its own, as it too is held until the double tap fails.
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"single:ended", "single:ended"}));
    // A touch that wanders off is no tap; the view sees the whole sequence.
    s.handler->log.clear();
    // The area's log still holds the touches of the taps above.
    s.area->log.clear();
    yv::UITouchSimulation::drag({100, 100}, {100, 160});
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_TRUE(s.handler->log.empty());
    // Nothing recognised the touch, so it ends normally for the view instead of being cancelled.
    EXPECT_EQ(s.area->log, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST(TapGesture, CancelsTheViewsTouchesUnlessToldNot) {
    // Each round has a Scene of its own, so both logs start empty.
    for (bool cancels : {true, false}) {
        Scene s;
        auto single = std::make_shared<UITapGestureRecognizer>(s.handler, &Handler::single);
        single->setCancelsTouchesInView(cancels);
        s.area->addGestureRecognizer(single);
        tap({50, 50});
        EXPECT_EQ(s.handler->log, (std::vector<std::string>{"single:ended"}));
        // The view gets one closing call either way: cancelled when the recogniser takes the touch
        // over, ended when it leaves the touch alone.
        EXPECT_EQ(s.area->log, (std::vector<std::string>{"began", cancels ? "cancelled" : "ended"})) << cancels;
    }
}

TEST(TapGesture, AButtonKeepsItsTapsFromAnEnclosingTapRecognizer) {
    Scene s;
    auto single = std::make_shared<UITapGestureRecognizer>(s.handler, &Handler::single);
    s.area->addGestureRecognizer(single);
    auto button = std::make_shared<UIButton>(CGRectMake(10, 10, 100, 40));
    button->addTarget(s.handler, &Handler::button, UIControlEventTouchUpInside);
    s.area->addSubview(button);
    // The button covers x from 10 to 110 and y from 10 to 50, so this point is on it, while (200,
    // 200) below hits only the area.
    tap({20, 20});
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"button"}));
    tap({200, 200});
    // The log was not cleared: "button" is from the first tap, and the second adds one entry.
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"button", "single:ended"}));
    // A disabled button no longer shields the recogniser.
    button->setEnabled(false);
    s.handler->log.clear();
    tap({20, 20});
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"single:ended"}));
}

TEST(LongPressGesture, BeginsOnTheClockAndEndsWithTheTouch) {
    Scene s;
    auto press = std::make_shared<UILongPressGestureRecognizer>(s.handler, &Handler::press);
    s.area->addGestureRecognizer(press);
    // The id names this touch in the later move and lift.
    int id = yv::UITouchSimulation::touchDown({100, 100});
    yv::RunLoop::main().fastForwardBy(0.4);
    EXPECT_TRUE(s.handler->log.empty());
    // 0.6 s in all. No touch event happens here, so it is the clock alone that makes the press
    // begin.
    yv::RunLoop::main().fastForwardBy(0.2);
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"press:began"}));
    EXPECT_EQ(s.area->log, (std::vector<std::string>{"began", "cancelled"}));
    // Once begun, a move of 20 points is reported as a change and does not end the press.
    yv::UITouchSimulation::touchMove(id, {120, 100});
    yv::UITouchSimulation::touchUp(id);
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"press:began", "press:changed", "press:ended"}));
    EXPECT_EQ(press->state(), UIGestureRecognizerState::Possible) << "reset once the touches are over";

    // Too short, or moved too far before the time: nothing.
    s.handler->log.clear();
    id = yv::UITouchSimulation::touchDown({100, 100});
    yv::RunLoop::main().fastForwardBy(0.3);
    yv::UITouchSimulation::touchUp(id);
    id = yv::UITouchSimulation::touchDown({100, 100});
    yv::UITouchSimulation::touchMove(id, {100, 130});
    // The finger is still down, but the 30 points moved have already failed the press, so waiting
    // on does not start it.
    yv::RunLoop::main().fastForwardBy(1);
    yv::UITouchSimulation::touchUp(id);
    EXPECT_TRUE(s.handler->log.empty());
}

TEST(PanGesture, StatesTranslationAndVelocity) {
    Scene s;
    auto pan = std::make_shared<UIPanGestureRecognizer>(s.handler, &Handler::pan);
    s.area->addGestureRecognizer(pan);
    yv::UITouchSimulation::drag({100, 100}, {100, 200}, 4, 0.4);
    // An assertion that stops the test, as the lines below index into the log.
    ASSERT_GE(s.handler->log.size(), 3u);
    EXPECT_EQ(s.handler->log.front(), "pan:began");
    EXPECT_EQ(s.handler->log[1], "pan:changed");
    EXPECT_EQ(s.handler->log.back(), "pan:ended");
    // Counted from where the touch went down, 200 - 100 = 100, so the distance covered before the
    // pan began is included.
    EXPECT_EQ(s.handler->lastTranslation, CGPointMake(0, 100));
    EXPECT_EQ(s.area->log, (std::vector<std::string>{"began", "cancelled"}));

    // Velocity in points per second (25 points every 0.1 s), in the view's coordinates.
    int id = yv::UITouchSimulation::touchDown({10, 10});
    yv::RunLoop::main().fastForwardBy(0.1);
    yv::UITouchSimulation::touchMove(id, {35, 10});
    yv::RunLoop::main().fastForwardBy(0.1);
    yv::UITouchSimulation::touchMove(id, {60, 10});
    // 25 points in 0.1 s is 250 a second. At a clock value that large a double resolves only about
    // 2.4e-7 s, which over 0.1 s can shift the result by about 6e-4, hence the loose tolerance.
    EXPECT_NEAR(pan->velocityInView(s.area.get()).x, 250, 1e-2);  // the clock counts seconds since 1970
    // Makes the current position, x = 60, the new zero, so the move to 70 reads 10 and not 60.
    pan->setTranslation(CGPointZero, s.area.get());
    yv::UITouchSimulation::touchMove(id, {70, 10});
    EXPECT_EQ(pan->translationInView(s.area.get()), CGPointMake(10, 0));
    // Lifted here so that the next drag is the only touch down.
    yv::UITouchSimulation::touchUp(id);

    // Less than the hysteresis: no pan, the view gets its touches.
    s.handler->log.clear();
    s.area->log.clear();
    yv::UITouchSimulation::drag({100, 100}, {105, 100});
    EXPECT_TRUE(s.handler->log.empty());
    EXPECT_EQ(s.area->log, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST(SwipeAndPinchGestures, DirectionsAndScale) {
    Scene s;
    auto right = std::make_shared<UISwipeGestureRecognizer>(s.handler, &Handler::swipe);
    s.area->addGestureRecognizer(right);
    yv::UITouchSimulation::drag({200, 100}, {100, 100});  // leftwards
    EXPECT_TRUE(s.handler->log.empty());
    // 10 points of drift over 100 points of travel still count as a swipe to the right.
    yv::UITouchSimulation::drag({100, 100}, {200, 110});
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"swipe:ended"}));
    // The direction is a set of bits, and a swipe along any one of them is enough. Right is no
    // longer among them.
    right->direction = UISwipeGestureRecognizerDirectionDown | UISwipeGestureRecognizerDirectionUp;
    s.handler->log.clear();
    yv::UITouchSimulation::drag({100, 300}, {100, 200});
    yv::UITouchSimulation::drag({100, 100}, {200, 100});
    // The single entry is from the upward drag; the one to the right adds nothing.
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"swipe:ended"}));

    // A scene of its own keeps the swipe recogniser above out of the pinch.
    Scene p;
    auto pinch = std::make_shared<UIPinchGestureRecognizer>(p.handler, &Handler::pinch);
    p.area->addGestureRecognizer(pinch);
    yv::UITouchSimulation::pinch({160, 200}, 100, 200);
    EXPECT_EQ(p.handler->log.front(), "pinch:began");
    EXPECT_EQ(p.handler->log.back(), "pinch:ended");
    // The fingers go from 100 to 200 points apart, and the scale is relative to the start: 200 /
    // 100 = 2.
    EXPECT_NEAR(p.handler->lastScale, 2, 1e-9);
    // The simulated touches are shared by the whole program, so one left down would carry over
    // into the next test.
    EXPECT_EQ(yv::UITouchSimulation::activeTouchCount(), 0);
}

TEST(GestureDelegate, ShouldBeginReceiveAndSimultaneity) {
    Scene s;
    auto delegate = std::make_shared<Delegate>();
    auto single = std::make_shared<UITapGestureRecognizer>(s.handler, &Handler::single);
    single->setDelegate(delegate);
    s.area->addGestureRecognizer(single);
    delegate->begin = false;
    tap({50, 50});
    // Turned back on so that in the next tap the refused touch is the only thing in the way.
    delegate->begin = true;
    delegate->receive = false;
    tap({50, 50});
    EXPECT_TRUE(s.handler->log.empty());
    delegate->receive = true;
    tap({50, 50});
    // Exactly one entry: the two refused taps leave nothing pending, and the recogniser works
    // again after them.
    EXPECT_EQ(s.handler->log, (std::vector<std::string>{"single:ended"}));

    // Two pans, on a view and on its superview: the first to begin excludes the other unless
    // a delegate lets them run together.
    for (bool together : {false, true}) {
        Scene t;
        auto inner = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
        t.area->addSubview(inner);
        auto outerPan = std::make_shared<UIPanGestureRecognizer>(t.handler, &Handler::pan);
        // A handler for each pan, so the logs tell which of the two ran.
        auto innerHandler = std::make_shared<Handler>();
        auto innerPan = std::make_shared<UIPanGestureRecognizer>(innerHandler, &Handler::pan);
        auto d = std::make_shared<Delegate>();
        d->together = together;
        // Only the inner pan gets a delegate: a yes from one side is enough for both to run.
        innerPan->setDelegate(d);
        inner->addGestureRecognizer(innerPan);
        t.area->addGestureRecognizer(outerPan);
        // The point lies in the inner view and so in the area around it, which puts the touch
        // before both pans.
        yv::UITouchSimulation::drag({50, 50}, {50, 150});
        EXPECT_EQ(innerHandler->log.front(), "pan:began") << together;
        // The inner pan begins in both rounds; the outer one acts only in the round where the
        // delegate allows it.
        EXPECT_EQ(t.handler->log.empty(), !together) << together;
    }
}
