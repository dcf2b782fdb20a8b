/*
 * Keeps the tree of views, with geometry and look stored in each view's layer. Parents own their
 * children through subviews_, while superview_ is a plain pointer back that has to be cleared when
 * either side goes. A change of parent goes through moveToSuperview, which tells views and
 * controllers before and after. Layout is deferred: setNeedsLayout marks a view and schedules a
 * pass, and layoutSubtree does the work from the top down. Callbacks may change the tree at almost
 * any point, which is why many methods hold a shared pointer or walk a copy of the list.
 */
#include "platform/uikit/UIView.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Snapshot.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

UIView::UIView() : UIView(CGRectZero) {}

UIView::UIView(const CGRect& frame) {
    layer_ = std::make_shared<CALayer>();
    // The frame is set before the layer knows its view, so the layer cannot call back into a view
    // still being constructed.
    layer_->setFrame(frame);
    layer_->view_ = this;
}

// Subviews and recognisers can be owned elsewhere too and live on, so their plain pointers to this
// view are cleared.
UIView::~UIView() {
    for (auto& s : subviews_) s->superview_ = nullptr;
    for (auto& r : recognizers_) r->view_ = nullptr;
    if (layer_ && layer_->view_ == this) layer_->view_ = nullptr;
}

// ---- geometry ----

CGRect UIView::frame() const { return layer_->frame(); }
void UIView::setFrame(const CGRect& frame) { layer_->setFrame(frame); }
CGRect UIView::bounds() const { return layer_->bounds(); }
void UIView::setBounds(const CGRect& bounds) { layer_->setBounds(bounds); }
CGPoint UIView::center() const { return layer_->position(); }
void UIView::setCenter(CGPoint center) { layer_->setPosition(center); }
CGAffineTransform UIView::transform() const { return layer_->affineTransform(); }
void UIView::setTransform(const CGAffineTransform& t) { layer_->setAffineTransform(t); }

void UIView::layerBoundsChanged(const CGRect& oldBounds) {
    CGSize now = layer_->bounds().size;
    setNeedsLayout();
    // A change of the origin alone, as in scrolling, asks for layout but leaves the subviews'
    // sizes as they are.
    if (now == oldBounds.size) return;
    if (autoresizesSubviews_) {
        // Walks a copy, because resizing a subview can run code that changes subviews_.
        auto subs = subviews_;
        for (auto& s : subs) s->resizeWithOldSuperviewSize(oldBounds.size);
    }
    boundsSizeDidChange(oldBounds.size);
}

namespace {
// Distributes `delta` over the flexible parts of one axis in proportion to their sizes.
void resizeAxis(double& origin, double& size, double oldSuper, double newSuper, bool flexLead, bool flexSize,
                bool flexTrail) {
    double delta = newSuper - oldSuper;
    if (delta == 0 || (!flexLead && !flexSize && !flexTrail)) return;
    // Example: origin 20 and size 60 in an old width of 100 leave a trail of 20. If the width
    // grows to 200 with lead and size flexible, their sum is 80 and the delta of 100 splits into
    // 25 and 75: origin 45, size 135, and the trail is still 20.
    double lead = origin, trail = oldSuper - (origin + size);
    double parts[3] = {flexLead ? lead : 0, flexSize ? size : 0, flexTrail ? trail : 0};
    bool flex[3] = {flexLead, flexSize, flexTrail};
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flex[i]) {
            sum += parts[i];
            ++count;
        }
    double share[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!flex[i]) continue;
        // With no positive sum to divide by, the flexible parts share equally. A view of width 0
        // whose width alone is flexible takes the whole delta and so can grow again.
        share[i] = sum > 0 ? delta * parts[i] / sum : delta / count;
    }
    origin += share[0];
    size += share[1];
    if (size < 0) size = 0;
}
}  // namespace

