/*
 * Holds a layer's model values, its sublayer tree and its animations, which run on the main run
 * loop's clock. Setters change the model at once; for a view's layer, several of them first record
 * a view animation that starts from what is shown at that moment. Animations are copied when
 * added, timed by run loop tasks and reported when they end or are stopped. What is shown is
 * computed on demand: presentation() copies the model and applies the animations in list order
 * through the key path functions. A change to animations_ must be followed by animationsChanged(),
 * which keeps the shared list of animated layers right.
 */
#include "platform/uikit/CALayer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIView.h"

// ---- 3D transforms (affine part only) ----

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& t) {
    // Elements not set here keep the identity defaults, so z passes through unchanged.
    CATransform3D r;
    r.m11 = t.a;
    r.m12 = t.b;
    r.m21 = t.c;
    r.m22 = t.d;
    r.m41 = t.tx;
    r.m42 = t.ty;
    return r;
}
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t) {
    // Elements outside the affine part, such as m14, m33 or m43, are dropped without a check, so
    // depth and perspective do not survive a trip through a layer.
    return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}
bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }
CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz) {
    CATransform3D r;
    r.m41 = tx;
    r.m42 = ty;
    r.m43 = tz;
    return r;
}
CATransform3D CATransform3DMakeScale(double sx, double sy, double sz) {
    CATransform3D r;
    r.m11 = sx;
    r.m22 = sy;
    r.m33 = sz;
    return r;
}
CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction and would divide by zero below, so it gives the identity. Other
    // axes may have any length. Points are row vectors: a quarter turn about z gives m12 = 1 and
    // m21 = -1, taking (1, 0) to (0, 1).
    if (len == 0) return CATransform3DIdentity;
    x /= len;
    y /= len;
    z /= len;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    CATransform3D r;
    r.m11 = t * x * x + c;
    r.m12 = t * x * y + s * z;
    r.m13 = t * x * z - s * y;
    r.m21 = t * x * y - s * z;
    r.m22 = t * y * y + c;
    r.m23 = t * y * z + s * x;
    r.m31 = t * x * z + s * y;
    r.m32 = t * y * z - s * x;
    r.m33 = t * z * z + c;
    return r;
}
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    // The result is A × B on row vectors, so `a` takes effect before `b`. Scaling by 2 and then
    // moving by 10 gives m41 = 10; moving by 10 and then scaling by 2 gives m41 = 20.
    const double A[4][4] = {{a.m11, a.m12, a.m13, a.m14},
                            {a.m21, a.m22, a.m23, a.m24},
                            {a.m31, a.m32, a.m33, a.m34},
                            {a.m41, a.m42, a.m43, a.m44}};
    const double B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                            {b.m21, b.m22, b.m23, b.m24},
                            {b.m31, b.m32, b.m33, b.m34},
                            {b.m41, b.m42, b.m43, b.m44}};
    double R[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            R[i][j] = 0;
            for (int k = 0; k < 4; ++k) R[i][j] += A[i][k] * B[k][j];
        }
    return {R[0][0], R[0][1], R[0][2], R[0][3], R[1][0], R[1][1], R[1][2], R[1][3],
            R[2][0], R[2][1], R[2][2], R[2][3], R[3][0], R[3][1], R[3][2], R[3][3]};
}

// ---- layer ----

std::shared_ptr<CALayer> CALayer::layer() { return std::make_shared<CALayer>(); }

CALayer::CALayer() {
    borderColor_ = UIColor::blackColor();
    shadowColor_ = UIColor::blackColor();
}

namespace {
std::vector<CALayer*>& animatedLayerList() {
    // Allocated once and not deleted, so that a layer destroyed during static teardown can still
    // take itself off the list.
    static auto* layers = new std::vector<CALayer*>();
    return *layers;
}
}  // namespace

const std::vector<CALayer*>& CALayer::layersHoldingAnimations() { return animatedLayerList(); }

void CALayer::animationsChanged() {
    // Acts only when the layer goes from no animations to some or back. holdsAnimations_ remembers
    // which side it is on, so a layer is listed once however many animations it holds.
    const bool holds = !animations_.empty();
    if (holds == holdsAnimations_) return;
    holdsAnimations_ = holds;
    auto& list = animatedLayerList();
    if (holds)
        list.push_back(this);
    else
        std::erase(list, this);
}

bool CALayer::isAnimatingAt(double now) const {
    // An animation still waiting for its start time does not count, nor does a finished one that
    // is kept because removedOnCompletion is off.
    return std::any_of(animations_.begin(), animations_.end(),
                       [now](const Entry& e) { return !e.finished && e.anim->startTime <= now; });
}

