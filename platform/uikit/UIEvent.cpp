/*
 * Answers where a touch lies in a given view, by converting its stored window coordinates on each
 * call, and picks out an event's touches by view, window or recogniser, keeping their order.
 */
#include "platform/uikit/UIEvent.h"

#include <algorithm>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

CGPoint UITouch::locationInView(const UIView* view) const {
    if (!view) return location_;
    return view->convertPointFromView(location_, nullptr);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    if (!view) return previousLocation_;
    return view->convertPointFromView(previousLocation_, nullptr);
}

UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet out;
    // A touch counts for the views above the one it landed on too, so asking a container also
    // finds touches on its subviews.
    for (auto& t : touches_)
        if (t->view_ && t->view_->isDescendantOfView(view)) out.push_back(t);
    return out;
}

UITouchSet UIEvent::touchesForWindow(const UIWindow* window) const {
    UITouchSet out;
    for (auto& t : touches_)
        if (t->window_.get() == window) out.push_back(t);
    return out;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const {
    UITouchSet out;
    for (auto& t : touches_)
        if (std::any_of(t->recognizers_.begin(), t->recognizers_.end(),
                        [&](const auto& g) { return g.get() == recognizer; }))
            out.push_back(t);
    return out;
}
