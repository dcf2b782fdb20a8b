#pragma once
// Layer animations: basic (from/to/by) and keyframe animations of a layer property named by a
// key path, with duration, begin time, repeat count, autoreverse, cumulative values, fill mode
// and timing functions. Animations change what is drawn (the presentation), never the model
// values code reads. They run on the main run loop's clock: the delegate hears the start and
// the stop (finished = false when removed early), and a finished animation leaves the layer
// unless `removedOnCompletion` is false.
//
// Key paths: "opacity", "position", "position.x", "position.y", "bounds", "bounds.size",
// "bounds.origin", "transform", "transform.rotation" / "transform.rotation.z",
// "transform.scale", "transform.scale.x", "transform.scale.y", "transform.translation",
// "transform.translation.x", "transform.translation.y", "backgroundColor", "cornerRadius",
// "borderWidth", "borderColor", "shadowOpacity", "shadowRadius", "shadowOffset".
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

// A value of an animated property.
using CAValue = std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CGAffineTransform, UIColorRef>;

// Seconds on the main run loop's clock (the platform's media time).
double CACurrentMediaTime();

inline const std::string kCAMediaTimingFunctionLinear = "linear";
inline const std::string kCAMediaTimingFunctionEaseIn = "easeIn";
inline const std::string kCAMediaTimingFunctionEaseOut = "easeOut";
inline const std::string kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline const std::string kCAMediaTimingFunctionDefault = "default";

inline const std::string kCAFillModeRemoved = "removed";
inline const std::string kCAFillModeForwards = "forwards";
inline const std::string kCAFillModeBackwards = "backwards";
inline const std::string kCAFillModeBoth = "both";

inline const std::string kCAAnimationLinear = "linear";
inline const std::string kCAAnimationDiscrete = "discrete";
inline const std::string kCAAnimationPaced = "paced";

class CAMediaTimingFunction {
public:
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);
    static std::shared_ptr<CAMediaTimingFunction> functionWithControlPoints(double x1, double y1, double x2, double y2);
    // A damped spring (view spring animations): damping ratio and initial velocity.
    static std::shared_ptr<CAMediaTimingFunction> springFunction(double dampingRatio, double initialVelocity);
    // Progress 0..1 of time mapped to progress of the value (a spring may overshoot 1).
    double evaluate(double t) const;

    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    bool spring = false;
    double damping = 1, velocity = 0;
};

class CAAnimation;
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation* anim) {}
    virtual void animationDidStopFinished(CAAnimation* anim, bool finished) {}
};

struct CAViewAnimationTransaction;  // UIView animation blocks (internal)

class CAAnimation : public NSObject {
public:
    static std::shared_ptr<CAAnimation> animation();

    double duration = 0;   // 0: the platform's default of 0.25 seconds
    double beginTime = 0;  // 0: when added; otherwise a CACurrentMediaTime() value
    double timeOffset = 0;
    double speed = 1;
    float repeatCount = 0;  // HUGE_VALF: for ever
    double repeatDuration = 0;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    std::string fillMode = kCAFillModeRemoved;
    std::shared_ptr<CAMediaTimingFunction> timingFunction;
    std::weak_ptr<CAAnimationDelegate> delegate;

    void setDelegate(const std::shared_ptr<CAAnimationDelegate>& d) { delegate = d; }

    virtual std::shared_ptr<CAAnimation> copy() const;

    // Evaluation (used by the layer). Fills `values` with what the animation shows at `now`.
    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    // Active length in seconds (infinity when it repeats for ever).
    double activeDuration() const;
    // The start on the clock, fixed when added to a layer.
    double startTime = 0;
    bool allowsUserInteraction = true;  // view animations without the option block touches
    std::shared_ptr<CAViewAnimationTransaction> transaction;

protected:
    void copyInto(CAAnimation& other) const;
};

class CAPropertyAnimation : public CAAnimation {
public:
    std::string keyPath;
    bool additive = false;
    bool cumulative = false;
    // The value at `now` given the model value of the key path; monostate when nothing shows.
    virtual CAValue valueAt(double now, const CAValue& model) const = 0;

protected:
    void copyInto(CAPropertyAnimation& other) const;
    // Local progress: iteration index and progress within it (after timing), or false when
    // the animation shows nothing at this time.
    bool progressAt(double now, double& iteration, double& progress) const;
};

class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& path);
    CAValue fromValue, toValue, byValue;
    std::shared_ptr<CAAnimation> copy() const override;
    CAValue valueAt(double now, const CAValue& model) const override;
};

class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& path);
    std::vector<CAValue> values;
    std::vector<double> keyTimes;  // 0..1, one per value; empty: evenly spaced
    std::vector<std::shared_ptr<CAMediaTimingFunction>> timingFunctions;
    std::string calculationMode = kCAAnimationLinear;
    std::shared_ptr<CAAnimation> copy() const override;
    CAValue valueAt(double now, const CAValue& model) const override;
};

// Interpolation helpers (also used by the presentation of view animations).
CAValue CAValueInterpolate(const CAValue& from, const CAValue& to, double t);
CAValue CAValueAdd(const CAValue& a, const CAValue& b);
CAValue CAValueSubtract(const CAValue& a, const CAValue& b);
CAValue CAValueScale(const CAValue& a, double k);