CALayer::~CALayer() {
    // The list holds raw pointers, so the layer must leave it before it is gone.
    if (holdsAnimations_) std::erase(animatedLayerList(), this);
    // Sublayers can outlive this layer through other owners, and their back pointer is raw.
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
    for (auto& e : animations_) {
        yv::RunLoop::main().cancel(e.startTask);
        yv::RunLoop::main().cancel(e.endTask);
        // The transaction still has to hear that its animation stopped, or it would go on counting
        // on an end that cannot come. The animation's delegate is not told here.
        if (!e.finished && e.anim->transaction) e.anim->transaction->animationStopped(false, true);
    }
}

void CALayer::recordChange(const char* key, const CAValue& from, const CAValue& to) {
    // Standalone layers take no part in view animations, so their changes apply at once.
    if (!view_ || !uikit_internal::viewAnimationRecording()) return;
    uikit_internal::recordViewAnimation(*this, key, from, to);
}

void CALayer::setBounds(const CGRect& b) {
    if (b == bounds_) return;
    CGRect old = bounds_;
    // Recording is tested before the call as well as inside recordChange(), so that the
    // presentation is not computed for nothing. It must be read before the model changes, because
    // it is built on the model values.
    if (view_ && uikit_internal::viewAnimationRecording())
        recordChange("bounds", valueForKeyPath(presentation(yv::RunLoop::main().now()), "bounds"), b);
    bounds_ = b;
    // Called after the new bounds are stored, so the view can compare them with the old ones it is
    // given.
    if (view_) view_->layerBoundsChanged(old);
}

void CALayer::setPosition(CGPoint p) {
    if (p == position_) return;
    if (view_ && uikit_internal::viewAnimationRecording())
        recordChange("position", valueForKeyPath(presentation(yv::RunLoop::main().now()), "position"), p);
    position_ = p;
}

// The position stays, so the frame moves: with bounds 100 wide, going from 0.5 to 0 shifts an
// untransformed layer's frame right by 50.
void CALayer::setAnchorPoint(CGPoint p) { anchorPoint_ = p; }

CGRect CALayer::frame() const {
    // The anchor point is put at the origin, so the transform turns and scales about it, and is
    // then moved to position_. Bounds of 100 × 50 with the anchor in the middle and position (200,
    // 100) give a frame origin of (150, 75). The bounds origin plays no part.
    CGRect local{{-anchorPoint_.x * bounds_.size.width, -anchorPoint_.y * bounds_.size.height}, bounds_.size};
    CGRect r = CGRectApplyAffineTransform(local, transform_);
    return CGRectOffset(r, position_.x, position_.y);
}

void CALayer::setFrame(const CGRect& f) {
    if (CGAffineTransformIsIdentity(transform_)) {
        setPosition({f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height});
        // Only the size is replaced; the bounds origin, which may hold a scroll offset, is kept.
        CGRect b = bounds_;
        b.size = f.size;
        setBounds(b);
    } else {
        // Under a transform many sizes could give the same box, so the size asked for is ignored
        // and the layer moves by the difference of the origins: from a frame at x = 4 to one at x
        // = 10 adds 6 to position_.x.
        CGRect current = frame();
        setPosition({position_.x + (f.origin.x - current.origin.x), position_.y + (f.origin.y - current.origin.y)});
    }
}

void CALayer::setAffineTransform(const CGAffineTransform& t) {
    if (t == transform_) return;
    if (view_ && uikit_internal::viewAnimationRecording())
        recordChange("transform", valueForKeyPath(presentation(yv::RunLoop::main().now()), "transform"), t);
    transform_ = t;
}

void CALayer::setOpacity(double o) {
    if (o == opacity_) return;
    if (view_ && uikit_internal::viewAnimationRecording())
        recordChange("opacity", valueForKeyPath(presentation(yv::RunLoop::main().now()), "opacity"), o);
    opacity_ = o;
}

void CALayer::setBackgroundColor(UIColorRef c) {
    if (sameColor(c, backgroundColor_)) {
        // An equal colour is still stored, so the getter returns the object last set, but no
        // animation is recorded.
        backgroundColor_ = std::move(c);
        return;
    }
    if (view_ && uikit_internal::viewAnimationRecording())
        recordChange("backgroundColor", valueForKeyPath(presentation(yv::RunLoop::main().now()), "backgroundColor"), c);
    backgroundColor_ = std::move(c);
}

void CALayer::setNeedsLayout() {
    if (view_) view_->setNeedsLayout();
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayerAtIndex(layer, sublayers_.size()); }