void UIView::resizeWithOldSuperviewSize(CGSize oldSize) {
    if (autoresizingMask_ == UIViewAutoresizingNone || !superview_) return;
    // The superview's bounds already hold the new size here, which is why the old one has to be
    // passed in.
    CGSize newSize = superview_->bounds().size;
    CGRect f = frame();
    auto m = autoresizingMask_;
    resizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width, m & UIViewAutoresizingFlexibleLeftMargin,
               m & UIViewAutoresizingFlexibleWidth, m & UIViewAutoresizingFlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height, m & UIViewAutoresizingFlexibleTopMargin,
               m & UIViewAutoresizingFlexibleHeight, m & UIViewAutoresizingFlexibleBottomMargin);
    setFrame(f);
}

// ---- tree ----

std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag) {
    // The view itself comes first, then each subview with its whole subtree, in order; with equal
    // tags the first one met wins.
    if (tag_ == tag) return self<UIView>();
    for (auto& s : subviews_)
        if (auto v = s->viewWithTag(tag)) return v;
    return nullptr;
}

std::shared_ptr<UIView> UIView::superview() const { return superview_ ? superview_->self<UIView>() : nullptr; }

UIWindow* UIView::windowPointer() const {
    const UIView* v = this;
    while (v->superview_) v = v->superview_;
    // The topmost view counts only if it is a UIWindow. For a tree that is in no window the result
    // is null.
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(v));
}

std::shared_ptr<UIWindow> UIView::window() const {
    UIWindow* w = windowPointer();
    return w ? w->self<UIWindow>() : nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

size_t UIView::indexOfSubview(const UIView* view) const {
    for (size_t i = 0; i < subviews_.size(); ++i)
        if (subviews_[i].get() == view) return i;
    // The list's size stands for "not found"; callers must compare with it before they use the
    // index.
    return subviews_.size();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    insertSubviewAtIndex(view, static_cast<int64_t>(subviews_.size()));
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, int64_t index) {
    // A view that contains this one is refused: the tree would become a ring, and the walks up
    // through superview_ would not end.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    if (view->superview_ == this) {
        // Already a subview: only its place changes.
        auto keep = view;
        subviews_.erase(subviews_.begin() + static_cast<long>(indexOfSubview(view.get())));
        // The index counts in the list without the view, and is clamped to it, so one that is too
        // large puts the view on top.
        size_t i = static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(subviews_.size())));
        subviews_.insert(subviews_.begin() + static_cast<long>(i), keep);
        ++subviewsChanges_;
        setNeedsLayout();
        return;
    }
    // The argument may refer to an element of the very list the move erases from, so a copy of the
    // pointer is held.
    auto keep = view;
    keep->moveToSuperview(this, index);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const UIView* sibling) {
    if (!view) return;
    size_t i = indexOfSubview(sibling);
    if (i == subviews_.size()) {
        addSubview(view);
        return;
    }
    // Taking the view out first shifts the later siblings down by one. In A, B, C, putting A above
    // C finds C at 2, lowers that to 1 and inserts at 2: B, C, A.
    if (view->superview_ == this && indexOfSubview(view.get()) < i) --i;
    insertSubviewAtIndex(view, static_cast<int64_t>(i + 1));
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const UIView* sibling) {
    if (!view) return;
    size_t i = indexOfSubview(sibling);
    if (i == subviews_.size()) {
        addSubview(view);
        return;
    }
    // The same shift as above: in A, B, C, putting A below C inserts at 1 and gives B, A, C.
    if (view->superview_ == this && indexOfSubview(view.get()) < i) --i;
    insertSubviewAtIndex(view, static_cast<int64_t>(i));
}

void UIView::bringSubviewToFront(const UIView* view) {
    size_t i = indexOfSubview(view);
    if (i == subviews_.size()) return;
    auto keep = subviews_[i];
    subviews_.erase(subviews_.begin() + static_cast<long>(i));
    subviews_.push_back(keep);
    // The count tells a running forEachSubview that the list is no longer the one it started with.
    // Layout is not requested, since only the order changed.
    ++subviewsChanges_;
}

