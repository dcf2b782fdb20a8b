#include "platform/uikit/CAAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIKitInternal.h"

double CACurrentMediaTime() { return yv::RunLoop::main().now(); }

// ---- timing functions ----

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(double x1, double y1, double x2,
                                                                                        double y2) {
    auto f = std::make_shared<CAMediaTimingFunction>();
    f->x1 = x1;
    f->y1 = y1;
    f->x2 = x2;
    f->y2 = y2;
    return f;
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name) {
    if (name == kCAMediaTimingFunctionEaseIn) return functionWithControlPoints(0.42, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseOut) return functionWithControlPoints(0, 0, 0.58, 1);
    if (name == kCAMediaTimingFunctionEaseInEaseOut) return functionWithControlPoints(0.42, 0, 0.58, 1);
    if (name == kCAMediaTimingFunctionDefault) return functionWithControlPoints(0.25, 0.1, 0.25, 1);
    return functionWithControlPoints(0, 0, 1, 1);
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::springFunction(double dampingRatio,
                                                                             double initialVelocity) {
    auto f = std::make_shared<CAMediaTimingFunction>();
    f->spring = true;
    f->damping = std::clamp(dampingRatio, 0.01, 10.0);
    f->velocity = initialVelocity;
    return f;
}

double CAMediaTimingFunction::evaluate(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (spring) {
        if (t >= 1) return 1;
        // A damped oscillator that settles by the end of the duration.
        const double w = 12.0;
        double z = damping, v = -velocity;
        if (z < 1) {
            double wd = w * std::sqrt(1 - z * z);
            return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + ((z * w + v) / wd) * std::sin(wd * t));
        }
        return 1 - std::exp(-w * t) * (1 + (w + v) * t);
    }
    if ((x1 == 0 && y1 == 0 && x2 == 1 && y2 == 1) || t == 0 || t == 1) return t;
    // Cubic Bezier from (0,0) to (1,1): find s with x(s) = t, return y(s).
    auto bx = [&](double s) { return 3 * x1 * s * (1 - s) * (1 - s) + 3 * x2 * s * s * (1 - s) + s * s * s; };
    auto by = [&](double s) { return 3 * y1 * s * (1 - s) * (1 - s) + 3 * y2 * s * s * (1 - s) + s * s * s; };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        double x = bx(s);
        if (std::fabs(x - t) < 1e-7) break;
        if (x < t)
            lo = s;
        else
            hi = s;
    }
    return by(s);
}

// ---- values ----

namespace uikit_internal {
AffineParts decomposeAffine(const CGAffineTransform& t) {
    AffineParts d{};
    d.tx = t.tx;
    d.ty = t.ty;
    d.sx = std::sqrt(t.a * t.a + t.b * t.b);
    d.rotation = std::atan2(t.b, t.a);
    double det = t.a * t.d - t.b * t.c;
    d.sy = d.sx != 0 ? det / d.sx : std::sqrt(t.c * t.c + t.d * t.d);
    d.shear = d.sx != 0 ? (t.a * t.c + t.b * t.d) / (d.sx * d.sx) : 0;
    return d;
}
CGAffineTransform recomposeAffine(const AffineParts& d) {
    CGAffineTransform t = CGAffineTransformMakeRotation(d.rotation);
    CGAffineTransform s{d.sx, 0, d.shear * d.sx, d.sy, 0, 0};
    CGAffineTransform r = CGAffineTransformConcat(s, t);
    r.tx = d.tx;
    r.ty = d.ty;
    return r;
}
}  // namespace uikit_internal