void CALayer::insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, size_t index) {
    if (!layer || layer.get() == this || layer->view_) return;  // a view's layer moves with its view
    // Adding an ancestor below its own descendant would close a loop in the tree, so the call is
    // ignored.
    for (CALayer* p = this; p; p = p->superlayer_)
        if (p == layer.get()) return;
    // `layer` may refer to the very element of the old superlayer's list that the removal erases,
    // so a copy of the pointer is held and used from here on.
    auto keep = layer;
    if (layer->superlayer_) layer->removeFromSuperlayer();
    // Limited after the removal, since a move within the same superlayer shortens the list. Adding
    // the first of three sublayers again asks for index 3, finds two left and lands at 2, the end.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), keep);
    keep->superlayer_ = this;
}

void CALayer::removeFromSuperlayer() {
    CALayer* s = superlayer_;
    if (!s) return;
    // The superlayer's list may hold the last reference; without this one the erase could destroy
    // the layer while its method runs.
    auto keep = self<CALayer>();
    superlayer_ = nullptr;
    auto& v = s->sublayers_;
    v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& l) { return l.get() == this; }), v.end());
}

// ---- animations ----

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& anim, const std::string& key) {
    if (!anim) return;
    auto copy = anim->copy();
    double now = yv::RunLoop::main().now();
    // A begin time of zero or less means now. With now = 10, a begin time of 12 and an active
    // duration of 0.5, the start task waits 2 and the end task is due at 12.5.
    copy->startTime = copy->beginTime > 0 ? copy->beginTime : now;
    std::string k = key.empty() ? "animation-" + std::to_string(nextKey_++) : key;
    for (size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key == k) {
            // An animation under a key in use is replaced. The old entry is copied out before the
            // erase because stopEntry() needs it; the new one goes to the end of the list and so
            // is applied last.
            Entry old = animations_[i];
            animations_.erase(animations_.begin() + static_cast<long>(i));
            stopEntry(old, false, true);
            break;
        }
    }
    Entry e;
    e.key = k;
    e.anim = copy;
    // The start is told from the run loop even with no delay, so the delegate is not called inside
    // addAnimation(). The task is bound weakly and does not keep the layer alive.
    e.startTask =
        yv::RunLoop::main().postDelayed(std::max(0.0, copy->startTime - now), yv::weakBind(this, [copy](CALayer& l) {
                                            bool present = std::any_of(l.animations_.begin(), l.animations_.end(),
                                                                       [&](const Entry& x) { return x.anim == copy; });
                                            if (!present) return;
                                            if (auto d = copy->delegate.lock()) d->animationDidStart(copy.get());
                                        }));
    double end = copy->startTime + copy->activeDuration();
    // An endless animation gets no end task and stays until it is removed or replaced.
    if (std::isfinite(end)) {
        e.endTask =
            yv::RunLoop::main().postAt(end, yv::weakBind(this, [copy](CALayer& l) { l.animationReachedEnd(copy); }));
    }
    animations_.push_back(std::move(e));
    animationsChanged();
}

void CALayer::animationReachedEnd(const std::shared_ptr<CAAnimation>& anim) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.anim == anim; });
    if (it == animations_.end() || it->finished) return;
    // Marked before anyone is told, so that a removal made by a callback does not report the end a
    // second time.
    it->finished = true;
    // The delegate or the transaction may release the layer's last owner.
    auto keep = self<CALayer>();
    // The entry leaves the list before the delegate is told, so an animation the delegate adds
    // under the same key is not erased by this one's end. Without removal the finished entry stays
    // and presentation() goes on asking it for a value.
    if (anim->removedOnCompletion) {
        it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.anim == anim; });
        if (it != animations_.end()) animations_.erase(it);
        animationsChanged();
    }
    if (auto d = anim->delegate.lock()) d->animationDidStopFinished(anim.get(), true);
    if (anim->transaction) anim->transaction->animationStopped(true, false);
}

void CALayer::stopEntry(Entry& e, bool finished, bool async) {
    // Callers take the entry out of animations_ first. The tasks are cancelled even for a finished
    // entry, but only an unfinished one is reported.
    yv::RunLoop::main().cancel(e.startTask);
    yv::RunLoop::main().cancel(e.endTask);
    if (e.finished) return;
    e.finished = true;
    auto anim = e.anim;
    auto delegate = anim->delegate;
    if (!delegate.expired()) {
        // Posted rather than called, so the delegate does not run inside the caller's change. It
        // is held weakly and may be gone by then.
        yv::RunLoop::main().post([anim, delegate, finished] {
            if (auto d = delegate.lock()) d->animationDidStopFinished(anim.get(), finished);
        });
    }
    if (anim->transaction) anim->transaction->animationStopped(finished, async);
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    // Gives the layer's own copy, not the object passed to addAnimation().
    for (auto& e : animations_)
        if (e.key == key) return e.anim;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& e : animations_) keys.push_back(e.key);
    return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    for (size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key == key) {
            Entry e = animations_[i];
            animations_.erase(animations_.begin() + static_cast<long>(i));
            animationsChanged();
            stopEntry(e, false, true);
            return;
        }
    }
}

