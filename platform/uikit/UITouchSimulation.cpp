/*
 * Turns simulated fingers into UITouch objects and sends them through the application as events.
 * Window, view and recognisers are chosen once, when a touch goes down, and stay with it until it
 * ends, wherever the finger moves. The touches in flight and the last lifted tap are kept in one
 * state shared by the whole process. Taps, drags and pinches are built from touchDown, touchMove
 * and touchUp, so they follow the same path.
 */
#include "platform/uikit/UITouchSimulation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"

namespace {
struct TouchSimulationState {
    std::map<int, std::shared_ptr<UITouch>> active;
    // Ids start at 1 because touchDown returns 0 for a touch that was not started.
    int nextId = 1;
    CGPoint lastTapPoint{};
    // Far enough in the past that the first touch cannot count as a second tap, even when the
    // clock starts at zero.
    double lastTapTime = -1e9;
    int lastTapCount = 0;
};
TouchSimulationState& touchSimulationState() {
    static auto* s = new TouchSimulationState();
    return *s;
}

std::shared_ptr<UIWindow> windowAt(CGPoint p) {
    auto windows = UIApplication::sharedApplication()->windows();
    // Later windows lie above earlier ones, so the search starts at the end of the list.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto& w = *it;
        if (w->isHidden()) continue;
        if (CGRectContainsPoint(w->frame(), p)) return w;
    }
    return nullptr;
}

std::vector<std::shared_ptr<UIGestureRecognizer>> recognizersFor(const std::shared_ptr<UIView>& hit) {
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    // When the hit view wants its touches for itself, the pan and pinch recognisers of the scroll
    // views around it (or of the view itself, if it is one) are left out. Other recognisers still
    // take part.
    const bool keepFromScrollViews = hit && hit->keepsTouchesFromScrollViews();
    auto control = std::dynamic_pointer_cast<UIControl>(hit);
    // An enabled control can claim taps: single tap recognisers of the views around it are then
    // left out, so a button in a tappable row does not also fire the row. Those on the control
    // itself stay.
    bool controlTakesTaps = control && control->isEnabled() && control->preventsParentSingleTapRecognizers();
    for (UIView* v = hit.get(); v; v = v->superviewPointer()) {
        auto* scroll = keepFromScrollViews ? dynamic_cast<UIScrollView*>(v) : nullptr;
        for (auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled()) continue;
            if (scroll && (g == scroll->panGestureRecognizer() || g == scroll->pinchGestureRecognizer())) continue;
            if (controlTakesTaps && v != hit.get() && g->isSingleTap()) continue;
            out.push_back(g);
        }
    }
    return out;
}

// Sends one event holding all touches in flight. Those that did not change become Stationary, so
// that when one finger of a pinch moves the receiver can tell which; touches already ended or
// cancelled keep their phase.
void send(const std::shared_ptr<UITouch>& changed) {
    auto& st = touchSimulationState();
    auto event = std::make_shared<UIEvent>();
    event->timestamp_ = yv::RunLoop::main().now();
    for (auto& [id, t] : st.active) {
        if (t != changed && t->phase_ != UITouchPhase::Ended && t->phase_ != UITouchPhase::Cancelled)
            t->phase_ = UITouchPhase::Stationary;
        event->touches_.push_back(t);
    }
    UIApplication::sharedApplication()->sendEvent(event.get());
}

CGPoint toWindow(const std::shared_ptr<UIWindow>& w, CGPoint screen) {
    CGRect f = w->frame();
    return {screen.x - f.origin.x, screen.y - f.origin.y};
}
}  // namespace

