/*
 * Scrolls by moving the origin of the view's bounds: drags, glides, animations and zooms go
 * through applyOffset into setBounds, which tells the delegate. Touches reach it from its own pan
 * and pinch recognisers, and a released drag passes from endDragging to startDeceleration and on
 * to timed steps. Glides and animations share one pending task, stepTask_, while flags such as
 * dragging_ and decelerating_ say who owns the offset. Delegate callbacks may start or stop motion
 * themselves, so the flags are tested again after them.
 */
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIWindow.h"

namespace {
// The delay between steps. The steps work from the clock and not from a count of frames, so a late
// one doesn't slow the motion.
constexpr double kFrame = 1.0 / 60;
// A flick faster than this (points per second) moves a paging scroll view to the next page.
constexpr double kPagingFlickVelocity = 250;
// Indicators stay this long after the view stops, and show this long when flashed.
constexpr double kIndicatorLinger = 0.5;

bool withinHalfPoint(double a, double b) { return std::fabs(a - b) < 0.5; }
}  // namespace

// The scroll view's pan: tells the scroll view when a touch comes down (to stop it moving)
// and when the touches are over without a drag.
class UIScrollViewPanGestureRecognizer : public UIPanGestureRecognizer {
public:
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override {
        if (touches_.size() == touches.size())
            if (auto* sv = dynamic_cast<UIScrollView*>(viewPointer())) {
                // Comes before the test below, because touchBegan is what records whether the view
                // was moving.
                sv->touchBegan({});
                // The touch that stops a moving scroll view is not for the content.
                if (sv->touchStoppedScrolling())
                    for (auto& t : touches) t->cancelledForView_ = true;
            }
        UIPanGestureRecognizer::touchesBegan(touches, event);
    }
    void reset() override {
        UIPanGestureRecognizer::reset();
        if (auto* sv = dynamic_cast<UIScrollView*>(viewPointer())) sv->touchEndedWithoutDrag({});
    }
};

class UIScrollViewPinchGestureRecognizer : public UIPinchGestureRecognizer {};

// Lets the scroll view's own pan and pinch recognise together.
class UIScrollViewGestureDelegate : public NSObject, public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer* a,
                                                                             UIGestureRecognizer* b) override {
        // Both recognisers must sit on the same scroll view and be its private pan or pinch. Two
        // nested scroll views' pans, or a plain recogniser added to this view, get false.
        return a->viewPointer() && a->viewPointer() == b->viewPointer() &&
               dynamic_cast<UIScrollView*>(a->viewPointer()) &&
               (dynamic_cast<UIScrollViewPanGestureRecognizer*>(a) ||
                dynamic_cast<UIScrollViewPinchGestureRecognizer*>(a)) &&
               (dynamic_cast<UIScrollViewPanGestureRecognizer*>(b) ||
                dynamic_cast<UIScrollViewPinchGestureRecognizer*>(b));
    }
};

namespace {
std::shared_ptr<UIScrollViewGestureDelegate> gestureDelegate() {
    // The delegate has no state, so one object serves all scroll views; it is never destroyed.
    static auto* d = new std::shared_ptr<UIScrollViewGestureDelegate>(std::make_shared<UIScrollViewGestureDelegate>());
    return *d;
}
}  // namespace

UIScrollView::UIScrollView() : UIScrollView(CGRectZero) {}

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) { setClipsToBounds(true); }

// A step may still be waiting on the run loop, and the view it would move is going away.
UIScrollView::~UIScrollView() { yv::RunLoop::main().cancel(stepTask_); }

// ---- geometry ----

void UIScrollView::setContentSize(CGSize size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // Smaller content can leave the offset past the new limit, so it is brought back unless the
    // view is in motion.
    adjustContentOffsetIfNecessary();
    setNeedsLayout();
}

void UIScrollView::setContentInset(const UIEdgeInsets& inset) {
    if (inset == contentInset_) return;
    contentInset_ = inset;
    adjustContentOffsetIfNecessary();
    setNeedsLayout();
}

