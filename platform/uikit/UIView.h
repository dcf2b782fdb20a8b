#pragma once
// Views: a tree of rectangles in points. `frame` is in the superview's coordinates, `bounds` in
// the view's own (a bounds origin shifts the content, as scroll views do), `center` and
// `transform` place the bounds in the superview. The geometry and look live in the view's
// layer. Hit testing takes points in the receiver's bounds, skips hidden, non-interactive and
// nearly transparent (alpha <= 0.01) views and visits children from the front.
//
// Ownership: a view holds its subviews, layer and gesture recognisers; its superview is a
// non-owning back reference cleared when the superview goes. Callback parameters are plain
// pointers (non-owning); keep one with `self<T>()`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/foundation/FunctionRef.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIAccessibilityTraits.h"
#include "platform/uikit/UIResponder.h"

class CALayer;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;
class UIEvent;
struct UIAccessibilityValues;
class NSLayoutConstraint;
namespace yv {
class Canvas;
}

using UIViewAutoresizing = uint32_t;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

enum class UIViewContentMode {
    ScaleToFill = 0,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

using UIViewAnimationOptions = uint64_t;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionLayoutSubviews = 1 << 0;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionRepeat = 1 << 3;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAutoreverse = 1 << 4;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionOverrideInheritedDuration = 1 << 5;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionOverrideInheritedCurve = 1 << 6;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowAnimatedContent = 1 << 7;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionShowHideTransitionViews = 1 << 8;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionNone = 0 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromRight = 2 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCurlUp = 3 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCurlDown = 4 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCrossDissolve = 5 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromTop = 6 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromBottom = 7 << 20;

enum class UIViewAnimationCurve { EaseInOut = 0, EaseIn, EaseOut, Linear };

inline constexpr double UIViewNoIntrinsicMetric = -1;

class UIView : public UIResponder {
public:
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    UIView();
    explicit UIView(const CGRect& frame);
    ~UIView() override;

    // Geometry.
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const;
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const;
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const;
    virtual void setTransform(const CGAffineTransform& t);
    std::shared_ptr<CALayer> layer() const { return layer_; }

    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    std::shared_ptr<UIView> viewWithTag(int64_t tag);

    // The tree.
    std::shared_ptr<UIView> superview() const;
    UIView* superviewPointer() const { return superview_; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // Calls `step` for each subview, back to front, without copying the list: for the tree walks
    // (layout, drawing) that run the views' own code, which may change the tree. Each view is held
    // while its step runs. Should the list change meanwhile, the walk goes on over a copy of the
    // list as it is then, after the view it visited last, skipping views that left this one.
    void forEachSubview(yv::FunctionRef<void(UIView&)> step);
    // The window at the root of the tree, or null.
    std::shared_ptr<UIWindow> window() const;
    UIWindow* windowPointer() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, int64_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void bringSubviewToFront(const UIView* view);
    void sendSubviewToBack(const UIView* view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(int64_t index1, int64_t index2);
    // Overridable, as on the phone: a view that lets go of something when it is removed does so
    // here even when it had no superview.
    virtual void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;

    // Move callbacks, in the platform's order: willMoveToSuperview, willMoveToWindow (the whole
    // subtree, parents first), didMoveToWindow (the subtree), didMoveToSuperview, then the
    // superview's didAddSubview. Removal starts with the old superview's willRemoveSubview.
    virtual void willMoveToSuperview(UIView* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView* subview) {}
    virtual void willRemoveSubview(UIView* subview) {}

    // Look.
    UIColorRef backgroundColor() const;
    virtual void setBackgroundColor(UIColorRef color);
    bool isHidden() const;
    virtual void setHidden(bool hidden);
    double alpha() const;
    virtual void setAlpha(double alpha);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    UIViewContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(UIViewContentMode mode);
    // The tint: this view's own, else the superview's, else the system blue.
    UIColorRef tintColor() const;
    // The same tint as a value: drawing that reads it every frame allocates nothing.
    UIColor tintColorValue() const;
    virtual void setTintColor(UIColorRef color);

    // Touch handling.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    // Points in this view's bounds coordinates.
    virtual bool pointInside(CGPoint point, UIEvent* event);
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event);

    // Coordinate conversion; a null view stands for the window (the root of the tree).
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(const CGRect& rect, const UIView* view) const;
    CGRect convertRectFromView(const CGRect& rect, const UIView* view) const;

    // Gesture recognisers (held by the view).
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Asked before a recogniser attached to this view begins.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) { return true; }

    // Layout. Autoresizing applies when this view's bounds size changes.
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    virtual void layoutSubviews() {}
    // Marks the view; the layout runs on the next run loop pass, before drawing, dumping and
    // touch delivery, or at once with layoutIfNeeded.
    void setNeedsLayout();
    // Lays out this view and its subtree where marked.
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual CGSize sizeThatFits(CGSize size);
    void sizeToFit();
    virtual CGSize intrinsicContentSize();
    // Layout constraints installed on this view (NSLayoutConstraint.h tells how they are solved).
    void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const { return constraints_; }
    // True (the default): constraints never move this view, its frame is kept.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);