namespace yv::UITouchSimulation {

int touchDown(CGPoint screenPoint) {
    auto app = UIApplication::sharedApplication();
    // No id is used up here. A later move or lift with id 0 finds no touch and does nothing, so
    // tap and drag need no check of their own.
    if (app->isIgnoringInteractionEvents()) return 0;
    // A touch anywhere but on the edit menu hides it.
    UIMenuController::sharedMenuController().touchWillBegin(screenPoint);
    auto& st = touchSimulationState();
    auto touch = std::make_shared<UITouch>();
    touch->identifier = st.nextId++;
    double now = yv::RunLoop::main().now();
    touch->timestamp_ = now;
    // Counts as a further tap when it comes within 0.35 seconds and 20 points of the last lift. A
    // touch 0.2 seconds later, 12 points right and 16 down, is exactly 20 away and still counts.
    if (now - st.lastTapTime <= 0.35 &&
        std::hypot(screenPoint.x - st.lastTapPoint.x, screenPoint.y - st.lastTapPoint.y) <= 20)
        touch->tapCount_ = st.lastTapCount + 1;
    else
        touch->tapCount_ = 1;
    if (auto w = windowAt(screenPoint)) {
        touch->window_ = w;
        CGPoint p = toWindow(w, screenPoint);
        touch->location_ = touch->previousLocation_ = p;
        // Pending layout must run before the hit test, or the touch could land on a view's old
        // place.
        w->layoutIfNeeded();
        auto event = std::make_shared<UIEvent>();
        touch->view_ = w->hitTest(p, event.get());
        if (touch->view_) touch->recognizers_ = recognizersFor(touch->view_);
    } else {
        touch->location_ = touch->previousLocation_ = screenPoint;
    }
    touch->phase_ = UITouchPhase::Began;
    // send builds the event from the active touches, so the touch has to be in the map before it.
    st.active[touch->identifier] = touch;
    send(touch);
    return touch->identifier;
}

void touchMove(int touchId, CGPoint screenPoint) {
    auto& st = touchSimulationState();
    auto it = st.active.find(touchId);
    if (it == st.active.end()) return;
    auto touch = it->second;
    CGPoint p = touch->window_ ? toWindow(touch->window_, screenPoint) : screenPoint;
    // A move to the same place sends nothing, and the previous location stays as it was.
    if (p == touch->location_) return;
    touch->previousLocation_ = touch->location_;
    touch->location_ = p;
    touch->timestamp_ = yv::RunLoop::main().now();
    touch->phase_ = UITouchPhase::Moved;
    send(touch);
}

static void finish(int touchId, UITouchPhase phase) {
    auto& st = touchSimulationState();
    auto it = st.active.find(touchId);
    if (it == st.active.end()) return;
    auto touch = it->second;
    touch->previousLocation_ = touch->location_;
    touch->timestamp_ = yv::RunLoop::main().now();
    touch->phase_ = phase;
    send(touch);
    // Removed only after sending, so that the last event still contains the touch. The lookup is
    // by id again because handlers run by send may have changed the map and made the iterator
    // invalid.
    st.active.erase(touchId);
    // A cancelled touch leaves the tap record alone. The point is stored in screen coordinates, as
    // the next touchDown compares it with a screen point before it knows the window.
    if (phase == UITouchPhase::Ended) {
        CGRect f = touch->window_ ? touch->window_->frame() : CGRectZero;
        st.lastTapPoint = {touch->location_.x + f.origin.x, touch->location_.y + f.origin.y};
        st.lastTapTime = touch->timestamp_;
        st.lastTapCount = touch->tapCount_;
    }
}

void touchUp(int touchId) { finish(touchId, UITouchPhase::Ended); }
void touchCancel(int touchId) { finish(touchId, UITouchPhase::Cancelled); }

void tap(CGPoint screenPoint, int taps) {
    for (int i = 0; i < taps; ++i) {
        int id = touchDown(screenPoint);
        touchUp(id);
    }
}

CGPoint screenCenterOf(const UIView& view) {
    CGRect b = view.bounds();
    CGPoint c{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    // Converting to null ends in the window's coordinates; the window's own origin is added below
    // to reach the screen.
    CGPoint w = view.convertPointToView(c, nullptr);
    if (auto win = view.windowPointer()) {
        CGRect f = win->frame();
        w.x += f.origin.x;
        w.y += f.origin.y;
    }
    return w;
}

bool tapView(const UIView& view) {
    if (!view.windowPointer()) return false;
    tap(screenCenterOf(view));
    return true;
}

void drag(CGPoint from, CGPoint to, int steps, double seconds) {
    steps = std::max(steps, 1);
    int id = touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before each step, so the moves get different timestamps: 0.5 seconds in
        // 5 steps puts 0.1 between them. A real clock is not waited for.
        if (seconds > 0 && yv::RunLoop::main().manualClock()) yv::RunLoop::main().fastForwardBy(seconds / steps);
        double t = double(i) / steps;
        touchMove(id, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(id);
}

void pinch(CGPoint center, double startDistance, double endDistance, int steps) {
    steps = std::max(steps, 1);
    int a = touchDown({center.x - startDistance / 2, center.y});
    int b = touchDown({center.x + startDistance / 2, center.y});
    for (int i = 1; i <= steps; ++i) {
        // From 100 to 200 in 5 steps the distances are 120, 140, 160, 180 and 200. Each finger
        // moves by half the change, which keeps the centre in place.
        double d = startDistance + (endDistance - startDistance) * double(i) / steps;
        touchMove(a, {center.x - d / 2, center.y});
        touchMove(b, {center.x + d / 2, center.y});
    }
    touchUp(a);
    touchUp(b);
}

int activeTouchCount() { return static_cast<int>(touchSimulationState().active.size()); }

// The touches are dropped without a cancel event, and ids start again at 1.
void reset() { touchSimulationState() = TouchSimulationState(); }

}  // namespace yv::UITouchSimulation