void CALayer::removeAllAnimations() {
    // The entries are moved out first, so a callback that adds an animation works on the emptied
    // list and not on the one being walked.
    auto entries = std::move(animations_);
    animations_.clear();
    animationsChanged();
    for (auto& e : entries) stopEntry(e, false, true);
}

void CALayer::removeAllAnimationsInTree() {
    removeAllAnimations();
    // A copy of the list, since callbacks may change the sublayers during the walk.
    auto subs = sublayers_;
    for (auto& s : subs) s->removeAllAnimationsInTree();
}

bool CALayer::blocksInteraction(double now) const {
    for (auto& e : animations_) {
        if (e.finished || e.anim->allowsUserInteraction || !e.anim->transaction) continue;
        // There is no test of the start time, so the wait before a delayed animation blocks too:
        // one added at 10 that starts at 12 and lasts 0.5 blocks until 12.5.
        if (now < e.anim->startTime + e.anim->activeDuration()) return true;
    }
    return false;
}

CALayerPresentation CALayer::modelPresentation() const {
    CALayerPresentation p;
    p.bounds = bounds_;
    p.position = position_;
    p.anchorPoint = anchorPoint_;
    p.transform = transform_;
    p.opacity = opacity_;
    p.backgroundColor = backgroundColor_;
    p.cornerRadius = cornerRadius_;
    p.borderWidth = borderWidth_;
    p.borderColor = borderColor_;
    p.shadowOpacity = shadowOpacity_;
    p.shadowRadius = shadowRadius_;
    p.shadowOffset = shadowOffset_;
    return p;
}

CALayerPresentation CALayer::presentation(double now) const {
    CALayerPresentation p = modelPresentation();
    for (auto& e : animations_) {
        auto prop = dynamic_cast<const CAPropertyAnimation*>(e.anim.get());
        if (!prop) continue;
        // Read from `p`, not from the layer, so each animation builds on the result of those
        // before it. Index 0 is the empty value: an unknown key path is skipped, and an animation
        // with no value at this time leaves the property alone.
        CAValue model = valueForKeyPath(p, prop->keyPath);
        if (model.index() == 0) continue;
        CAValue v = prop->valueAt(now, model);
        if (v.index() != 0) setValueForKeyPath(p, prop->keyPath, v);
    }
    return p;
}

std::shared_ptr<CALayer> CALayer::presentationLayer() const {
    auto p = presentation(yv::RunLoop::main().now());
    auto l = std::make_shared<CALayer>();
    // Fields are written directly, past the setters and their recording. Those that
    // CALayerPresentation lacks, such as hidden_ and contents_, come from the model. The copy has
    // no view, sublayers or animations.
    l->bounds_ = p.bounds;
    l->position_ = p.position;
    l->anchorPoint_ = p.anchorPoint;
    l->transform_ = p.transform;
    l->opacity_ = p.opacity;
    l->hidden_ = hidden_;
    l->masksToBounds_ = masksToBounds_;
    l->backgroundColor_ = p.backgroundColor;
    l->cornerRadius_ = p.cornerRadius;
    l->borderWidth_ = p.borderWidth;
    l->borderColor_ = p.borderColor;
    l->shadowColor_ = shadowColor_;
    l->shadowOpacity_ = p.shadowOpacity;
    l->shadowOffset_ = p.shadowOffset;
    l->shadowRadius_ = p.shadowRadius;
    l->contents_ = contents_;
    return l;
}

// ---- key paths ----