// A top inset of 64 gives a minimum of -64: the content then rests 64 points below the view's top
// edge.
CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Content 1000 high with a bottom inset of 50 in a view 480 high can scroll to 570. Content of 300
// would give a negative limit, so the minimum is used instead and the view rests at its top. The
// maximum is therefore never below the minimum, which std::clamp in clampOffset requires.
CGPoint UIScrollView::maximumContentOffset() const {
    CGPoint lo = minimumContentOffset();
    CGSize s = bounds().size;
    return {std::max(lo.x, contentSize_.width + contentInset_.right - s.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - s.height)};
}

bool UIScrollView::canScrollVertically() const {
    if (!scrollEnabled) return false;
    return alwaysBounceVertical ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

bool UIScrollView::canScrollHorizontally() const {
    if (!scrollEnabled) return false;
    return alwaysBounceHorizontal ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

CGPoint UIScrollView::clampOffset(CGPoint p) const {
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void UIScrollView::adjustContentOffsetIfNecessary() {
    // While one of these is set the offset may rightly lie beyond the limits, as in a bounce;
    // clamping here would make the content jump.
    if (tracking_ || dragging_ || decelerating_ || animating_ || zooming_ || releasing_) return;
    CGPoint p = contentOffset();
    CGPoint c = clampOffset(p);
    if (c != p) applyOffset(c);
}

// A new origin is a scroll and is reported to the delegate; a new size moves the limits and may
// need the offset clamped. That clamp comes back here through applyOffset, but with the size
// unchanged, so it goes no deeper than one more scroll.
void UIScrollView::setBounds(const CGRect& b) {
    CGPoint old = bounds().origin;
    CGSize oldSize = bounds().size;
    UIView::setBounds(b);
    if (bounds().origin != old) {
        // Holds a reference to the view, since the delegate may drop the last other one during the
        // call.
        auto keep = self<UIScrollView>();
        contentOffsetDidChange();
        if (auto d = delegate()) d->scrollViewDidScroll(this);
    }
    if (bounds().size != oldSize) adjustContentOffsetIfNecessary();
}

void UIScrollView::boundsSizeDidChange(CGSize) { adjustContentOffsetIfNecessary(); }

void UIScrollView::applyOffset(CGPoint offset) {
    CGRect b = bounds();
    // An unchanged offset causes no scroll notice, so callers need not compare first.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
}

// Leaves a glide or an animation running, unlike the version with the animated argument.
void UIScrollView::setContentOffset(CGPoint offset) { applyOffset(offset); }

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    // Both motions are stopped first, or their next step would overwrite the offset set here. The
    // offset is used as given, without clamping to the limits.
    stopDeceleration();
    stopScrollAnimation();
    if (animated && offset != contentOffset())
        startScrollAnimation(offset);
    else
        applyOffset(offset);
}

// Moves by the least that shows the rectangle inside the insets, each axis on its own. In a view
// 480 high at offset 0 without insets, a rectangle at y 500 and 100 high gives min(500, 120) =
// 120, its bottom edge at the view's bottom. One 600 high gives min(500, 620) = 500: too tall to
// fit, it shows its top.
void UIScrollView::scrollRectToVisible(const CGRect& rect, bool animated) {
    CGRect r = CGRectStandardize(rect);
    CGRect b = bounds();
    CGPoint p = b.origin;
    double visTop = p.y + contentInset_.top, visBottom = p.y + b.size.height - contentInset_.bottom;
    double visLeft = p.x + contentInset_.left, visRight = p.x + b.size.width - contentInset_.right;
    CGPoint q = p;
    if (CGRectGetMinY(r) < visTop)
        q.y = CGRectGetMinY(r) - contentInset_.top;
    else if (CGRectGetMaxY(r) > visBottom)
        q.y = std::min(CGRectGetMinY(r) - contentInset_.top, CGRectGetMaxY(r) - b.size.height + contentInset_.bottom);
    if (CGRectGetMinX(r) < visLeft)
        q.x = CGRectGetMinX(r) - contentInset_.left;
    else if (CGRectGetMaxX(r) > visRight)
        q.x = std::min(CGRectGetMinX(r) - contentInset_.left, CGRectGetMaxX(r) - b.size.width + contentInset_.right);
    q = clampOffset(q);
    // Already visible, or as near as the limits permit: a motion under way is not interrupted.
    if (q == p) return;
    setContentOffset(q, animated);
}

// ---- scroll animation ----

void UIScrollView::startScrollAnimation(CGPoint target) {
    animationFrom_ = contentOffset();
    animationTo_ = target;
    animationStart_ = yv::RunLoop::main().now();
    animating_ = true;
    scheduleStep(&UIScrollView::scrollAnimationStep);
}

// Runs `step` one frame from now, replacing any step still pending.
void UIScrollView::scheduleStep(void (UIScrollView::*step)()) {
    // With one task for both kinds of motion, an animation step and a glide step can't be pending
    // together.
    yv::RunLoop::main().cancel(stepTask_);
    stepTask_ = yv::RunLoop::main().postDelayed(kFrame, yv::weakBind(this, step));
}

void UIScrollView::scrollAnimationStep() {
    // This task has now run. Clearing the id lets the test after applyOffset read a nonzero value
    // as a step that a callback has scheduled.
    stepTask_ = 0;
    if (!animating_) return;
    auto keep = self<UIScrollView>();
    double t = (yv::RunLoop::main().now() - animationStart_) / kScrollAnimationDuration;
    if (t >= 1) {
        animating_ = false;
        applyOffset(animationTo_);
        indicatorsUntil_ = yv::RunLoop::main().now() + kIndicatorLinger;
        // Copied and cleared before the delegate is told, so a scroll to the top that the delegate
        // starts from the callback keeps its own flag.
        bool toTop = scrollingToTop_;
        scrollingToTop_ = false;
        if (auto d = delegate()) {
            if (toTop)
                d->scrollViewDidScrollToTop(this);
            else
                d->scrollViewDidEndScrollingAnimation(this);
        }
        scrollingDidStop();
        return;
    }
    // Interpolates from the fixed start and not from the current offset, so rounding doesn't build
    // up: from 0 to 200, an eased value of 0.5 gives 100.
    double e = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut)->evaluate(t);
    applyOffset({animationFrom_.x + (animationTo_.x - animationFrom_.x) * e,
                 animationFrom_.y + (animationTo_.y - animationFrom_.y) * e});
    if (!animating_ || stepTask_) return;  // the delegate took over
    scheduleStep(&UIScrollView::scrollAnimationStep);
}

void UIScrollView::stopScrollAnimation() {
    if (!animating_) return;
    animating_ = false;
    // An interrupted scroll must not be reported later as having reached the top. The delegate
    // gets no end notice from here.
    scrollingToTop_ = false;
    yv::RunLoop::main().cancel(stepTask_);
    stepTask_ = 0;
}

// ---- dragging ----

double UIScrollView::dragAxis(double current, double delta, double lo, double hi) const {
    if (!bounces) return std::clamp(current + delta, lo, hi);
    // Beyond the limits the content moves at half the finger's speed: map the offset to the
    // finger's distance, move the finger, map back.
    auto toFinger = [&](double o) { return o < lo ? lo - (lo - o) * 2 : o > hi ? hi + (o - hi) * 2 : o; };
    auto fromFinger = [&](double f) { return f < lo ? lo - (lo - f) / 2 : f > hi ? hi + (f - hi) / 2 : f; };
    // With the lower limit at 0, an offset of 10 and a delta of -30 give a finger position of -20,
    // which maps back to -10: ten points at full speed to the edge, then twenty at half speed.
    // Mapping both ways makes the result the same whether the finger moves in one step or several.
    return fromFinger(toFinger(current) + delta);
}

void UIScrollView::beginDragging() {
    if (dragging_) return;
    auto keep = self<UIScrollView>();
    stopDeceleration();
    stopScrollAnimation();
    // The flags go up before the keyboard is dismissed and the delegate called, so a change of
    // size or insets made in either leaves the offset alone.
    tracking_ = true;
    dragging_ = true;
    if (keyboardDismissMode != UIScrollViewKeyboardDismissMode::None) endEditing(true);
    if (auto d = delegate()) d->scrollViewWillBeginDragging(this);
}

void UIScrollView::dragBy(CGPoint fingerDelta) {
    if (!dragging_) return;
    CGPoint p = contentOffset();
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // The offset moves against the finger: a finger going up by 12 arrives as -12 and raises the
    // offset by 12. An axis that can't scroll keeps its offset.
    if (canScrollHorizontally()) p.x = dragAxis(p.x, -fingerDelta.x, lo.x, hi.x);
    if (canScrollVertically()) p.y = dragAxis(p.y, -fingerDelta.y, lo.y, hi.y);
    applyOffset(p);
}

// Takes the velocity of the offset, not of the finger, in points per second. It works out where
// the motion would end, lets the delegate change that, then starts a glide or settles at once.
void UIScrollView::endDragging(CGPoint velocity) {
    if (!dragging_) return;
    auto keep = self<UIScrollView>();
    if (!canScrollHorizontally()) velocity.x = 0;
    if (!canScrollVertically()) velocity.y = 0;
    dragging_ = false;
    tracking_ = false;
    CGPoint p = contentOffset();
    CGPoint natural = p;
    if (pagingEnabled) {
        auto page = [](double pos, double v, double size) {
            // A view without size has no pages, and dividing by it must be avoided.
            if (size <= 0) return pos;
            double idx = pos / size;
            // With pages of 320 and an offset of 400 the index is 1.25. A slow release rounds to
            // page 1, at 320; a flick at 300 goes to page 2, at 640; one at -300 goes to
            // ceil(1.25) - 1 = 1, back at 320.
            double k = v > kPagingFlickVelocity    ? std::floor(idx) + 1
                       : v < -kPagingFlickVelocity ? std::ceil(idx) - 1
                                                   : std::round(idx);
            return k * size;
        };
        natural = {page(p.x, velocity.x, bounds().size.width), page(p.y, velocity.y, bounds().size.height)};
    } else {
        // A speed that shrinks by the rate each millisecond covers speed / -ln(rate) in all. At
        // 0.998 that is about 500 ms, so 1000 points per second, or 1 per millisecond, travels
        // about 500 points. The clamp keeps the rate below 1, where the logarithm would be zero
        // and the division would fail.
        double k = 1.0 / (-std::log(std::clamp(decelerationRate, 0.5, 0.99999)));  // ms
        natural = {p.x + velocity.x / 1000 * k, p.y + velocity.y / 1000 * k};
    }
    CGPoint target = clampOffset(natural);
    CGPoint reported = target;
    // While the release is being reported the offset is not pulled back within the limits.
    releasing_ = true;
    if (auto d = delegate())
        d->scrollViewWillEndDraggingWithVelocityTargetContentOffset(this, {velocity.x / 1000, velocity.y / 1000},
                                                                    &reported);
    // Without a change by the delegate, natural keeps its unclamped value. The glide clamps it
    // again at each step, so content that grows meanwhile lets the view travel further.
    if (reported != target) natural = reported;  // the delegate chose where to stop
    CGPoint resting = clampOffset(natural);
    // A release beyond the limits counts too: at -30 with a minimum of 0 the resting place is 30
    // points away, so the view glides back even at zero velocity.
    bool decelerate = !withinHalfPoint(resting.x, p.x) || !withinHalfPoint(resting.y, p.y);
    if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(this, decelerate);
    releasing_ = false;
    if (dragging_ || decelerating_ || animating_) return;  // the delegate moved on already
    if (decelerate) {
        startDeceleration(natural, true);
        return;
    }
    CGPoint now = contentOffset();
    CGPoint c = clampOffset(now);
    if (c != now) {
        // The delegate moved the limits: come back within them.
        startDeceleration(c, true);
        return;
    }
    indicatorsUntil_ = yv::RunLoop::main().now() + kIndicatorLinger;
    scrollingDidStop();
}

// Also used for pulling the view back within its limits. The target may lie outside them, since
// the steps clamp it.
void UIScrollView::startDeceleration(CGPoint target, bool tellDelegate) {
    auto keep = self<UIScrollView>();
    decelerationTarget_ = target;
    decelerating_ = true;
    lastStepTime_ = yv::RunLoop::main().now();
    if (tellDelegate)
        if (auto d = delegate()) d->scrollViewWillBeginDecelerating(this);
    // The delegate may have stopped the glide in the call above; scheduling now would leave a
    // needless step.
    if (!decelerating_) return;
    scheduleStep(&UIScrollView::decelerationStep);
}

void UIScrollView::decelerationStep() {
    stepTask_ = 0;
    if (!decelerating_) return;
    auto keep = self<UIScrollView>();
    double now = yv::RunLoop::main().now();
    // Uses the time that really passed, and never a negative one should the clock step back.
    double dtMs = std::max(0.0, now - lastStepTime_) * 1000;
    lastStepTime_ = now;
    CGPoint p = contentOffset();
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGPoint target = clampOffset(decelerationTarget_);
    auto axis = [&](double pos, double tgt, double l, double h) {
        bool outside = pos < l - 0.01 || pos > h + 0.01;
        // Beyond the limits, or between pages, the view settles at the bounce rate. The margin of
        // 0.01 above keeps a tiny rounding error from counting as outside.
        double rate = (outside || pagingEnabled) ? kBounceRate : std::clamp(decelerationRate, 0.5, 0.99999);
        // Covers a share of the remaining distance that depends on the elapsed time: at 0.998, 16
        // ms covers about 3.2 %, or 16 of 500 points. Two steps of 8 ms end where one of 16 does.
        double next = pos + (tgt - pos) * (1 - std::pow(rate, dtMs));
        // The curve alone would creep towards the target without reaching it. Landing exactly on
        // it within half a point lets the comparison with the resting place end the glide.
        return withinHalfPoint(next, tgt) ? tgt : next;
    };
    CGPoint next{axis(p.x, target.x, lo.x, hi.x), axis(p.y, target.y, lo.y, hi.y)};
    applyOffset(next);
    if (!decelerating_ || stepTask_) return;  // stopped or restarted by the delegate
    // The limits may have moved in the callback: test against where the view must rest now.
    CGPoint rest = clampOffset(decelerationTarget_);
    if (contentOffset() == rest) {
        decelerating_ = false;
        indicatorsUntil_ = now + kIndicatorLinger;
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(this);
        scrollingDidStop();
        return;
    }
    scheduleStep(&UIScrollView::decelerationStep);
}

// Leaves the offset where it is, possibly beyond the limits, and sends the delegate no end notice.
// A touch that stops a bounce is put right in touchEndedWithoutDrag.
void UIScrollView::stopDeceleration() {
    if (!decelerating_) return;
    decelerating_ = false;
    yv::RunLoop::main().cancel(stepTask_);
    stepTask_ = 0;
}

// ---- touches ----

void UIScrollView::touchBegan(yv::Badge<UIScrollViewPanGestureRecognizer>) {
    // Read before the two stops below, which clear both flags.
    touchStoppedScrolling_ = decelerating_ || animating_;
    stopDeceleration();
    stopScrollAnimation();
    tracking_ = true;
}

void UIScrollView::touchEndedWithoutDrag(yv::Badge<UIScrollViewPanGestureRecognizer>) {
    // A drag still under way settles the offset itself when it ends. Likewise, a glide, animation
    // or zoom found below is left to finish.
    if (dragging_) return;
    tracking_ = false;
    if (decelerating_ || animating_ || zooming_) return;
    CGPoint p = contentOffset();
    CGPoint c = clampOffset(p);
    if (c != p) startDeceleration(c, false);  // left beyond the limits by a stopped bounce
}

void UIScrollView::handlePan(UIPanGestureRecognizer* pan) {
    if (!pan) return;
    auto keep = self<UIScrollView>();
    switch (pan->state()) {
        case UIGestureRecognizerState::Began:
            // The pan reports its total movement, so the last value is kept and differences are
            // scrolled. The distance moved before the pan began is skipped, which avoids a jump:
            // 10 at the start and 14 at the next change scroll by 4.
            lastPanTranslation_ = pan->translationInView(nullptr);
            beginDragging();
            break;
        case UIGestureRecognizerState::Changed: {
            CGPoint t = pan->translationInView(nullptr);
            CGPoint delta{t.x - lastPanTranslation_.x, t.y - lastPanTranslation_.y};
            lastPanTranslation_ = t;
            dragBy(delta);
            break;
        }
        case UIGestureRecognizerState::Ended: {
            CGPoint v = pan->velocityInView(nullptr);
            // Turned round as in dragBy: a finger moving up at -600 sends the offset on at +600.
            endDragging({-v.x, -v.y});
            break;
        }
        case UIGestureRecognizerState::Cancelled:
            // No velocity means no flick, but the view still returns within its limits or settles
            // on the nearest page.
            endDragging({0, 0});
            break;
        default:
            break;
    }
}

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    if (pan_ && recognizer == pan_.get()) {
        if (!scrollEnabled) return false;
        pan_->setCancelsTouchesInView(canCancelContentTouches);
        CGPoint t = pan_->translationInView(nullptr);
        // The larger movement decides the direction, a tie counting as vertical. A view that
        // scrolls just vertically refuses a mostly sideways pan, leaving it to other recognisers.
        bool horizontal = std::fabs(t.x) > std::fabs(t.y);
        return horizontal ? canScrollHorizontally() : canScrollVertically();
    }
    if (pinch_ && recognizer == pinch_.get()) {
        // Without a range between the two scales there is nothing to zoom.
        if (maximumZoomScale <= minimumZoomScale) return false;
        auto d = delegate();
        return d && d->viewForZoomingInScrollView(this);
    }
    return UIView::gestureRecognizerShouldBegin(recognizer);
}

