/*
 * Moves views under gravity and bounces them off the walls of a reference view, one fixed time
 * step per timer tick. Adding a behaviour makes a body for each of its items and starts the timer
 * if it is not running. Each tick looks up the behaviours that hold a view, adds their pull to its
 * speed and the speed to its frame, then settles contact with the walls. Bodies carry the speed
 * from tick to tick. Once all of them rest, the timer stops and the delegate is told.
 */
#include "platform/uikit/UIDynamicAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIView.h"

namespace {
template <class B>
std::vector<B*> behaviorsOf(const std::vector<std::shared_ptr<UIDynamicBehavior>>& all, const UIView* view) {
    // The raw pointers are owned by the list passed in, so the result must not outlive a change to
    // it.
    std::vector<B*> found;
    for (const auto& b : all) {
        auto* typed = dynamic_cast<B*>(b.get());
        if (!typed) continue;
        const auto& items = typed->items();
        if (std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.get() == view; }))
            found.push_back(typed);
    }
    return found;
}
}  // namespace

UIDynamicAnimator::UIDynamicAnimator(const std::shared_ptr<UIView>& referenceView) : reference_(referenceView) {}

UIDynamicAnimator::~UIDynamicAnimator() {
    if (timer_) timer_->invalidate();
}

void UIDynamicAnimator::addBehavior(const std::shared_ptr<UIDynamicBehavior>& behavior) {
    if (!behavior) return;
    behaviors_.push_back(behavior);
    // Bodies are made here and nowhere else, so step() moves only items the behaviour already
    // holds when it is added.
    for (const auto& item : behavior->items())
        if (item) bodyFor(item).resting = false;
    resume();
}

void UIDynamicAnimator::removeAllBehaviors() {
    // Dropping the bodies also drops their speeds. The delegate gets no pause call on this path.
    behaviors_.clear();
    bodies_.clear();
    if (timer_) timer_->invalidate();
    timer_.reset();
    running_ = false;
}

UIDynamicAnimator::Body& UIDynamicAnimator::bodyFor(const std::shared_ptr<UIView>& view) {
    for (auto& b : bodies_)
        if (b.view == view) return b;
    // Growing the vector may move its elements, so a returned reference holds only until the next
    // body is added.
    bodies_.push_back(Body{view});
    return bodies_.back();
}

void UIDynamicAnimator::resume() {
    // A behaviour added in mid-run joins it: the elapsed time goes on and the delegate is not
    // called again.
    if (running_) return;
    running_ = true;
    elapsed_ = 0;
    if (auto d = delegate.lock()) d->dynamicAnimatorWillResume(this);
    // The step is bound weakly: an animator let go of stops moving its items.
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kStepInterval, true, yv::weakBind(this, &UIDynamicAnimator::step));
}

void UIDynamicAnimator::step() {
    auto reference = referenceView();
    if (!reference) {
        removeAllBehaviors();
        return;
    }
    const double dt = kStepInterval;
    elapsed_ += dt;
    const CGSize walls = reference->bounds().size;
    bool allResting = true;
    for (auto& body : bodies_) {
        UIView* view = body.view.get();
        CGPoint a{0, 0};
        for (auto* g : behaviorsOf<UIGravityBehavior>(behaviors_, view)) {
            a.x += g->magnitude * UIGravityBehavior::kPointsPerSecondSquared * std::cos(g->angle);
            a.y += g->magnitude * UIGravityBehavior::kPointsPerSecondSquared * std::sin(g->angle);
        }
        // cos(π/2) is not quite 0: a pull straight down must not drift sideways.
        if (std::abs(a.x) < 1e-6) a.x = 0;
        if (std::abs(a.y) < 1e-6) a.y = 0;
        double elasticity = 0;
        // Pulls add up, but elasticity does not: the item behaviour added last wins.
        for (auto* i : behaviorsOf<UIDynamicItemBehavior>(behaviors_, view)) elasticity = i->elasticity;
        auto collisions = behaviorsOf<UICollisionBehavior>(behaviors_, view);
        const bool bounded = std::any_of(collisions.begin(), collisions.end(),
                                         [](auto* c) { return c->translatesReferenceBoundsIntoBoundary; });

        // The speed is updated before the position. With magnitude 1 from rest, the first step
        // gives 1000/60 = 16.7 points per second and moves the view 16.7/60 = 0.28 points.
        body.velocity.x += a.x * dt;
        body.velocity.y += a.y * dt;
        CGRect f = view->frame();
        f.origin.x += body.velocity.x * dt;
        f.origin.y += body.velocity.y * dt;
        bool contact = false;
        if (bounded) {
            // One axis at a time: a wall reverses the speed across it, scaled by the elasticity; a
            // bounce too slow to leave the wall against the pull ends on it.
            auto bounce = [&](double& position, double& speed, double low, double high, double pull) {
                bool hit = false;
                if (position > high) {
                    position = high;
                    hit = speed > 0;
                } else if (position < low) {
                    position = low;
                    hit = speed < 0;
                }
                // An item beyond a wall but already heading back is only put on the wall; it makes
                // no contact and keeps its speed.
                if (!hit) return;
                contact = true;
                // With elasticity 0.5, a hit at 200 leaves at 100; a hit at 100 would leave at 50,
                // under kRestSpeed, so under a pull it stops.
                speed = -speed * elasticity;
                if (std::abs(speed) < kRestSpeed && pull != 0) speed = 0;
            };
            bounce(f.origin.x, body.velocity.x, 0, walls.width - f.size.width, a.x);
            bounce(f.origin.y, body.velocity.y, 0, walls.height - f.size.height, a.y);
        }
        view->setFrame(f);
        if (contact)
            for (auto* c : collisions)
                if (auto d = c->collisionDelegate.lock())
                    d->collisionBehaviorBeganContactForItemWithBoundaryIdentifier(c, view);
        // At rest: not moving, and any pull presses it against a wall it lies on.
        auto pressed = [&](double position, double low, double high, double pull) {
            if (pull == 0) return true;
            // Without walls nothing can hold the item against a pull, so it never rests and the
            // timer keeps running.
            if (!bounded) return false;
            return pull > 0 ? position >= high : position <= low;
        };
        body.resting = body.velocity.x == 0 && body.velocity.y == 0 &&
                       pressed(f.origin.x, 0, walls.width - f.size.width, a.x) &&
                       pressed(f.origin.y, 0, walls.height - f.size.height, a.y);
        if (!body.resting) allResting = false;
    }
    if (!allResting) return;
    // The timer and the flag are cleared before the delegate is told, so a behaviour added from
    // that callback starts a new run.
    if (timer_) timer_->invalidate();
    timer_.reset();
    running_ = false;
    if (auto d = delegate.lock()) d->dynamicAnimatorDidPause(this);
}