namespace {
using Decomposed = uikit_internal::AffineParts;
Decomposed decompose(const CGAffineTransform& t) { return uikit_internal::decomposeAffine(t); }
CGAffineTransform recompose(const Decomposed& d) { return uikit_internal::recomposeAffine(d); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

CAValue CAValueInterpolate(const CAValue& from, const CAValue& to, double t) {
    if (from.index() != to.index()) return t < 0.5 ? from : to;
    if (auto a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), t);
    if (auto a = std::get_if<CGPoint>(&from)) {
        auto b = std::get<CGPoint>(to);
        return CGPoint{lerp(a->x, b.x, t), lerp(a->y, b.y, t)};
    }
    if (auto a = std::get_if<CGSize>(&from)) {
        auto b = std::get<CGSize>(to);
        return CGSize{lerp(a->width, b.width, t), lerp(a->height, b.height, t)};
    }
    if (auto a = std::get_if<CGRect>(&from)) {
        auto b = std::get<CGRect>(to);
        return CGRect{{lerp(a->origin.x, b.origin.x, t), lerp(a->origin.y, b.origin.y, t)},
                      {lerp(a->size.width, b.size.width, t), lerp(a->size.height, b.size.height, t)}};
    }
    if (auto a = std::get_if<CGAffineTransform>(&from)) {
        Decomposed x = decompose(*a), y = decompose(std::get<CGAffineTransform>(to));
        // Turn the short way round.
        double dr = y.rotation - x.rotation;
        if (dr > M_PI) y.rotation -= 2 * M_PI;
        if (dr < -M_PI) y.rotation += 2 * M_PI;
        Decomposed r{lerp(x.tx, y.tx, t),
                     lerp(x.ty, y.ty, t),
                     lerp(x.sx, y.sx, t),
                     lerp(x.sy, y.sy, t),
                     lerp(x.rotation, y.rotation, t),
                     lerp(x.shear, y.shear, t)};
        return recompose(r);
    }
    if (auto a = std::get_if<UIColorRef>(&from)) {
        auto b = std::get<UIColorRef>(to);
        UIColor ca = *a ? **a : UIColor(0, 0, 0, 0);
        UIColor cb = b ? *b : UIColor(0, 0, 0, 0);
        if (!*a) ca = UIColor(cb.red, cb.green, cb.blue, 0);
        if (!b) cb = UIColor(ca.red, ca.green, ca.blue, 0);
        return std::make_shared<UIColor>(lerp(ca.red, cb.red, t), lerp(ca.green, cb.green, t),
                                         lerp(ca.blue, cb.blue, t), lerp(ca.alpha, cb.alpha, t));
    }
    return to;
}

CAValue CAValueAdd(const CAValue& a, const CAValue& b) {
    if (a.index() != b.index()) return a;
    if (auto x = std::get_if<double>(&a)) return *x + std::get<double>(b);
    if (auto x = std::get_if<CGPoint>(&a)) {
        auto y = std::get<CGPoint>(b);
        return CGPoint{x->x + y.x, x->y + y.y};
    }
    if (auto x = std::get_if<CGSize>(&a)) {
        auto y = std::get<CGSize>(b);
        return CGSize{x->width + y.width, x->height + y.height};
    }
    if (auto x = std::get_if<CGRect>(&a)) {
        auto y = std::get<CGRect>(b);
        return CGRect{{x->origin.x + y.origin.x, x->origin.y + y.origin.y},
                      {x->size.width + y.size.width, x->size.height + y.size.height}};
    }
    if (auto x = std::get_if<CGAffineTransform>(&a)) return CGAffineTransformConcat(std::get<CGAffineTransform>(b), *x);
    return a;
}

CAValue CAValueScale(const CAValue& a, double k) {
    if (auto x = std::get_if<double>(&a)) return *x * k;
    if (auto x = std::get_if<CGPoint>(&a)) return CGPoint{x->x * k, x->y * k};
    if (auto x = std::get_if<CGSize>(&a)) return CGSize{x->width * k, x->height * k};
    if (auto x = std::get_if<CGRect>(&a))
        return CGRect{{x->origin.x * k, x->origin.y * k}, {x->size.width * k, x->size.height * k}};
    if (auto x = std::get_if<CGAffineTransform>(&a)) {
        Decomposed d = decompose(*x);
        d.tx *= k;
        d.ty *= k;
        d.rotation *= k;
        d.sx = std::pow(d.sx, k);
        d.sy = std::pow(d.sy, k);
        return recompose(d);
    }
    return a;
}

CAValue CAValueSubtract(const CAValue& a, const CAValue& b) {
    if (a.index() != b.index()) return a;
    if (auto x = std::get_if<CGAffineTransform>(&a))
        return CGAffineTransformConcat(CGAffineTransformInvert(std::get<CGAffineTransform>(b)), *x);
    return CAValueAdd(a, CAValueScale(b, -1));
}

// ---- animations ----

std::shared_ptr<CAAnimation> CAAnimation::animation() { return std::make_shared<CAAnimation>(); }

void CAAnimation::copyInto(CAAnimation& o) const {
    o.duration = duration;
    o.beginTime = beginTime;
    o.timeOffset = timeOffset;
    o.speed = speed;
    o.repeatCount = repeatCount;
    o.repeatDuration = repeatDuration;
    o.autoreverses = autoreverses;
    o.removedOnCompletion = removedOnCompletion;
    o.fillMode = fillMode;
    o.timingFunction = timingFunction;
    o.delegate = delegate;
    o.startTime = startTime;
    o.allowsUserInteraction = allowsUserInteraction;
    o.transaction = transaction;
}

std::shared_ptr<CAAnimation> CAAnimation::copy() const {
    auto c = std::make_shared<CAAnimation>();
    copyInto(*c);
    return c;
}

double CAAnimation::activeDuration() const {
    double d = effectiveDuration();
    double cycle = d * (autoreverses ? 2 : 1);
    double total;
    if (repeatDuration > 0)
        total = repeatDuration;
    else if (std::isinf(repeatCount))
        total = std::numeric_limits<double>::infinity();
    else
        total = cycle * (repeatCount > 0 ? repeatCount : 1);
    return speed > 0 ? total / speed : std::numeric_limits<double>::infinity();
}

void CAPropertyAnimation::copyInto(CAPropertyAnimation& o) const {
    CAAnimation::copyInto(o);
    o.keyPath = keyPath;
    o.additive = additive;
    o.cumulative = cumulative;
}

bool CAPropertyAnimation::progressAt(double now, double& iteration, double& progress) const {
    double d = effectiveDuration();
    double cycle = d * (autoreverses ? 2 : 1);
    double t = (now - startTime) * speed + timeOffset;
    double total = activeDuration() * speed;
    auto timed = [&](double p) { return timingFunction ? timingFunction->evaluate(p) : p; };
    bool fillsBackwards = fillMode == kCAFillModeBackwards || fillMode == kCAFillModeBoth;
    bool fillsForwards = fillMode == kCAFillModeForwards || fillMode == kCAFillModeBoth;
    if (t < 0) {
        if (!fillsBackwards) return false;
        iteration = 0;
        progress = timed(0);
        return true;
    }
    if (t >= total) {
        if (!fillsForwards && !(std::isinf(total))) return false;
        t = total;
        double k = std::ceil(t / cycle) - 1;
        if (k < 0) k = 0;
        double local = t - k * cycle;
        double p = local <= d ? local / d : 2 - local / d;
        iteration = k;
        progress = timed(std::clamp(p, 0.0, 1.0));
        return true;
    }
    double k = std::floor(t / cycle);
    double local = t - k * cycle;
    double p = local <= d ? local / d : 2 - local / d;
    iteration = k;
    progress = timed(std::clamp(p, 0.0, 1.0));
    return true;
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& path) {
    auto a = std::make_shared<CABasicAnimation>();
    a->keyPath = path;
    return a;
}

std::shared_ptr<CAAnimation> CABasicAnimation::copy() const {
    auto c = std::make_shared<CABasicAnimation>();
    copyInto(*c);
    c->fromValue = fromValue;
    c->toValue = toValue;
    c->byValue = byValue;
    return c;
}

CAValue CABasicAnimation::valueAt(double now, const CAValue& model) const {
    double k, p;
    if (!progressAt(now, k, p)) return {};
    bool hasFrom = fromValue.index() != 0, hasTo = toValue.index() != 0, hasBy = byValue.index() != 0;
    CAValue f, t;
    if (hasFrom && hasTo) {
        f = fromValue;
        t = toValue;
    } else if (hasFrom && hasBy) {
        f = fromValue;
        t = CAValueAdd(fromValue, byValue);
    } else if (hasBy && hasTo) {
        f = CAValueSubtract(toValue, byValue);
        t = toValue;
    } else if (hasFrom) {
        f = fromValue;
        t = model;
    } else if (hasTo) {
        f = model;
        t = toValue;
    } else if (hasBy) {
        f = model;
        t = CAValueAdd(model, byValue);
    } else {
        f = model;
        t = model;
    }
    CAValue v = CAValueInterpolate(f, t, p);
    if (cumulative && k > 0) v = CAValueAdd(v, CAValueScale(CAValueSubtract(t, f), k));
    if (additive) v = CAValueAdd(model, v);
    return v;
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const std::string& path) {
    auto a = std::make_shared<CAKeyframeAnimation>();
    a->keyPath = path;
    return a;
}

std::shared_ptr<CAAnimation> CAKeyframeAnimation::copy() const {
    auto c = std::make_shared<CAKeyframeAnimation>();
    copyInto(*c);
    c->values = values;
    c->keyTimes = keyTimes;
    c->timingFunctions = timingFunctions;
    c->calculationMode = calculationMode;
    return c;
}

CAValue CAKeyframeAnimation::valueAt(double now, const CAValue& model) const {
    if (values.empty()) return {};
    double k, p;
    if (!progressAt(now, k, p)) return {};
    size_t n = values.size();
    CAValue v;
    if (n == 1) {
        v = values[0];
    } else {
        std::vector<double> times = keyTimes;
        if (times.size() != n) {
            times.resize(n);
            for (size_t i = 0; i < n; ++i) times[i] = double(i) / double(n - 1);
        }
        if (p <= times.front()) {
            v = values.front();
        } else if (p >= times.back()) {
            v = values.back();
        } else {
            size_t i = 0;
            while (i + 1 < n && p > times[i + 1]) ++i;
            double span = times[i + 1] - times[i];
            double local = span > 0 ? (p - times[i]) / span : 1;
            if (i < timingFunctions.size() && timingFunctions[i]) local = timingFunctions[i]->evaluate(local);
            if (calculationMode == kCAAnimationDiscrete)
                v = values[i];
            else
                v = CAValueInterpolate(values[i], values[i + 1], local);
        }
    }
    if (cumulative && k > 0) v = CAValueAdd(v, CAValueScale(CAValueSubtract(values.back(), values.front()), k));
    if (additive) v = CAValueAdd(model, v);
    return v;
}