void UIScrollView::installRecognizers() {
    if (pan_) return;
    auto me = self<UIScrollView>();
    // The targets need an owning pointer to the view. Without one, pan_ stays null and a later
    // call tries again; once installed, further calls do nothing, so the window hooks and the
    // accessors can all call this.
    if (!me) return;
    pan_ = std::make_shared<UIScrollViewPanGestureRecognizer>();
    pan_->addTarget(me, &UIScrollView::handlePan);
    pan_->setDelegate(gestureDelegate());
    addGestureRecognizer(pan_);
    pinch_ = std::make_shared<UIScrollViewPinchGestureRecognizer>();
    pinch_->addTarget(me, &UIScrollView::handlePinch);
    pinch_->setDelegate(gestureDelegate());
    addGestureRecognizer(pinch_);
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() {
    installRecognizers();
    return pan_;
}

std::shared_ptr<UIPinchGestureRecognizer> UIScrollView::pinchGestureRecognizer() {
    installRecognizers();
    return pinch_;
}

void UIScrollView::willMoveToWindow(UIWindow*) { installRecognizers(); }
void UIScrollView::didMoveToWindow() { installRecognizers(); }

// ---- zooming ----

void UIScrollView::applyZoom(double scale, CGPoint anchorInZoomView, CGPoint anchorInBounds) {
    auto v = zoomingView_.lock();
    if (!v) return;
    auto keep = self<UIScrollView>();
    CGSize base = v->bounds().size;
    v->setTransform(CGAffineTransformMakeScale(scale, scale));
    // The transform scales about the centre, so the centre goes to half the scaled size to keep
    // the view's corner at the content's origin.
    v->setCenter({base.width * scale / 2, base.height * scale / 2});
    zoomScale_ = scale;
    // Set directly, because setContentSize could clamp the old offset and report a scroll before
    // the anchored offset is known.
    contentSize_ = {base.width * scale, base.height * scale};
    setNeedsLayout();
    // Point 100 at scale 2 lies at 200 in the content; to show it 160 from the edge the offset
    // must be 40. Near the content's edges the clamp below wins over the anchor.
    CGPoint o{anchorInZoomView.x * scale - anchorInBounds.x, anchorInZoomView.y * scale - anchorInBounds.y};
    applyOffset(clampOffset(o));
    if (auto d = delegate()) d->scrollViewDidZoom(this);
}

void UIScrollView::setZoomScale(double scale, bool animated) {
    auto d = delegate();
    auto v = d ? d->viewForZoomingInScrollView(this) : nullptr;
    if (!v) return;
    auto keep = self<UIScrollView>();
    zoomingView_ = v;
    // The upper bound is raised to the minimum if it lies below it, since std::clamp needs its
    // bounds in order.
    double s = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    CGSize size = bounds().size;
    CGPoint anchorInBounds{size.width / 2, size.height / 2};
    CGPoint p = contentOffset();
    double old = zoomScale_ > 0 ? zoomScale_ : 1;
    // The point now at the middle of the view, in unscaled coordinates: offset 40, half width 160
    // and scale 2 give 100. It stays in the middle after the zoom, limits permitting.
    CGPoint anchorInView{(p.x + anchorInBounds.x) / old, (p.y + anchorInBounds.y) / old};
    applyZoom(s, anchorInView, anchorInBounds);
    if (animated)
        if (auto dd = delegate()) dd->scrollViewDidEndZoomingWithViewAtScale(this, v.get(), zoomScale_);
}

void UIScrollView::zoomToRect(const CGRect& rect, bool animated) {
    auto d = delegate();
    auto v = d ? d->viewForZoomingInScrollView(this) : nullptr;
    if (!v) return;
    auto keep = self<UIScrollView>();
    zoomingView_ = v;
    CGRect r = CGRectStandardize(rect);
    CGSize size = bounds().size;
    double s = zoomScale_;
    // The smaller ratio makes the whole rectangle fit: 100 × 200 in a view of 320 × 480 gives
    // min(3.2, 2.4) = 2.4. An empty rectangle keeps the current scale and is just centred.
    if (r.size.width > 0 && r.size.height > 0) s = std::min(size.width / r.size.width, size.height / r.size.height);
    s = std::clamp(s, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    applyZoom(s, {CGRectGetMidX(r), CGRectGetMidY(r)}, {size.width / 2, size.height / 2});
    if (animated)
        if (auto dd = delegate()) dd->scrollViewDidEndZoomingWithViewAtScale(this, v.get(), zoomScale_);
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer* pinch) {
    if (!pinch) return;
    auto keep = self<UIScrollView>();
    switch (pinch->state()) {
        case UIGestureRecognizerState::Began: {
            auto d = delegate();
            auto v = d ? d->viewForZoomingInScrollView(this) : nullptr;
            if (!v || maximumZoomScale <= minimumZoomScale) return;
            stopDeceleration();
            stopScrollAnimation();
            zooming_ = true;
            zoomingView_ = v;
            pinchStartScale_ = zoomScale_;
            CGPoint loc = pinch->locationInView(this);
            double s = zoomScale_ > 0 ? zoomScale_ : 1;
            // The location includes the offset, so dividing by the scale gives the point of the
            // zoomed view under the fingers.
            pinchAnchorInView_ = {loc.x / s, loc.y / s};
            d->scrollViewWillBeginZoomingWithView(this, v.get());
            break;
        }
        case UIGestureRecognizerState::Changed: {
            if (!zooming_) return;
            // The pinch's scale counts from its start, so it multiplies the scale held then: 1.5
            // at the start and a pinch of 2 ask for 3.
            double s = std::clamp(pinchStartScale_ * pinch->scale(), minimumZoomScale, maximumZoomScale);
            CGPoint loc = pinch->locationInView(this);
            CGPoint p = contentOffset();
            // Subtracting the offset gives the fingers' place in the visible area, so the content
            // follows when they move as well as spread.
            applyZoom(s, pinchAnchorInView_, {loc.x - p.x, loc.y - p.y});
            break;
        }
        case UIGestureRecognizerState::Ended:
        case UIGestureRecognizerState::Cancelled: {
            if (!zooming_) return;
            // Cleared before the adjustment below, which does nothing while a zoom is on.
            zooming_ = false;
            auto v = zoomingView_.lock();
            if (auto d = delegate()) d->scrollViewDidEndZoomingWithViewAtScale(this, v.get(), zoomScale_);
            adjustContentOffsetIfNecessary();
            break;
        }
        default:
            break;
    }
}

// ---- status bar ----

namespace {
// A hidden or nearly transparent view is skipped with everything inside it.
void collectScrollsToTop(UIView& v, std::vector<UIScrollView*>& out) {
    if (v.isHidden() || v.alpha() <= 0.01) return;
    if (auto* sv = dynamic_cast<UIScrollView*>(&v); sv && sv->scrollsToTop) out.push_back(sv);
    for (auto& s : v.subviews()) collectScrollsToTop(*s, out);
}
}  // namespace

bool UIScrollView::simulateStatusBarTap() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return false;
    std::vector<UIScrollView*> found;
    collectScrollsToTop(*window, found);
    // With several candidates it is unclear which one is meant, so none scrolls.
    if (found.size() != 1) return false;
    // The list holds raw pointers; an owning one keeps the view alive through the delegate's
    // calls.
    auto sv = found.front()->self<UIScrollView>();
    if (!sv) return false;
    if (auto d = sv->delegate(); d && !d->scrollViewShouldScrollToTop(sv.get())) return false;
    CGPoint target{sv->contentOffset().x, sv->minimumContentOffset().y};
    sv->stopDeceleration();
    sv->stopScrollAnimation();
    // No animation will run to report the arrival, so the delegate is told here.
    if (target == sv->contentOffset()) {
        if (auto d = sv->delegate()) d->scrollViewDidScrollToTop(sv.get());
        return true;
    }
    sv->startScrollAnimation(target);
    // Set after stopScrollAnimation, which clears it. It makes the last step report reaching the
    // top instead of a plain end of animation.
    sv->scrollingToTop_ = true;
    return true;
}

// ---- drawing and dumps ----

void UIScrollView::flashScrollIndicators() { indicatorsUntil_ = yv::RunLoop::main().now() + kIndicatorLinger; }

bool UIScrollView::indicatorsVisible() const {
    return dragging_ || decelerating_ || animating_ || zooming_ || yv::RunLoop::main().now() < indicatorsUntil_;
}

void UIScrollView::drawAboveSubviews(const CGRect&) {
    if (!indicatorsVisible()) return;
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    // Lingering indicators go when their time is up, with nothing else happening.
    if (yv::RunLoop::main().now() < indicatorsUntil_) yv::ScreenUpdates::redrawAt(*ctx, b, indicatorsUntil_);
    UIColor c = indicatorStyle == UIScrollViewIndicatorStyle::White ? UIColor(1, 1, 1, 0.5) : UIColor(0, 0, 0, 0.35);
    const double thick = 2.5, margin = 2.5, minLength = 36;
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGPoint p = b.origin;
    if (showsVerticalScrollIndicator && hi.y > lo.y) {
        // Drawing is in bounds coordinates, which move with the content; adding the offset keeps
        // the indicator still on the screen.
        double top = p.y + contentInset_.top + scrollIndicatorInsets.top + margin;
        double track = b.size.height - contentInset_.top - contentInset_.bottom - scrollIndicatorInsets.top -
                       scrollIndicatorInsets.bottom - 2 * margin;
        double total = contentSize_.height + contentInset_.top + contentInset_.bottom;
        if (track > 0 && total > 0) {
            // The length is the visible share of the content: a view 480 high over 960 of content,
            // with a track of 475, gives 237.5. It is at least 36 unless the track itself is
            // shorter.
            double len = std::clamp(track * b.size.height / total, std::min(minLength, track), track);
            // Beyond the limits the position stays at 0 or 1, so the indicator rests at the end of
            // its track during a bounce.
            double pos = std::clamp((p.y - lo.y) / (hi.y - lo.y), 0.0, 1.0);
            double x = p.x + b.size.width - thick - margin - scrollIndicatorInsets.right;
            ctx->fillRect({{x, top + (track - len) * pos}, {thick, len}}, c, thick / 2);
        }
    }
    if (showsHorizontalScrollIndicator && hi.x > lo.x) {
        double left = p.x + contentInset_.left + scrollIndicatorInsets.left + margin;
        double track = b.size.width - contentInset_.left - contentInset_.right - scrollIndicatorInsets.left -
                       scrollIndicatorInsets.right - 2 * margin;
        double total = contentSize_.width + contentInset_.left + contentInset_.right;
        // Insets can use up the whole width; then there is no track to draw on.
        if (track > 0 && total > 0) {
            double len = std::clamp(track * b.size.width / total, std::min(minLength, track), track);
            double pos = std::clamp((p.x - lo.x) / (hi.x - lo.x), 0.0, 1.0);
            double y = p.y + b.size.height - thick - margin - scrollIndicatorInsets.bottom;
            ctx->fillRect({{left + (track - len) * pos, y}, {len, thick}}, c, thick / 2);
        }
    }
}

void UIScrollView::appendDumpAttributes(std::string& line) const {
    // Zero values are left out, so a view that was never scrolled or given content adds nothing to
    // its line.
    if (contentOffset() != CGPointZero) line += " contentOffset=" + NSStringFromCGPoint(contentOffset());
    if (contentSize_ != CGSizeZero) line += " contentSize=" + NSStringFromCGSize(contentSize_);
    if (contentInset_ != UIEdgeInsetsZero) line += " contentInset=" + NSStringFromUIEdgeInsets(contentInset_);
}