CAValue CALayer::valueForKeyPath(const CALayerPresentation& p, const std::string& path) {
    if (path == "opacity") return p.opacity;
    if (path == "position") return p.position;
    if (path == "position.x") return p.position.x;
    if (path == "position.y") return p.position.y;
    if (path == "anchorPoint") return p.anchorPoint;
    if (path == "bounds") return p.bounds;
    if (path == "bounds.size") return p.bounds.size;
    if (path == "bounds.origin") return p.bounds.origin;
    if (path == "bounds.size.width") return p.bounds.size.width;
    if (path == "bounds.size.height") return p.bounds.size.height;
    if (path == "transform") return p.transform;
    if (path.rfind("transform.", 0) == 0) {
        // Parts of the transform are not stored but worked out from the matrix. "scale" reads the
        // x factor alone, while writing it sets both: with factors 2 and 3 it reads 2, and writing
        // 1.5 makes both 1.5.
        auto d = uikit_internal::decomposeAffine(p.transform);
        std::string sub = path.substr(10);
        if (sub == "rotation" || sub == "rotation.z") return d.rotation;
        if (sub == "scale" || sub == "scale.x") return d.sx;
        if (sub == "scale.y") return d.sy;
        if (sub == "translation") return CGSize{d.tx, d.ty};
        if (sub == "translation.x") return d.tx;
        if (sub == "translation.y") return d.ty;
        return {};
    }
    if (path == "backgroundColor") return p.backgroundColor;
    if (path == "borderColor") return p.borderColor;
    if (path == "cornerRadius") return p.cornerRadius;
    if (path == "borderWidth") return p.borderWidth;
    if (path == "shadowOpacity") return p.shadowOpacity;
    if (path == "shadowRadius") return p.shadowRadius;
    if (path == "shadowOffset") return p.shadowOffset;
    return {};
}

void CALayer::setValueForKeyPath(CALayerPresentation& p, const std::string& path, const CAValue& v) {
    // A value whose type does not fit the key path matches no branch below and changes nothing.
    auto num = std::get_if<double>(&v);
    auto pt = std::get_if<CGPoint>(&v);
    auto sz = std::get_if<CGSize>(&v);
    if (path == "opacity" && num)
        p.opacity = *num;
    else if (path == "position" && pt)
        p.position = *pt;
    else if (path == "position.x" && num)
        p.position.x = *num;
    else if (path == "position.y" && num)
        p.position.y = *num;
    else if (path == "anchorPoint" && pt)
        p.anchorPoint = *pt;
    else if (path == "bounds" && std::holds_alternative<CGRect>(v))
        p.bounds = std::get<CGRect>(v);
    else if (path == "bounds.size" && sz)
        p.bounds.size = *sz;
    else if (path == "bounds.origin" && pt)
        p.bounds.origin = *pt;
    else if (path == "bounds.size.width" && num)
        p.bounds.size.width = *num;
    else if (path == "bounds.size.height" && num)
        p.bounds.size.height = *num;
    else if (path == "transform" && std::holds_alternative<CGAffineTransform>(v))
        p.transform = std::get<CGAffineTransform>(v);
    else if (path.rfind("transform.", 0) == 0) {
        // One part is replaced and the matrix rebuilt from all of them, so animating the rotation
        // keeps the scale and translation. An unknown part returns before the rebuild and leaves
        // the matrix exactly as it was.
        auto d = uikit_internal::decomposeAffine(p.transform);
        std::string sub = path.substr(10);
        if ((sub == "rotation" || sub == "rotation.z") && num)
            d.rotation = *num;
        else if (sub == "scale" && num)
            d.sx = d.sy = *num;
        else if (sub == "scale.x" && num)
            d.sx = *num;
        else if (sub == "scale.y" && num)
            d.sy = *num;
        else if (sub == "translation" && sz) {
            d.tx = sz->width;
            d.ty = sz->height;
        } else if (sub == "translation.x" && num)
            d.tx = *num;
        else if (sub == "translation.y" && num)
            d.ty = *num;
        else
            return;
        p.transform = uikit_internal::recomposeAffine(d);
    } else if (path == "backgroundColor" && std::holds_alternative<UIColorRef>(v))
        p.backgroundColor = std::get<UIColorRef>(v);
    else if (path == "borderColor" && std::holds_alternative<UIColorRef>(v))
        p.borderColor = std::get<UIColorRef>(v);
    else if (path == "cornerRadius" && num)
        p.cornerRadius = *num;
    else if (path == "borderWidth" && num)
        p.borderWidth = *num;
    else if (path == "shadowOpacity" && num)
        p.shadowOpacity = *num;
    else if (path == "shadowRadius" && num)
        p.shadowRadius = *num;
    else if (path == "shadowOffset" && sz)
        p.shadowOffset = *sz;
}

void CALayer::renderInContext(yv::Canvas* ctx) {
    if (!ctx) return;
    double now = yv::RunLoop::main().now();
    // A view's layer draws through its view, a standalone one by itself; both show the animations
    // as they stand at `now`.
    if (view_)
        uikit_internal::renderViewContents(*view_, *ctx, now);
    else
        uikit_internal::renderLayerContents(*this, *ctx, now);
}