    // Drawing. drawRect draws the view's own content with UIGraphicsGetCurrentContext().
    virtual void drawRect(const CGRect& rect) {}
    // True when drawRect paints every pixel of the bounds opaquely, whatever lies under the
    // view (drawing then leaves out what the view covers). False unless a view knows it does.
    virtual bool drawsEveryPixelOpaquely() const { return false; }
    // The part of the bounds drawRect paints opaquely by itself, whatever lies under the view
    // (drawing then leaves out what lies wholly under that part): the bounds where
    // drawsEveryPixelOpaquely, else null unless a view knows a part (a picture opaque in a band of
    // its rows, a blurred list between two clear bars).
    virtual CGRect opaquelyDrawnRect() const { return drawsEveryPixelOpaquely() ? bounds() : CGRectNull; }
    // Drawing over the subviews, in the same coordinates and clip as drawRect (scroll
    // indicators, cell separators).
    virtual void drawAboveSubviews(const CGRect& rect) {}
    void setNeedsDisplay() {}
    void setNeedsDisplayInRect(const CGRect&) {}
    // Draws this view and its subtree as shown at the run loop's time, scaled into `rect` of the
    // current context (UIGraphics.h); false without a context. With afterScreenUpdates pending
    // layout runs first.
    bool drawViewHierarchyInRect(const CGRect& rect, bool afterScreenUpdates);
    // Ends editing of a first responder in this subtree.
    bool endEditing(bool force);
    // True while a touch that begins on this view does not drag or pinch the scroll views it lies
    // in (itself included): a text input being edited selects with it. Other gesture recognisers
    // around it still see the touch.
    virtual bool keepsTouchesFromScrollViews() const { return false; }

    // Text dump of the subtree: one line per view, indented two blanks per level:
    // type, tag (when not 0), frame, "hidden", "alpha=" (when not 1) and the view's texts.
    std::string recursiveDescription();
    // Adds this view's own attributes to its dump line (subclasses add their texts).
    virtual void appendDumpAttributes(std::string& line) const {}
    // The type name used by dumps.
    std::string className() const;

    // The view controller whose root view this is (or null).
    UIViewController* viewControllerPointer() const { return viewController_; }
    UIResponder* nextResponder() const override;

    // Animations. Property changes made in `animations` take effect at once for code; what is
    // drawn moves on the run loop's clock; the completion runs when the animation is due (with
    // finished = false when its animations were removed early, e.g. the view left its window).
    static void animateWithDuration(double duration, Animations animations);
    static void animateWithDuration(double duration, Animations animations, Completion completion);
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                    Animations animations, Completion completion);
    // The spring form.
    static void animateWithDuration(double duration, double delay, double dampingRatio, double velocity,
                                    UIViewAnimationOptions options, Animations animations, Completion completion);
    static void transitionWithView(const std::shared_ptr<UIView>& view, double duration, UIViewAnimationOptions options,
                                   Animations animations, Completion completion);
    static void performWithoutAnimation(const Animations& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // What a screen reader says of the view where the view tree does not say it by itself
    // (UIAccessibility.h): its name, a hint of what acting on it does, what kind of element it
    // is, and whether its subtree is left out.
    const std::string& accessibilityLabel() const;
    void setAccessibilityLabel(const std::string& label);
    const std::string& accessibilityHint() const;
    void setAccessibilityHint(const std::string& hint);
    UIAccessibilityTraits accessibilityTraits() const;
    void setAccessibilityTraits(UIAccessibilityTraits traits);
    bool accessibilityElementsHidden() const;
    void setAccessibilityElementsHidden(bool hidden);

    // The controller owning this view as its root view (set by that controller).
    void setViewControllerPointer(yv::Badge<UIViewController>, UIViewController* vc) { viewController_ = vc; }

protected:
    // Called when the bounds size changed (after autoresizing the subviews).
    virtual void boundsSizeDidChange(CGSize oldSize) {}

private:
    friend class CALayer;
    friend class UIWindow;
    friend class UIGestureRecognizer;
    void layerBoundsChanged(const CGRect& oldBounds);
    void resizeWithOldSuperviewSize(CGSize oldSize);
    void moveToSuperview(UIView* newSuperview, int64_t index);
    void notifyWillMoveToWindow(UIWindow* newWindow, UIWindow* oldWindow);
    void notifyDidMoveToWindow(UIWindow* newWindow, UIWindow* oldWindow);
    CGPoint convertToSuperview(CGPoint p) const;
    CGPoint convertFromSuperview(CGPoint p) const;
    void layoutSubtree();
    void applyLayoutConstraints();  // NSLayoutConstraint.cpp
    void dump(std::string& out, int depth);
    size_t indexOfSubview(const UIView* view) const;

    std::shared_ptr<CALayer> layer_;
    UIView* superview_ = nullptr;
    std::vector<std::shared_ptr<UIView>> subviews_;
    uint64_t subviewsChanges_ = 0;  // counts every change of subviews_ (forEachSubview)
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
    UIViewController* viewController_ = nullptr;
    std::shared_ptr<UIAccessibilityValues> accessibility_;  // null until one is set
    UIColorRef tintColor_;
    int64_t tag_ = 0;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool autoresizesSubviews_ = true;
    bool opaque_ = true;
    bool needsLayout_ = true;
    bool translatesAutoresizingMask_ = true;
};

using UIViewRef = std::shared_ptr<UIView>;
