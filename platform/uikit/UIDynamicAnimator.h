#pragma once
// Physics for views: an animator over a reference view runs the behaviours added to it — gravity,
// collision with the reference view's bounds, and item properties (elasticity) — on the main run
// loop, one step every kStepInterval seconds, moving each item's centre. When every item has come
// to rest the animator pauses (its timer stops) and tells its delegate. Items keep their size;
// rotation, friction, resistance and item-to-item collisions are not simulated (nothing asks for
// them). Gravity's magnitude 1 is 1000 points per second squared, downward at angle π/2.
// Main thread only; the delegate is held weakly.
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

class NSTimer;
class UIDynamicAnimator;
class UIView;

class UIDynamicBehavior : public NSObject {
public:
    explicit UIDynamicBehavior(std::vector<std::shared_ptr<UIView>> items = {}) : items_(std::move(items)) {}
    const std::vector<std::shared_ptr<UIView>>& items() const { return items_; }
    void addItem(const std::shared_ptr<UIView>& item) { items_.push_back(item); }

private:
    std::vector<std::shared_ptr<UIView>> items_;
};

class UIGravityBehavior : public UIDynamicBehavior {
public:
    using UIDynamicBehavior::UIDynamicBehavior;
    static constexpr double kPointsPerSecondSquared = 1000;
    double magnitude = 1.0;
    double angle = 1.5707963267948966;  // π/2: down the screen
};

// Optional callbacks of a collision behaviour.
class UICollisionBehaviorDelegate {
public:
    virtual ~UICollisionBehaviorDelegate() = default;
    virtual void collisionBehaviorBeganContactForItemWithBoundaryIdentifier(UIDynamicBehavior* behavior, UIView* item) {
    }
};

class UICollisionBehavior : public UIDynamicBehavior {
public:
    using UIDynamicBehavior::UIDynamicBehavior;
    // The reference view's bounds become the walls the items bounce on.
    bool translatesReferenceBoundsIntoBoundary = false;
    std::weak_ptr<UICollisionBehaviorDelegate> collisionDelegate;
};

class UIDynamicItemBehavior : public UIDynamicBehavior {
public:
    using UIDynamicBehavior::UIDynamicBehavior;
    // The share of speed an item keeps when it bounces (0 to 1).
    double elasticity = 0;
};

class UIDynamicAnimatorDelegate {
public:
    virtual ~UIDynamicAnimatorDelegate() = default;
    virtual void dynamicAnimatorWillResume(UIDynamicAnimator* animator) {}
    virtual void dynamicAnimatorDidPause(UIDynamicAnimator* animator) {}
};

class UIDynamicAnimator : public NSObject {
public:
    static constexpr double kStepInterval = 1.0 / 60;
    // Below this speed (points per second) an item touching a wall it is pushed against rests.
    static constexpr double kRestSpeed = 60;

    // initWithReferenceView: — the reference view is held weakly, as the platform did.
    explicit UIDynamicAnimator(const std::shared_ptr<UIView>& referenceView);
    ~UIDynamicAnimator() override;

    std::shared_ptr<UIView> referenceView() const { return reference_.lock(); }
    std::weak_ptr<UIDynamicAnimatorDelegate> delegate;

    // Adding a behaviour (re)starts the simulation.
    void addBehavior(const std::shared_ptr<UIDynamicBehavior>& behavior);
    void removeAllBehaviors();
    const std::vector<std::shared_ptr<UIDynamicBehavior>>& behaviors() const { return behaviors_; }
    bool isRunning() const { return running_; }
    // Seconds the simulation has run since it last started.
    double elapsedTime() const { return elapsed_; }

private:
    struct Body {
        std::shared_ptr<UIView> view;
        CGPoint velocity{0, 0};
        bool resting = false;
    };
    void resume();
    void step();
    Body& bodyFor(const std::shared_ptr<UIView>& view);

    std::weak_ptr<UIView> reference_;
    std::vector<std::shared_ptr<UIDynamicBehavior>> behaviors_;
    std::vector<Body> bodies_;
    std::shared_ptr<NSTimer> timer_;
    bool running_ = false;
    double elapsed_ = 0;
};
