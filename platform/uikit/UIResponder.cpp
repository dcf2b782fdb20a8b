/*
 * Tracks the one first responder in a process-wide weak reference and by default forwards touch
 * and motion events along the nextResponder chain, ending quietly where that returns null. Taking
 * the status asks the current holder to resign first, and its refusal makes the attempt fail.
 */
#include "platform/uikit/UIResponder.h"

#include "platform/uikit/UIKeyCommand.h"

namespace {
std::weak_ptr<UIResponder>& firstResponder() {
    // Weak, so holding the status doesn't keep a responder alive; once destroyed, it reads as
    // none.
    static auto* w = new std::weak_ptr<UIResponder>();
    return *w;
}
}  // namespace

bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto me = self<UIResponder>();
    if (!me) return false;
    auto current = firstResponder().lock();
    // Already holding the status counts as success, without a resign and retake.
    if (current == me) return true;
    if (current && !current->resignFirstResponder()) return false;
    firstResponder() = me;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (!canResignFirstResponder()) return false;
    // Clears the record only when this object holds it, so resigning without the status succeeds
    // and leaves another holder in place.
    if (firstResponder().lock().get() == this) firstResponder().reset();
    return true;
}

bool UIResponder::isFirstResponder() const { return firstResponder().lock().get() == this; }

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (auto n = nextResponder()) n->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto n = nextResponder()) n->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (auto n = nextResponder()) n->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (auto n = nextResponder()) n->touchesCancelled(touches, event);
}
// Defined here because the header only forward-declares UIKeyCommand.
std::vector<UIKeyCommand> UIResponder::keyCommands() { return {}; }

void UIResponder::motionBegan(UIEventSubtype motion, UIEvent* event) {
    if (auto n = nextResponder()) n->motionBegan(motion, event);
}
void UIResponder::motionEnded(UIEventSubtype motion, UIEvent* event) {
    if (auto n = nextResponder()) n->motionEnded(motion, event);
}
void UIResponder::motionCancelled(UIEventSubtype motion, UIEvent* event) {
    if (auto n = nextResponder()) n->motionCancelled(motion, event);
}
