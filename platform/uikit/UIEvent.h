#pragma once
// Touches and touch events. Locations are kept in window coordinates and converted on request.
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/UIResponder.h"

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase { Began = 0, Moved, Stationary, Ended, Cancelled };

class UITouch : public NSObject {
public:
    // In the view's coordinates; a null view gives window coordinates.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    std::shared_ptr<UIView> view() const { return view_; }
    std::shared_ptr<UIWindow> window() const { return window_; }
    UITouchPhase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Set up by the touch source (the simulation or the window mode) and the dispatch.
    int identifier = 0;
    std::shared_ptr<UIView> view_;
    std::shared_ptr<UIWindow> window_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    UITouchPhase phase_ = UITouchPhase::Began;
    CGPoint location_, previousLocation_;  // window coordinates
    int tapCount_ = 1;
    double timestamp_ = 0;
    bool viewGotBegan_ = false;      // the view has been sent touchesBegan
    bool cancelledForView_ = false;  // a recogniser took the touch over; the view got touchesCancelled
};

enum class UIEventType { Touches = 0, Motion, RemoteControl };
enum class UIEventSubtype { None = 0, MotionShake = 1 };

class UIEvent : public NSObject {
public:
    UIEventType type() const { return type_; }
    UIEventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    const UITouchSet& allTouches() const { return touches_; }
    UITouchSet touchesForView(const UIView* view) const;
    UITouchSet touchesForWindow(const UIWindow* window) const;
    UITouchSet touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const;

    UITouchSet touches_;
    double timestamp_ = 0;
    UIEventType type_ = UIEventType::Touches;
    UIEventSubtype subtype_ = UIEventSubtype::None;
};
