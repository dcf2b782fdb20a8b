/*
 * Delivers touches to gesture recognisers and then to views, and runs the state machine that
 * decides which recogniser wins. Each subclass turns touches or a timer into a setState() request;
 * the base class lets it through, fails it, or parks it in pending_ until the recognisers it
 * depends on have failed. A recogniser that gets through fails its rivals, takes the touches from
 * their views and sends its actions. The list of involved recognisers links these steps: waiting
 * ones are found through it, and finished ones return to Possible from it once their touches are
 * gone.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
// The event being delivered (null outside delivery).
UIEvent* g_currentEvent = nullptr;
// Recognisers that took part in touch handling and may need a reset or a resolution.
std::vector<std::weak_ptr<UIGestureRecognizer>>& involved() {
    // Allocated once and never freed, so the list stays usable while static objects are destroyed
    // at exit.
    static auto* v = new std::vector<std::weak_ptr<UIGestureRecognizer>>();
    return *v;
}
void noteInvolved(const std::shared_ptr<UIGestureRecognizer>& g) {
    auto& v = involved();
    for (auto& w : v)
        if (w.lock() == g) return;
    v.push_back(g);
}
void cleanupInvolved() {
    auto& v = involved();
    std::erase_if(v, [](const auto& w) { return w.expired(); });
    // Resetting works on a copy, so a change to the list during the loop cannot upset the
    // iteration.
    auto snapshot = v;
    for (auto& w : snapshot)
        if (auto g = w.lock()) g->resetIfFinished();
    // A recogniser that is idle again leaves the list; one still engaged or waiting stays, because
    // didFail() and failOthers() find waiting recognisers only here.
    std::erase_if(v, [](const auto& w) {
        auto g = w.lock();
        return !g || (g->state() == UIGestureRecognizerState::Possible && !g->isEngaged() && !g->hasPendingState());
    });
}
double dist(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool active(UIGestureRecognizerState s) {
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}
// Consent from either delegate is enough. Each is asked with its own recogniser as the first
// argument.
bool simultaneous(UIGestureRecognizer* a, UIGestureRecognizer* b) {
    if (auto d = a->delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        return true;
    if (auto d = b->delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
        return true;
    return false;
}
// Recognisers that share at least one touch with `g`.
std::vector<std::shared_ptr<UIGestureRecognizer>> peers(UIGestureRecognizer* g) {
    // The result holds shared pointers of its own, so callers may change states and touch lists
    // while they walk it.
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    for (auto& t : g->touches_)
        for (auto& o : t->recognizers_)
            if (o.get() != g && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    return out;
}
}  // namespace

// ---- base ----

UIGestureRecognizer::~UIGestureRecognizer() = default;

std::shared_ptr<UIView> UIGestureRecognizer::view() const { return view_ ? view_->self<UIView>() : nullptr; }

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Going through setState() lets targets hear of a cancelled gesture and frees recognisers
    // waiting for this one. With touches still down, the reset comes later, from the cleanup.
    if (!enabled) {
        if (active(state_))
            setState(UIGestureRecognizerState::Cancelled);
        else if (state_ == UIGestureRecognizerState::Possible)
            setState(UIGestureRecognizerState::Failed);
        resetIfFinished();
    }
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    // A recogniser requiring its own failure would wait for itself, so that request is ignored, as
    // is null.
    if (other && other.get() != this) requirements_.push_back(other);
}

bool UIGestureRecognizer::requiresFailureOf(const UIGestureRecognizer* other) const {
    for (auto& w : requirements_)
        if (w.lock().get() == other) return true;
    return false;
}

CGPoint UIGestureRecognizer::centroid() const {
    // With no touch left, the last stored location answers, so a gesture committed after the
    // fingers lifted still has a place.
    if (touches_.empty()) return lastLocation_;
    double x = 0, y = 0;
    for (auto& t : touches_) {
        x += t->location_.x;
        y += t->location_.y;
    }
    // Touches at (10, 20) and (30, 40) give (20, 30), in window coordinates.
    return {x / touches_.size(), y / touches_.size()};
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    CGPoint p = centroid();
    if (!view) return p;
    return view->convertPointFromView(p, nullptr);
}

CGPoint UIGestureRecognizer::locationOfTouch(size_t index, const UIView* view) const {
    if (index >= touches_.size()) return CGPointZero;
    return touches_[index]->locationInView(view);
}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (active(state_))
        setState(UIGestureRecognizerState::Cancelled);
    else if (state_ == UIGestureRecognizerState::Possible)
        setState(UIGestureRecognizerState::Failed);
}

bool UIGestureRecognizer::shouldBegin() {
    // Both the delegate and the view can veto; the view is not asked once the delegate has
    // refused.
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(this)) return false;
    if (view_ && !view_->gestureRecognizerShouldBegin(this)) return false;
    return true;
}

bool UIGestureRecognizer::blockedByOthers() {
    for (auto& o : peers(this))
        if (o->isEnabled() && active(o->state()) && !simultaneous(this, o.get())) return true;
    return false;
}

bool UIGestureRecognizer::requirementsPending() {
    for (auto& w : requirements_) {
        auto r = w.lock();
        // A requirement that is gone or disabled holds nothing back, nor does one that is Possible
        // but neither engaged nor waiting itself.
        if (!r || !r->isEnabled()) continue;
        if (r->state() == UIGestureRecognizerState::Possible && (r->isEngaged() || r->hasPendingState())) return true;
    }
    return false;
}

bool UIGestureRecognizer::requirementRecognized() {
    for (auto& w : requirements_) {
        auto r = w.lock();
        if (!r) continue;
        auto s = r->state();
        // A requirement that has recognised can no longer fail in this gesture, so whoever depends
        // on it must fail instead.
        if (active(s) || s == UIGestureRecognizerState::Ended) return true;
    }
    return false;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState s) {
    // Delegates and targets called below may drop the last outside reference to this recogniser;
    // this one keeps it alive until the end.
    auto keep = self<UIGestureRecognizer>();
    using S = UIGestureRecognizerState;
    switch (s) {
        case S::Began:
        case S::Ended:
            // Leaving Possible has to pass the checks below. Requests that do not fit the present
            // state, such as Changed before Began, are ignored.
            if (state_ == S::Possible) {
                if (pending_ != S::Possible) return;  // already waiting
                if (!shouldBegin() || blockedByOthers() || requirementRecognized()) {
                    state_ = S::Failed;
                    didFail();
                    return;
                }
                // The state stays Possible while parked. For example, a single tap that requires a
                // double tap to fail parks Ended here while the double tap is engaged; when that
                // fails, didFail() leads to resolvePending(), which commits it.
                if (requirementsPending()) {
                    pending_ = s;
                    // The touches may be gone by the time the state is committed, so the location
                    // is kept now.
                    lastLocation_ = centroid();
                    return;
                }
                commit(s);
            } else if (s == S::Ended && active(state_)) {
                // No checks here: they were passed when the gesture began.
                state_ = S::Ended;
                sendActions();
            }
            break;
        case S::Changed:
            if (active(state_)) {
                state_ = S::Changed;
                sendActions();
            }
            break;
        case S::Cancelled:
            if (active(state_)) {
                state_ = S::Cancelled;
                sendActions();
            } else if (state_ == S::Possible) {
                // A gesture that never began has nothing to cancel, so this counts as a failure
                // and sends no actions. The state must change before didFail(), since the waiting
                // recognisers look at it.
                pending_ = S::Possible;
                state_ = S::Failed;
                didFail();
            }
            break;
        case S::Failed:
            if (state_ == S::Possible) {
                pending_ = S::Possible;
                state_ = S::Failed;
                didFail();
            }
            break;
        case S::Possible:
            // Going back to Possible is silent: no actions, and no other recogniser is told.
            state_ = S::Possible;
            pending_ = S::Possible;
            break;
    }
}

void UIGestureRecognizer::commit(UIGestureRecognizerState s) {
    auto keep = self<UIGestureRecognizer>();
    pending_ = UIGestureRecognizerState::Possible;
    // The order matters. The new state is set first so that recognisers depending on this one see
    // it as recognised, and rivals and views are dealt with before the targets run.
    state_ = s;
    lastLocation_ = centroid();
    failOthers();
    cancelViewTouches();
    sendActions();
}

void UIGestureRecognizer::resolvePending() {
    // Called whenever a requirement has failed or recognised. The outcome is to fail, to keep
    // waiting for another requirement, or to commit; the delegate is not asked again, as it agreed
    // before the state was parked.
    if (pending_ == UIGestureRecognizerState::Possible || state_ != UIGestureRecognizerState::Possible) return;
    auto keep = self<UIGestureRecognizer>();
    if (requirementRecognized()) {
        pending_ = UIGestureRecognizerState::Possible;
        state_ = UIGestureRecognizerState::Failed;
        didFail();
        return;
    }
    if (requirementsPending()) return;
    commit(pending_);
}

void UIGestureRecognizer::failOthers() {
    for (auto& o : peers(this)) {
        // Only undecided rivals are failed; those allowed to run alongside keep their state.
        if (o->state() != UIGestureRecognizerState::Possible || simultaneous(this, o.get())) continue;
        o->setState(UIGestureRecognizerState::Failed);
    }
    // Recognisers waiting for this one to fail never will.
    auto snapshot = involved();
    // Resolving one of them fails it and may set off further ones, so this loop walks a copy of
    // the list.
    for (auto& w : snapshot)
        if (auto g = w.lock(); g && g->hasPendingState() && g->requiresFailureOf(this)) g->resolvePending();
}

// Gives recognisers that waited for this failure another look; each commits only if none of its
// other requirements is pending.
void UIGestureRecognizer::didFail() {
    auto snapshot = involved();
    for (auto& w : snapshot)
        if (auto g = w.lock(); g && g.get() != this && g->hasPendingState() && g->requiresFailureOf(this))
            g->resolvePending();
}

void UIGestureRecognizer::cancelViewTouches() {
    if (!cancelsTouchesInView_) return;
    // The views' handlers run inside this loop, so it walks a copy of the touches.
    auto touches = touches_;
    for (auto& t : touches) {
        if (t->cancelledForView_) continue;
        // The mark makes deliverTouches() skip the view from now on. When a tap is recognised as
        // the finger lifts, its view gets touchesCancelled here and no touchesEnded; a view not
        // yet sent touchesBegan hears nothing at all.
        t->cancelledForView_ = true;
        if (t->viewGotBegan_ && t->view_) {
            auto v = t->view_;
            v->touchesCancelled(UITouchSet{t}, g_currentEvent);
        }
    }
}

void UIGestureRecognizer::sendActions() { uikit_detail::sendTargetActions(targets_, this, g_currentEvent); }

void UIGestureRecognizer::resetIfFinished() {
    using S = UIGestureRecognizerState;
    // A finished recogniser keeps its state until its last finger is gone, so the rest of a failed
    // gesture cannot be taken for a new one.
    if (!touches_.empty() || pending_ != S::Possible) return;
    if (state_ == S::Ended || state_ == S::Cancelled || state_ == S::Failed) {
        state_ = S::Possible;
        reset();
    }
}

void UIGestureRecognizer::detachedFromView(yv::Badge<UIView>) {
    // Targets hear of the cancellation first. The state then returns to Possible at once, without
    // waiting for the touches to lift.
    if (active(state_)) setState(UIGestureRecognizerState::Cancelled);
    pending_ = UIGestureRecognizerState::Possible;
    if (state_ != UIGestureRecognizerState::Possible) {
        state_ = UIGestureRecognizerState::Possible;
        reset();
    }
}

// ---- tap ----

UITapGestureRecognizer::~UITapGestureRecognizer() { yv::RunLoop::main().cancel(timer_); }

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (state() != UIGestureRecognizerState::Possible || hasPendingState()) return;
    // The next tap has come in time, so the timeout set by touchesEnded() no longer applies.
    yv::RunLoop::main().cancel(timer_);
    timer_ = 0;
    CGPoint c = centroid();
    // Later taps are measured from the first one: after a tap at (100, 100), one at (130, 140) is
    // 50 points away and fails.
    if (taps_ > 0 && dist(c, firstTapStart_) > 45) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // touches_ already includes the new touches, so equal sizes mean that no finger was down
    // before.
    if (touches_.size() == touches.size()) tapStart_ = c;  // first finger(s) of this tap
    if (taps_ == 0) firstTapStart_ = tapStart_;
    maxTouches_ = std::max(maxTouches_, touches_.size());
    if (static_cast<int>(touches_.size()) > numberOfTouchesRequired) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (state() != UIGestureRecognizerState::Possible || hasPendingState()) return;
    // A finger that wanders more than 10 points from where this tap started is not tapping.
    if (dist(centroid(), tapStart_) > 10) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (state() != UIGestureRecognizerState::Possible || hasPendingState()) return;
    // Lifted touches are still in touches_ here. In a two-finger tap the first lift sees 2 > 1 and
    // waits; the second sees 1 and 1 and goes on.
    if (touches_.size() > touches.size()) return;  // fingers of this tap still down
    // The peak count is compared because fingers may lift one by one, leaving fewer than took
    // part.
    if (static_cast<int>(maxTouches_) != numberOfTouchesRequired) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    ++taps_;
    maxTouches_ = 0;
    if (taps_ >= numberOfTapsRequired) {
        setState(UIGestureRecognizerState::Recognized);
        return;
    }
    // More taps are needed. If none starts within kTapInterval the gesture fails, which also lets
    // a recogniser waiting on it proceed.
    timer_ =
        yv::RunLoop::main().postDelayed(kTapInterval, yv::weakBind(this, [](UITapGestureRecognizer& g) {
                                            g.timer_ = 0;
                                            if (g.state() == UIGestureRecognizerState::Possible && g.touches_.empty()) {
                                                g.setState(UIGestureRecognizerState::Failed);
                                                // No touch delivery follows a timer, so the cleanup
                                                // has to be asked for here.
                                                uikit_internal::recognizerStateChanged(g);
                                            }
                                        }));
}

void UITapGestureRecognizer::reset() {
    yv::RunLoop::main().cancel(timer_);
    timer_ = 0;
    taps_ = 0;
    maxTouches_ = 0;
}

// ---- long press ----

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() { yv::RunLoop::main().cancel(timer_); }

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (state() != UIGestureRecognizerState::Possible) return;
    if (static_cast<int>(touches_.size()) > numberOfTouchesRequired) {
        yv::RunLoop::main().cancel(timer_);
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // Too few fingers so far: the clock starts only when the last required one lands.
    if (static_cast<int>(touches_.size()) != numberOfTouchesRequired) return;
    start_ = centroid();
    yv::RunLoop::main().cancel(timer_);
    // The press is recognised by time alone, as a still finger sends no moves. The callback checks
    // the state again and that a finger is still down.
    timer_ = yv::RunLoop::main().postDelayed(
        minimumPressDuration, yv::weakBind(this, [](UILongPressGestureRecognizer& g) {
            g.timer_ = 0;
            if (g.state() == UIGestureRecognizerState::Possible && !g.touches_.empty()) {
                g.setState(UIGestureRecognizerState::Began);
                uikit_internal::recognizerStateChanged(g);
            }
        }));
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (state() == UIGestureRecognizerState::Possible) {
        // Movement matters only before the press is recognised; afterwards any distance is
        // reported as Changed.
        if (dist(centroid(), start_) > allowableMovement) {
            yv::RunLoop::main().cancel(timer_);
            setState(UIGestureRecognizerState::Failed);
        }
    } else if (active(state())) {
        setState(UIGestureRecognizerState::Changed);
    }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    yv::RunLoop::main().cancel(timer_);
    timer_ = 0;
    // Lifting any of the fingers ends a recognised press; before that it means the press was too
    // short.
    if (active(state()))
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UILongPressGestureRecognizer::reset() {
    yv::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

// ---- pan ----

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    // Both points are converted before subtracting, so the view's position cancels out while its
    // scale counts. From (100, 100) to (130, 120) with an offset of (5, 0) gives (35, 20) in
    // window coordinates.
    CGPoint a = base_, b = current_;
    if (view) {
        a = view->convertPointFromView(a, nullptr);
        b = view->convertPointFromView(b, nullptr);
    }
    return {b.x - a.x + offset_.x, b.y - a.y + offset_.y};
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView*) {
    // Measuring restarts at the present point with the given value. A target that sets zero after
    // each action therefore reads just the movement since the last one.
    base_ = current_;
    offset_ = translation;
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const {
    if (!view) return velocity_;
    // A velocity is a direction, not a place: converting the origin too and subtracting it removes
    // the view's position.
    CGPoint o = view->convertPointFromView(CGPointZero, nullptr);
    CGPoint v = view->convertPointFromView(velocity_, nullptr);
    return {v.x - o.x, v.y - o.y};
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (state() == UIGestureRecognizerState::Possible && touches_.size() == touches.size()) {
        base_ = current_ = lastSample_ = centroid();
        offset_ = CGPointZero;
        velocity_ = CGPointZero;
        lastTime_ = yv::RunLoop::main().now();
    } else {
        // Another finger: the centroid jumps; keep the translation continuous.
        CGPoint c = centroid();
        // The base shifts by the same jump. With base 0 and current 30, a finger that moves the
        // centroid to 80 makes the base 50, and the translation stays 30.
        base_ = {base_.x + (c.x - current_.x), base_.y + (c.y - current_.y)};
        current_ = lastSample_ = c;
    }
    if (static_cast<int>(touches_.size()) > maximumNumberOfTouches && state() == UIGestureRecognizerState::Possible)
        setState(UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    CGPoint c = centroid();
    double now = yv::RunLoop::main().now();
    double dt = now - lastTime_;
    if (dt > 0) {
        // Moving 5 points in 0.01 seconds gives 500 points per second; only the latest interval
        // counts.
        velocity_ = {(c.x - lastSample_.x) / dt, (c.y - lastSample_.y) / dt};
        lastTime_ = now;
        lastSample_ = c;
    }  // same instant: the velocity stays what it was
    current_ = c;
    int n = static_cast<int>(touches_.size());
    if (state() == UIGestureRecognizerState::Possible) {
        // The base is not moved when the pan begins, so the first translation reported includes
        // the distance needed to start it.
        if (n >= minimumNumberOfTouches && n <= maximumNumberOfTouches && dist(current_, base_) >= kHysteresis)
            setState(UIGestureRecognizerState::Began);
    } else if (active(state())) {
        setState(UIGestureRecognizerState::Changed);
    }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // Lifted touches are still counted in touches_. The minimum keeps the unsigned subtraction
    // from wrapping below zero.
    int remaining = static_cast<int>(touches_.size() - std::min(touches_.size(), touches.size()));
    // The pan goes on while enough fingers stay down: with two down, one lifted and a minimum of
    // one, nothing ends.
    if (remaining >= minimumNumberOfTouches && remaining > 0) return;
    if (active(state()))
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::reset() {
    offset_ = CGPointZero;
    velocity_ = CGPointZero;
}

// ---- swipe ----

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (state() != UIGestureRecognizerState::Possible) return;
    if (static_cast<int>(touches_.size()) > numberOfTouchesRequired) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // Taken again as each further finger lands, so the distance is measured from the centroid of
    // all of them.
    start_ = centroid();
}

void UISwipeGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (state() != UIGestureRecognizerState::Possible) return;
    if (static_cast<int>(touches_.size()) != numberOfTouchesRequired) return;
    CGPoint c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    // The larger component picks the axis; a tie counts as horizontal.
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    double along = horizontal ? std::fabs(dx) : std::fabs(dy);
    double across = horizontal ? std::fabs(dy) : std::fabs(dx);
    if (along < kMinimumDistance) return;
    UISwipeGestureRecognizerDirection d;
    if (horizontal)
        d = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
    else
        d = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
    // The swipe is judged once, when it is long enough. It must go a permitted way and stray at
    // most half as far sideways: 80 along with 30 across passes, 80 with 50 fails.
    if ((direction & d) && across <= along / 2)
        setState(UIGestureRecognizerState::Recognized);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UISwipeGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Failed);
}

// ---- pinch ----

double UIPinchGestureRecognizer::distance() const {
    // Only the first two touches count; with fewer there is no distance, and 0 tells callers so.
    if (touches_.size() < 2) return 0;
    return dist(touches_[0]->location_, touches_[1]->location_);
}

void UIPinchGestureRecognizer::setScale(double s) {
    double d = distance();
    // Moves the reference distance so that later moves continue from the new scale. At 200 points,
    // setting 2 makes it 100, and spreading to 300 then gives 3.
    if (d > 0 && s > 0) initial_ = d / s;
    scale_ = s;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (touches_.size() == 2 && state() == UIGestureRecognizerState::Possible) {
        initial_ = distance();
        scale_ = 1;
        lastTime_ = yv::RunLoop::main().now();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    // Also keeps the division below from zero, when no pinch was started or both fingers landed on
    // one point.
    if (touches_.size() < 2 || initial_ <= 0) return;
    double d = distance();
    double s = d / initial_;
    double now = yv::RunLoop::main().now();
    if (now > lastTime_) velocity_ = (s - scale_) / (now - lastTime_);
    lastTime_ = now;
    if (state() == UIGestureRecognizerState::Possible) {
        // Fingers that started 100 points apart begin a pinch at 108, with scale 1.08. The scale
        // is stored before setState() because the targets read it during that call.
        if (std::fabs(d - initial_) >= 8) {
            scale_ = s;
            setState(UIGestureRecognizerState::Began);
        }
    } else if (active(state())) {
        scale_ = s;
        setState(UIGestureRecognizerState::Changed);
    }
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // A pinch survives the loss of a third finger, as two remain.
    if (touches_.size() - std::min(touches_.size(), touches.size()) >= 2) return;
    if (active(state()))
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIPinchGestureRecognizer::reset() {
    scale_ = 1;
    velocity_ = 0;
    // Zero makes touchesMoved() ignore moves until two fingers start a new pinch.
    initial_ = 0;
}

// ---- delivery ----

namespace uikit_internal {

void deliverTouches(UIWindow& window, UIEvent& event) {
    // A handler may deliver another event from within this one; the outer event is put back at the
    // end.
    UIEvent* previousEvent = g_currentEvent;
    g_currentEvent = &event;
    UITouchSet mine;
    for (auto& t : event.allTouches())
        if (t->window_.get() == &window) mine.push_back(t);

    // Recognisers first.
    std::vector<std::shared_ptr<UIGestureRecognizer>> grs;
    for (auto& t : mine)
        for (auto& g : t->recognizers_)
            if (std::find(grs.begin(), grs.end(), g) == grs.end()) grs.push_back(g);
    for (auto& g : grs) {
        noteInvolved(g);
        UITouchSet began, moved, ended, cancelled;
        for (auto& t : mine) {
            if (std::find(t->recognizers_.begin(), t->recognizers_.end(), g) == t->recognizers_.end()) continue;
            switch (t->phase_) {
                case UITouchPhase::Began:
                    // A refused touch is detached from the recogniser, so its later phases do not
                    // reach it and the two no longer compete over it.
                    if (auto d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(g.get(), t.get())) {
                        std::erase(t->recognizers_, g);
                        continue;
                    }
                    began.push_back(t);
                    break;
                case UITouchPhase::Moved:
                    moved.push_back(t);
                    break;
                case UITouchPhase::Ended:
                    ended.push_back(t);
                    break;
                case UITouchPhase::Cancelled:
                    cancelled.push_back(t);
                    break;
                case UITouchPhase::Stationary:
                    break;
            }
        }
        // Added before the handlers run, which compare touches_ with the new touches to spot the
        // first finger.
        for (auto& t : began) g->touches_.push_back(t);
        // A failed or cancelled recogniser gets no more calls, but its touch list is still kept
        // up, since an empty list is what allows its reset.
        bool live = g->isEnabled() && g->viewPointer() && g->state() != UIGestureRecognizerState::Failed &&
                    g->state() != UIGestureRecognizerState::Cancelled;
        if (live) {
            if (!began.empty()) g->touchesBegan(began, &event);
            if (!moved.empty()) g->touchesMoved(moved, &event);
            if (!ended.empty()) g->touchesEnded(ended, &event);
            if (!cancelled.empty()) g->touchesCancelled(cancelled, &event);
        }
        if (!ended.empty() || !cancelled.empty()) {
            // Lifted touches leave only after the handlers, which still count them; their last
            // centroid is kept for locations asked for later.
            g->lastLocation_ = g->locationInView(nullptr);
            std::erase_if(g->touches_, [&](const std::shared_ptr<UITouch>& t) {
                return t->phase_ == UITouchPhase::Ended || t->phase_ == UITouchPhase::Cancelled;
            });
        }
    }

    // Then the views, grouped by view in touch order.
    for (UITouchPhase phase :
         {UITouchPhase::Began, UITouchPhase::Moved, UITouchPhase::Ended, UITouchPhase::Cancelled}) {
        // Each view gets one call per phase with all its touches of that phase.
        std::vector<std::pair<std::shared_ptr<UIView>, UITouchSet>> groups;
        for (auto& t : mine) {
            // Touches a recogniser took over just above are skipped, which is why recognisers go
            // first.
            if (t->phase_ != phase || !t->view_ || t->cancelledForView_) continue;
            // A view that never got touchesBegan for a touch is not sent the rest of it.
            if (phase != UITouchPhase::Began && !t->viewGotBegan_) continue;
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == t->view_; });
            if (it == groups.end())
                groups.push_back({t->view_, UITouchSet{t}});
            else
                it->second.push_back(t);
        }
        for (auto& [view, touches] : groups) {
            switch (phase) {
                case UITouchPhase::Began:
                    // Marked before the call, so a recogniser that wins during it still sends this
                    // view touchesCancelled.
                    for (auto& t : touches) t->viewGotBegan_ = true;
                    view->touchesBegan(touches, &event);
                    break;
                case UITouchPhase::Moved:
                    view->touchesMoved(touches, &event);
                    break;
                case UITouchPhase::Ended:
                    view->touchesEnded(touches, &event);
                    break;
                default:
                    view->touchesCancelled(touches, &event);
                    break;
            }
        }
    }
    g_currentEvent = previousEvent;
    // Finished recognisers are reset only now, after the views have been served.
    cleanupInvolved();
}

// Sweeps the whole list, as one recogniser's change may have finished others too.
void recognizerStateChanged(UIGestureRecognizer&) { cleanupInvolved(); }

void resetTouchState() {
    involved().clear();
    yv::UITouchSimulation::reset();
    g_currentEvent = nullptr;
}

}  // namespace uikit_internal