void UIView::sendSubviewToBack(const UIView* view) {
    size_t i = indexOfSubview(view);
    if (i == subviews_.size()) return;
    auto keep = subviews_[i];
    subviews_.erase(subviews_.begin() + static_cast<long>(i));
    subviews_.insert(subviews_.begin(), keep);
    ++subviewsChanges_;
}

void UIView::exchangeSubviewAtIndexWithSubviewAtIndex(int64_t a, int64_t b) {
    auto n = static_cast<int64_t>(subviews_.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return;
    std::swap(subviews_[static_cast<size_t>(a)], subviews_[static_cast<size_t>(b)]);
    ++subviewsChanges_;
}

void UIView::removeFromSuperview() {
    if (!superview_) return;
    moveToSuperview(nullptr, 0);
}

// The order matters: the "will" calls still see the old tree, then the lists and superview_ change
// together, then the "did" calls see the new tree. Window calls are made only when the window
// differs, so moving within one window ends neither animations nor editing.
void UIView::moveToSuperview(UIView* newSuper, int64_t index) {
    auto keep = self<UIView>();
    if (!keep) return;  // only views owned by a shared_ptr take part in trees
    UIView* oldSuper = superview_;
    UIWindow* oldWindow = windowPointer();
    UIWindow* newWindow = newSuper ? newSuper->windowPointer() : nullptr;
    // The old superview may go away while we are busy: keep it alive.
    std::shared_ptr<UIView> oldSuperKeep = oldSuper ? oldSuper->self<UIView>() : nullptr;

    if (oldSuper) oldSuper->willRemoveSubview(this);
    willMoveToSuperview(newSuper);
    if (oldWindow != newWindow) notifyWillMoveToWindow(newWindow, oldWindow);

    if (oldSuper) {
        // Looked up only now, because the calls above may have changed the old superview's list.
        size_t i = oldSuper->indexOfSubview(this);
        if (i < oldSuper->subviews_.size())
            oldSuper->subviews_.erase(oldSuper->subviews_.begin() + static_cast<long>(i));
        ++oldSuper->subviewsChanges_;
        oldSuper->setNeedsLayout();
    }
    superview_ = newSuper;
    if (newSuper) {
        // Clamped against the list as it is now: taking the view out or the calls above may have
        // made it shorter than when the index was chosen.
        size_t i = static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(newSuper->subviews_.size())));
        newSuper->subviews_.insert(newSuper->subviews_.begin() + static_cast<long>(i), keep);
        ++newSuper->subviewsChanges_;
    }

    if (oldWindow != newWindow) notifyDidMoveToWindow(newWindow, oldWindow);
    didMoveToSuperview();
    // One of the "did" calls may have moved the view on already; the new superview is then not
    // told of a subview it no longer has.
    if (newSuper && superview_ == newSuper) {
        newSuper->didAddSubview(this);
        newSuper->setNeedsLayout();
    }
    setNeedsLayout();
}

void UIView::notifyWillMoveToWindow(UIWindow* newWindow, UIWindow* oldWindow) {
    auto keep = self<UIView>();
    // On this side the controller hears of the move before its view, and in notifyDidMoveToWindow
    // after it, so its calls enclose those of the view.
    if (viewController_) viewController_->rootViewWillMoveToWindow({}, newWindow, oldWindow);
    willMoveToWindow(newWindow);
    // The calls may add or remove subviews, so the walk goes over a snapshot.
    yv::SnapshotOf<UIView> subs(subviews_);
    for (auto& s : subs) s->notifyWillMoveToWindow(newWindow, oldWindow);
}

void UIView::notifyDidMoveToWindow(UIWindow* newWindow, UIWindow* oldWindow) {
    auto keep = self<UIView>();
    if (!newWindow && oldWindow) {
        // Leaving the screen: running animations end (finished = false), editing ends.
        layer_->removeAllAnimationsInTree();
        if (isFirstResponder()) resignFirstResponder();
    }
    didMoveToWindow();
    if (viewController_) viewController_->rootViewDidMoveToWindow({}, newWindow, oldWindow);
    yv::SnapshotOf<UIView> subs(subviews_);
    for (auto& s : subs) s->notifyDidMoveToWindow(newWindow, oldWindow);
    if (newWindow) {
        // Marks made outside a window scheduled no pass. Each view in the subtree is therefore
        // marked on arrival, and the pass is requested now that there is a window.
        needsLayout_ = true;
        uikit_internal::scheduleLayoutPass();
    }
}

