/*
 * Turns one touch on a control into state changes and control events, from touchesBegan through
 * touchesMoved to touchesEnded or touchesCancelled. Two flags carry over between these calls:
 * touchInside_ tells an enter or exit from a plain drag, and tracking_ decides whether the
 * tracking hooks are called. Each handler sends its events last, so an action that reads the
 * control finds its flags already updated.
 */
#include "platform/uikit/UIControl.h"

#include <algorithm>

#include "platform/uikit/UIEvent.h"

void UIControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Both flags are cleared directly, not through setHighlighted, so a single stateDidChange
    // covers the whole change and an override of setHighlighted does not run.
    if (!enabled) {
        highlighted_ = false;
        tracking_ = false;
    }
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

// Flags combine: highlighted and selected together give 1 | 4 = 5.
UIControlState UIControl::state() const {
    UIControlState s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

void UIControl::removeTarget(const void* target, UIControlEvents events) {
    for (auto& t : targets_)
        if (!target || t.targetKey == target) t.events &= ~events;
    std::erase_if(targets_, [](const UITargetAction& t) { return t.events == 0; });
}

// Skips targets that have gone and lists a target with several actions once, in order of first
// registration.
std::vector<std::shared_ptr<void>> UIControl::allTargets() const {
    std::vector<std::shared_ptr<void>> out;
    for (auto& t : targets_)
        if (auto p = t.target.lock(); p && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

UIControlEvents UIControl::allControlEvents() const {
    UIControlEvents e = 0;
    for (auto& t : targets_) e |= t.events;
    return e;
}

void UIControl::send(UIControlEvents events, UIEvent* event) {
    // Holds the control while actions run, since one of them may drop its last other owner.
    auto keep = self<UIControl>();
    uikit_detail::sendTargetActions(targets_, this, event, events);
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) { send(events, nullptr); }

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (!enabled_ || touches.empty()) return;
    auto keep = self<UIControl>();
    auto touch = touches.front();
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(touch.get(), event);
    setHighlighted(true);
    UIControlEvents e = UIControlEventTouchDown;
    if (touch->tapCount() > 1) e |= UIControlEventTouchDownRepeat;
    send(e, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (!enabled_ || touches.empty()) return;
    auto keep = self<UIControl>();
    auto touch = touches.front();
    bool inside = pointInside(touch->locationInView(this), event);
    // Read before it is overwritten: a move from outside to inside sends DragInside | DragEnter, 4
    // | 16 = 20.
    bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    // After a false answer the hook is not asked again for this touch and endTrackingWithTouch is
    // skipped, but drag events still go out.
    if (tracking_) tracking_ = continueTrackingWithTouch(touch.get(), event);
    UIControlEvents e = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    if (inside && !wasInside) e |= UIControlEventTouchDragEnter;
    if (!inside && wasInside) e |= UIControlEventTouchDragExit;
    send(e, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    auto keep = self<UIControl>();
    auto touch = touches.front();
    // Saved first, because tracking_ is already false when the end hook runs.
    bool wasTracking = tracking_;
    tracking_ = false;
    if (!enabled_) return;
    bool inside = pointInside(touch->locationInView(this), event);
    touchInside_ = inside;
    setHighlighted(false);
    if (wasTracking) endTrackingWithTouch(touch.get(), event);
    send(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
}

void UIControl::touchesCancelled(const UITouchSet&, UIEvent* event) {
    auto keep = self<UIControl>();
    bool wasTracking = tracking_;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    if (wasTracking) cancelTrackingWithEvent(event);
    if (enabled_) send(UIControlEventTouchCancel, event);
}
