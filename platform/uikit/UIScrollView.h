#pragma once
// Scroll views. The bounds origin is the content offset: setting it (by code, a drag, a
// deceleration or a scroll animation) moves the content and tells the delegate
// scrollViewDidScroll. Offsets at rest lie between -contentInset.top/left and
// contentSize + contentInset.bottom/right - the bounds size; a drag may pull beyond them when
// `bounces` is set (the content follows the finger at half speed there) and the view comes
// back to the nearest limit when released.
//
// Dragging. A pan recogniser of the scroll view turns touches into a drag (the same path for
// UITouchSimulation and the window mode); beginDragging / dragBy / endDragging drive the same
// machinery without touches. The delegate hears, in the platform's order:
//   scrollViewWillBeginDragging, scrollViewDidScroll on every change,
//   scrollViewWillEndDraggingWithVelocityTargetContentOffset (it may change the target),
//   scrollViewDidEndDraggingWillDecelerate, then, when the view still moves:
//   scrollViewWillBeginDecelerating, scrollViewDidScroll ..., scrollViewDidEndDecelerating.
// A release with a velocity decelerates at `decelerationRate` per millisecond on the run
// loop's clock (so it comes to rest velocity / -ln(rate) points further, clamped to the
// limits); a release beyond the limits springs back. The limits are read at every step, so
// an inset changed while the view moves changes where it comes to rest. With paging the view
// settles on a multiple of its bounds size (one page on in the direction of a quick flick).
// A touch on a moving scroll view stops it; that touch selects nothing.
//
// Zooming: with a view from viewForZoomingInScrollView and maximumZoomScale above
// minimumZoomScale, a pinch (or setZoomScale) scales that view (its frame origin at 0, 0),
// makes its scaled size the content size and reports scrollViewWillBeginZoomingWithView,
// scrollViewDidZoom and scrollViewDidEndZoomingWithViewAtScale.
//
// Animated offsets (setContentOffset(p, true), scrollRectToVisible) run 0.3 seconds on the
// clock with didScroll at every frame and end with scrollViewDidEndScrollingAnimation.
// Indicators show while the view moves (and after flashScrollIndicators) and are drawn above
// the content.
#include <memory>
#include <string>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UIView.h"

class UIScrollView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIScrollViewPanGestureRecognizer;
class UIScrollViewPinchGestureRecognizer;

inline constexpr double UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr double UIScrollViewDecelerationRateFast = 0.99;

enum class UIScrollViewIndicatorStyle { Default = 0, Black, White };
enum class UIScrollViewKeyboardDismissMode { None = 0, OnDrag, Interactive };

// Every operation is optional.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView* scrollView) {}
    virtual void scrollViewWillBeginDragging(UIScrollView* scrollView) {}
    // `velocity` in points per millisecond of the content offset (positive: the offset grows);
    // the target is where the view will come to rest and may be changed.
    virtual void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView* scrollView, CGPoint velocity,
                                                                          CGPoint* targetContentOffset) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView* scrollView) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView* scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) {}
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) { return nullptr; }
    virtual void scrollViewWillBeginZoomingWithView(UIScrollView* scrollView, UIView* view) {}
    virtual void scrollViewDidZoom(UIScrollView* scrollView) {}
    virtual void scrollViewDidEndZoomingWithViewAtScale(UIScrollView* scrollView, UIView* view, double scale) {}
    virtual bool scrollViewShouldScrollToTop(UIScrollView* scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(UIScrollView* scrollView) {}
};

class UIScrollView : public UIView {
public:
    // Seconds of an animated change of the offset.
    static constexpr double kScrollAnimationDuration = 0.3;
    // Rate of the spring back from beyond the limits and of paging, per millisecond.
    static constexpr double kBounceRate = 0.99;

    UIScrollView();
    explicit UIScrollView(const CGRect& frame);
    ~UIScrollView() override;

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

    CGSize contentSize() const { return contentSize_; }
    // A new size (or inset) brings an offset at rest back within the limits.
    virtual void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    // The property setter: moves the content and tells the delegate; a running deceleration
    // goes on from the new offset.
    virtual void setContentOffset(CGPoint offset);
    // Stops a deceleration or scroll animation, then moves at once or animated.
    void setContentOffset(CGPoint offset, bool animated);
    UIEdgeInsets contentInset() const { return contentInset_; }
    virtual void setContentInset(const UIEdgeInsets& inset);
    UIEdgeInsets scrollIndicatorInsets{};

    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool pagingEnabled = false;
    bool scrollEnabled = true;
    bool directionalLockEnabled = false;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool scrollsToTop = true;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;
    bool bouncesZoom = true;
    double decelerationRate = UIScrollViewDecelerationRateNormal;
    UIScrollViewIndicatorStyle indicatorStyle = UIScrollViewIndicatorStyle::Default;
    UIScrollViewKeyboardDismissMode keyboardDismissMode = UIScrollViewKeyboardDismissMode::None;