// ---- look ----

UIColorRef UIView::backgroundColor() const { return layer_->backgroundColor(); }
void UIView::setBackgroundColor(UIColorRef color) { layer_->setBackgroundColor(std::move(color)); }
bool UIView::isHidden() const { return layer_->isHidden(); }
void UIView::setHidden(bool hidden) { layer_->setHidden(hidden); }
double UIView::alpha() const { return layer_->opacity(); }
void UIView::setAlpha(double alpha) { layer_->setOpacity(std::clamp(alpha, 0.0, 1.0)); }
bool UIView::clipsToBounds() const { return layer_->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
void UIView::setContentMode(UIViewContentMode mode) { contentMode_ = mode; }

namespace {
// The platform's default tint, a blue.
const UIColor kDefaultTint(0, 122 / 255.0, 1, 1);
}  // namespace

// The nearest tint on the way up applies to the views below it. If none is set, each call makes a
// new colour object, which tintColorValue avoids by returning a value.
UIColorRef UIView::tintColor() const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v->tintColor_) return v->tintColor_;
    return std::make_shared<UIColor>(kDefaultTint);
}

UIColor UIView::tintColorValue() const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    return kDefaultTint;
}
void UIView::setTintColor(UIColorRef color) { tintColor_ = std::move(color); }

// ---- hit testing and conversion ----

bool UIView::pointInside(CGPoint point, UIEvent*) { return CGRectContainsPoint(bounds(), point); }

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, UIEvent* event) {
    // A view that fails here hides its whole subtree from touches as well. An alpha of 0.01 or
    // less counts as invisible.
    if (!userInteractionEnabled_ || isHidden() || alpha() <= 0.01) return nullptr;
    if (layer_->hasAnimations() && layer_->blocksInteraction(yv::RunLoop::main().now())) return nullptr;
    // Subviews are not asked about points outside this view, even where they reach beyond its
    // bounds, unless a subclass widens pointInside.
    if (!pointInside(point, event)) return nullptr;
    // Later subviews lie above earlier ones, so the search goes backwards and the first hit wins.
    for (size_t i = subviews_.size(); i-- > 0;) {
        auto child = subviews_[i];
        if (auto hit = child->hitTest(child->convertFromSuperview(point), event)) return hit;
    }
    return self<UIView>();
}

// The point is taken relative to the anchor, transformed, then placed at the position. With bounds
// starting at (0, 50), size 100 by 100, anchor (0.5, 0.5), position (60, 70) and no transform,
// (10, 60) becomes (-40, -40) and then (20, 30).
CGPoint UIView::convertToSuperview(CGPoint p) const {
    CGRect b = layer_->bounds();
    CGPoint a = layer_->anchorPoint();
    CGPoint local{p.x - (b.origin.x + a.x * b.size.width), p.y - (b.origin.y + a.y * b.size.height)};
    CGPoint t = CGPointApplyAffineTransform(local, layer_->affineTransform());
    CGPoint pos = layer_->position();
    return {t.x + pos.x, t.y + pos.y};
}

// Undoes convertToSuperview in the opposite order: position, transform, anchor. The two must be
// changed together.
CGPoint UIView::convertFromSuperview(CGPoint p) const {
    CGPoint pos = layer_->position();
    CGPoint q{p.x - pos.x, p.y - pos.y};
    const CGAffineTransform& tr = layer_->affineTransform();
    if (!CGAffineTransformIsIdentity(tr)) q = CGPointApplyAffineTransform(q, CGAffineTransformInvert(tr));
    CGRect b = layer_->bounds();
    CGPoint a = layer_->anchorPoint();
    return {q.x + b.origin.x + a.x * b.size.width, q.y + b.origin.y + a.y * b.size.height};
}

