#pragma once
// Gesture recognisers: tap (taps and touches required), long press, pan, swipe and pinch.
// A recogniser attached to a view receives the touches that begin in that view or its
// subviews before the views do. When it recognises (and cancelsTouchesInView is true) the
// views get touchesCancelled for its touches, so a button under a recognised tap does not
// fire. Two recognisers do not recognise together unless a delegate allows it; one can wait
// for another to fail (requireGestureRecognizerToFail). A single-tap recogniser of a view
// around an enabled control does not take that control's taps (the control's action wins).
// Timed parts (long press, the wait for a second tap) run on the main run loop's clock.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITargetAction.h"

class UIView;
class UITouch;
class UIEvent;
class UIGestureRecognizer;

enum class UIGestureRecognizerState { Possible = 0, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Every operation is optional.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer* recognizer, UITouch* touch) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer* recognizer,
                                                                                     UIGestureRecognizer* other) {
        return false;
    }
};

class UIGestureRecognizer : public NSObject {
public:
    UIGestureRecognizer() = default;
    // initWithTarget:action:
    template <class T, class A>
    UIGestureRecognizer(const std::shared_ptr<T>& target, A action) {
        addTarget(target, action);
    }
    ~UIGestureRecognizer() override;

    template <class T, class A>
    void addTarget(const std::shared_ptr<T>& target, A action) {
        if (target) targets_.push_back(uikit_detail::makeTargetAction(target, action));
    }
    template <class T, class A>
    void removeTarget(const std::shared_ptr<T>& target, A action) {
        auto key = uikit_detail::memberKey(action);
        std::erase_if(targets_, [&](const UITargetAction& t) { return t.sameAction(target.get(), key); });
    }
    size_t targetCount() const { return targets_.size(); }

    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const;
    UIView* viewPointer() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool d) { delaysTouchesBegan_ = d; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool d) { delaysTouchesEnded_ = d; }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& d) { delegate_ = d; }
    // This recogniser recognises only after `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    // The centroid of its touches (the last one once they ended); null view = window.
    CGPoint locationInView(const UIView* view) const;
    size_t numberOfTouches() const { return touches_.size(); }
    CGPoint locationOfTouch(size_t index, const UIView* view) const;

    // For subclasses (the platform's subclass interface).
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    virtual void reset() {}
    void setState(UIGestureRecognizerState state);
    const UITouchSet& trackedTouches() const { return touches_; }

    // Delivery (the view layer's event code in UIGestureRecognizer.cpp and UIView).
    virtual bool isEngaged() const { return !touches_.empty(); }
    virtual bool isSingleTap() const { return false; }
    UITouchSet touches_;
    CGPoint lastLocation_{};  // window coordinates
    void resetIfFinished();
    bool hasPendingState() const { return pending_ != UIGestureRecognizerState::Possible; }
    bool requiresFailureOf(const UIGestureRecognizer* other) const;
    void resolvePending();
    // The view drops the recogniser.
    void detachedFromView(yv::Badge<UIView>);

protected:
    CGPoint centroid() const;  // window coordinates of the tracked touches

private:
    friend class UIView;
    bool shouldBegin();
    bool blockedByOthers();
    bool requirementsPending();
    bool requirementRecognized();
    void commit(UIGestureRecognizerState s);
    void failOthers();
    void cancelViewTouches();
    void didFail();
    void sendActions();

    UIView* view_ = nullptr;
    std::vector<UITargetAction> targets_;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> requirements_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    UIGestureRecognizerState pending_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
};

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UITapGestureRecognizer() override;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    // Seconds to wait for the next tap of a multiple tap.
    static constexpr double kTapInterval = 0.35;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;
    bool isEngaged() const override { return !touches_.empty() || taps_ > 0; }
    bool isSingleTap() const override { return numberOfTapsRequired == 1 && numberOfTouchesRequired == 1; }

private:
    int taps_ = 0;
    size_t maxTouches_ = 0;
    CGPoint tapStart_{}, firstTapStart_{};
    uint64_t timer_ = 0;
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UILongPressGestureRecognizer() override;
    double minimumPressDuration = 0.5;
    int numberOfTouchesRequired = 1;
    double allowableMovement = 10;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint start_{};
    uint64_t timer_ = 0;
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1 << 30;
    // Movement before the pan begins.
    static constexpr double kHysteresis = 10;

    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // Points per second in the view's coordinates.
    CGPoint velocityInView(const UIView* view) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint base_{}, current_{}, offset_{};
    CGPoint velocity_{};  // window coordinates
    CGPoint lastSample_{};
    double lastTime_ = 0;
    bool offsetInView_ = false;
};

using UISwipeGestureRecognizerDirection = uint32_t;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1 << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1 << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1 << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1 << 3;

class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    UISwipeGestureRecognizerDirection direction = UISwipeGestureRecognizerDirectionRight;
    int numberOfTouchesRequired = 1;
    // Distance along the direction that makes a swipe.
    static constexpr double kMinimumDistance = 50;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    CGPoint start_{};
};

class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    double scale() const { return scale_; }
    // Sets the scale the current finger distance stands for (handlers reset it to 1).
    void setScale(double s);
    double velocity() const { return velocity_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    double distance() const;
    double initial_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};