    // The limits of the offset at rest.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    // Whether a drag moves the content along an axis (content larger than the view, or the
    // always-bounce flag).
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isScrollAnimating() const { return animating_; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return false; }

    // Scrolls the least distance that shows the rectangle (content coordinates) inside the
    // bounds less the content inset, staying within the limits.
    void scrollRectToVisible(const CGRect& rect, bool animated);
    void flashScrollIndicators();

    // Zooming.
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double zoomScale() const { return zoomScale_; }
    // Keeps the middle of the visible area in place; ignored without a view to zoom.
    void setZoomScale(double scale, bool animated = false);
    void zoomToRect(const CGRect& rect, bool animated);

    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();
    std::shared_ptr<UIPinchGestureRecognizer> pinchGestureRecognizer();

    // The drag simulation (what a finger does, without touches). `fingerDelta` is the finger's
    // movement (a finger moving up by 100 points is {0, -100}: the offset grows by 100);
    // `velocity` at the release is of the content offset, in points per second.
    void beginDragging();
    void dragBy(CGPoint fingerDelta);
    void endDragging(CGPoint velocity);

    // A tap on the status bar: the one scroll view of the key window that has scrollsToTop
    // (none when there are several) scrolls to its top, animated, if its delegate agrees.
    // Returns whether one scrolled.
    static bool simulateStatusBarTap();

    // The scroll view's own pan recogniser reports a touch coming down and touches ending
    // without a drag.
    void touchBegan(yv::Badge<UIScrollViewPanGestureRecognizer>);
    void touchEndedWithoutDrag(yv::Badge<UIScrollViewPanGestureRecognizer>);
    // Whether the touch in progress (or the last one) stopped the view moving.
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }

    void setBounds(const CGRect& bounds) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
    void didMoveToWindow() override;
    void willMoveToWindow(UIWindow* newWindow) override;
    void drawAboveSubviews(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

protected:
    void boundsSizeDidChange(CGSize oldSize) override;
    // The offset changed (before the delegate hears it); subclasses lay out their content.
    virtual void contentOffsetDidChange() {}
    // The view stopped moving (end of a drag without deceleration, of a deceleration or of a
    // scroll animation).
    virtual void scrollingDidStop() {}

private:
    void handlePan(UIPanGestureRecognizer* pan);
    void handlePinch(UIPinchGestureRecognizer* pinch);
    void installRecognizers();
    void applyOffset(CGPoint offset);
    CGPoint clampOffset(CGPoint offset) const;
    void adjustContentOffsetIfNecessary();
    double dragAxis(double current, double delta, double lo, double hi) const;
    void startDeceleration(CGPoint target, bool tellDelegate);
    void decelerationStep();
    void stopDeceleration();
    void startScrollAnimation(CGPoint target);
    void scrollAnimationStep();
    void scheduleStep(void (UIScrollView::*step)());
    void stopScrollAnimation();
    void applyZoom(double scale, CGPoint anchorInZoomView, CGPoint anchorInBounds);
    bool indicatorsVisible() const;

    std::weak_ptr<UIScrollViewDelegate> delegate_;
    CGSize contentSize_{};
    UIEdgeInsets contentInset_{};
    bool tracking_ = false, dragging_ = false, decelerating_ = false, animating_ = false, zooming_ = false;
    bool touchStoppedScrolling_ = false;
    bool releasing_ = false;
    bool scrollingToTop_ = false;
    CGPoint decelerationTarget_{};
    double lastStepTime_ = 0;
    uint64_t stepTask_ = 0;
    CGPoint animationFrom_{}, animationTo_{};
    double animationStart_ = 0;
    CGPoint lastPanTranslation_{};
    double zoomScale_ = 1;
    double pinchStartScale_ = 1;
    CGPoint pinchAnchorInView_{};
    std::weak_ptr<UIView> zoomingView_;
    double indicatorsUntil_ = 0;
    std::shared_ptr<UIScrollViewPanGestureRecognizer> pan_;
    std::shared_ptr<UIScrollViewPinchGestureRecognizer> pinch_;
};