// Climbs to the root, then goes down to the target along the chain gathered from it.
CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    const UIView* v = this;
    CGPoint q = point;
    while (v->superview_) {
        q = v->convertToSuperview(q);
        v = v->superview_;
    }
    // A null target stops in the root's own coordinates; where the window lies on the screen is
    // not included.
    if (!view) return q;
    std::vector<const UIView*> chain;
    const UIView* u = view;
    while (u->superview_) {
        chain.push_back(u);
        u = u->superview_;
    }
    if (u != v) {
        // Different trees: go through the roots' placement (windows on the screen).
        q = v->convertToSuperview(q);
        q = u->convertFromSuperview(q);
    }
    // The chain was gathered from the target upwards, so it is walked backwards to apply the
    // outermost view first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) q = (*it)->convertFromSuperview(q);
    return q;
}

// With a view given this is the same conversion seen from the other side. Null means that the
// point is in the root's coordinates.
CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    if (view) return view->convertPointToView(point, this);
    // From window coordinates down to this view.
    std::vector<const UIView*> chain;
    const UIView* u = this;
    while (u->superview_) {
        chain.push_back(u);
        u = u->superview_;
    }
    CGPoint q = point;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) q = (*it)->convertFromSuperview(q);
    return q;
}

namespace {
CGRect boundingBox(const CGPoint (&pts)[4]) {
    // Starts from a real corner and not from zero, which would pull the origin into the box.
    double x1 = pts[0].x, x2 = pts[0].x, y1 = pts[0].y, y2 = pts[0].y;
    for (auto& p : pts) {
        x1 = std::min(x1, p.x);
        x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y);
        y2 = std::max(y2, p.y);
    }
    return {{x1, y1}, {x2 - x1, y2 - y1}};
}
}  // namespace

// All four corners are converted because a transform may turn the rectangle; the result is the
// upright box around them. A rectangle of 100 by 50 turned a quarter comes out as 50 by 100.
CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    // Turns negative sizes positive, so that the origin is the top left corner before the others
    // are derived from it.
    CGRect r = CGRectStandardize(rect);
    CGPoint pts[4] = {convertPointToView(r.origin, view),
                      convertPointToView({r.origin.x + r.size.width, r.origin.y}, view),
                      convertPointToView({r.origin.x, r.origin.y + r.size.height}, view),
                      convertPointToView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view)};
    return boundingBox(pts);
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* view) const {
    CGRect r = CGRectStandardize(rect);
    CGPoint pts[4] = {convertPointFromView(r.origin, view),
                      convertPointFromView({r.origin.x + r.size.width, r.origin.y}, view),
                      convertPointFromView({r.origin.x, r.origin.y + r.size.height}, view),
                      convertPointFromView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view)};
    return boundingBox(pts);
}

// ---- gesture recognisers ----

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    if (recognizer->view_ == this) return;
    // A recogniser belongs to one view at a time, so it leaves its old view before it joins this
    // one.
    if (recognizer->view_) recognizer->view_->removeGestureRecognizer(recognizer.get());
    recognizers_.push_back(recognizer);
    recognizer->view_ = this;
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
    auto it =
        std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // The list may hold the last reference, and the recogniser is still needed for the two lines
    // after the erase.
    auto keep = *it;
    recognizers_.erase(it);
    keep->view_ = nullptr;
    keep->detachedFromView({});
}

// ---- layout ----

void UIView::setNeedsLayout() {
    // Outside a window the mark just stays; notifyDidMoveToWindow requests the pass later.
    needsLayout_ = true;
    if (windowPointer()) uikit_internal::scheduleLayoutPass();
}

// Starts at this view: marks on its superviews are left for the scheduled pass.
void UIView::layoutIfNeeded() { layoutSubtree(); }

// Visits the list in place, without a copy, as long as the steps leave it alone. Each change of
// subviews_ must raise subviewsChanges_, or the walk would go on with wrong indexes.
void UIView::forEachSubview(yv::FunctionRef<void(UIView&)> step) {
    const uint64_t changes = subviewsChanges_;
    for (size_t i = 0; i < subviews_.size(); ++i) {
        std::shared_ptr<UIView> child = subviews_[i];
        step(*child);
        if (subviewsChanges_ == changes) continue;
        // The list changed: the rest of the walk goes over the list as it is now, once.
        yv::SnapshotOf<UIView> rest(subviews_);
        auto it = std::find(rest.begin(), rest.end(), child);
        // Goes on after the child just visited, or at its old index if it is gone: when B removes
        // itself from A, B, C, index 1 now holds C. Views that leave during the rest are skipped
        // by the check below, and views added then are not visited.
        it = it == rest.end() ? rest.begin() + static_cast<long>(std::min(i, rest.size())) : it + 1;
        for (; it != rest.end(); ++it)
            if ((*it)->superview_ == this) step(**it);
        return;
    }
}

void UIView::layoutSubtree() {
    auto keep = self<UIView>();
    if (needsLayout_) {
        // Cleared before the calls, so a request made during layout is kept for another pass and
        // not wiped out at the end.
        needsLayout_ = false;
        UIViewController* vc = viewController_;
        if (vc) vc->viewWillLayoutSubviews();
        // Constraints go first, so layoutSubviews finds their frames and has the last word.
        applyLayoutConstraints();
        layoutSubviews();
        // The controller may have been replaced or detached during layout. Comparing the pointers
        // first avoids calling one that no longer belongs to this view.
        if (viewController_ && viewController_ == vc) vc->viewDidLayoutSubviews();
    }
    // Goes on even if this view was not marked, because setNeedsLayout marks a view and not its
    // superviews.
    forEachSubview([](UIView& s) { s.layoutSubtree(); });
}

CGSize UIView::sizeThatFits(CGSize) { return bounds().size; }

void UIView::sizeToFit() {
    CGSize s = sizeThatFits(bounds().size);
    // The frame is read after sizeThatFits, and its origin is kept, so the view grows to the right
    // and downwards.
    CGRect f = frame();
    f.size = s;
    setFrame(f);
}

CGSize UIView::intrinsicContentSize() { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }

bool UIView::endEditing(bool force) {
    auto fr = UIResponder::currentFirstResponder();
    auto v = std::dynamic_pointer_cast<UIView>(fr);
    // With no first responder inside this view there is nothing to end, which counts as success.
    if (!v || !v->isDescendantOfView(this)) return true;
    bool resigned = v->resignFirstResponder();
    return resigned || force;
}

UIResponder* UIView::nextResponder() const {
    // A controller comes between its view and that view's superview in the responder chain.
    if (viewController_) return viewController_;
    return superview_;
}

// ---- dump ----

std::string UIView::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name is allocated with malloc and freed below; if demangling fails, the raw
    // name is used and free gets null, which is allowed.
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : mangled;
    std::free(d);
    return name;
}

namespace {
std::string fmt(double v) {
    char buf[32];
    // Negative zero compares equal to zero and is replaced, so that "-0" does not appear in dumps.
    std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
    return buf;
}
}  // namespace

std::string UIView::recursiveDescription() {
    // Pending layout runs first, so that the frames written out are current.
    layoutIfNeeded();
    std::string out;
    dump(out, 0);
    return out;
}

// Writes one line for each view, indented by two spaces for each level, with subviews in list
// order after their parent. Tag, hidden and alpha appear only when they differ from the usual, and
// subclasses add their own text through appendDumpAttributes.
void UIView::dump(std::string& out, int depth) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += className();
    if (tag_ != 0) line += " tag=" + std::to_string(tag_);
    line += " frame=" + NSStringFromCGRect(frame());
    if (isHidden()) line += " hidden";
    if (alpha() != 1) line += " alpha=" + fmt(alpha());
    appendDumpAttributes(line);
    out += line;
    out += '\n';
    for (auto& s : subviews_) s->dump(out, depth + 1);
}
