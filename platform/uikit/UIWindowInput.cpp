#include "platform/uikit/UIWindowInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"

namespace yv::WindowInput {
namespace {

// The text being edited: a text field or a text view that is the first responder.
struct EditedText {
    std::shared_ptr<UIResponder> responder;
    UITextField* field = nullptr;
    UITextView* view = nullptr;

    explicit operator bool() const { return field || view; }
    bool editable() const { return field ? field->isEnabled() : view && view->editable; }
    const std::string& text() const { return field ? field->text() : view->text(); }
    NSRange selection() const { return field ? field->selectedRange() : view->selectedRange(); }
    void select(NSRange r) const { field ? field->setSelectedRange(r) : view->setSelectedRange(r); }
    UIKeyInput& input() const { return field ? static_cast<UIKeyInput&>(*field) : *view; }
};

EditedText editedText() {
    EditedText t;
    t.responder = UIResponder::currentFirstResponder();
    t.field = dynamic_cast<UITextField*>(t.responder.get());
    if (!t.field) t.view = dynamic_cast<UITextView*>(t.responder.get());
    return t;
}

// The composition typed into the edited text, while the input method composes.
struct Composition {
    std::weak_ptr<UIResponder> target;
    NSRange marked{};
    bool active = false;
};

// The wheel's drag of one scroll view.
struct WheelDrag {
    std::weak_ptr<UIScrollView> view;
    RunLoop::TaskId end{};
    bool ending = false;
    double began = 0;
    CGPoint startOffset{};
};

struct WindowInputState {
    Composition composition;
    WheelDrag wheel;
};

WindowInputState& windowInputState() {
    static auto* s = new WindowInputState();
    return *s;
}

bool visibleInWindow(const UIView& view) {
    for (const UIView* v = &view; v; v = v->superviewPointer())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    return view.windowPointer() != nullptr;
}

std::shared_ptr<UIWindow> frontWindowAt(CGPoint p) {
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->isHidden() && CGRectContainsPoint((*it)->frame(), p)) return *it;
    return nullptr;
}

// The scroll view a wheel step at `p` moves: the nearest one around the view under the pointer
// that can scroll along the step's axis.
std::shared_ptr<UIScrollView> scrollViewAt(CGPoint p, CGPoint delta) {
    auto window = frontWindowAt(p);
    if (!window) return nullptr;
    window->layoutIfNeeded();
    const CGRect f = window->frame();
    auto hit = window->hitTest({p.x - f.origin.x, p.y - f.origin.y}, nullptr);
    for (UIView* v = hit.get(); v; v = v->superviewPointer()) {
        auto* scroll = dynamic_cast<UIScrollView*>(v);
        if (!scroll || !scroll->scrollEnabled || !scroll->isUserInteractionEnabled()) continue;
        if ((delta.y != 0 && scroll->canScrollVertically()) || (delta.x != 0 && scroll->canScrollHorizontally()))
            return scroll->self<UIScrollView>();
    }
    return nullptr;
}

void endWheelDrag() {
    auto& w = windowInputState().wheel;
    w.end = {};
    auto view = w.view.lock();
    w.view.reset();
    if (!view || !view->isDragging()) return;
    CGPoint velocity{};
    if (view->pagingEnabled) {
        // Released at the gesture's mean speed: one notch is as quick as a flick.
        const double seconds = std::max(RunLoop::main().now() - w.began, kWheelEndDelay);
        const CGPoint now = view->contentOffset();
        velocity = {(now.x - w.startOffset.x) / seconds, (now.y - w.startOffset.y) / seconds};
    }
    view->endDragging(velocity);
}

void selectComposition(const EditedText& t, Composition& c) {
    if (!c.active || c.target.lock() != t.responder) {
        c.active = false;
        return;
    }
    const size_t length = Text::utf16Length(t.text());
    if (c.marked.location + c.marked.length > length) {
        c.active = false;
        return;
    }
    t.select(c.marked);
}
}  // namespace

bool scrollWheel(CGPoint point, CGPoint notches) {
    // Content follows the wheel as it follows a finger: a notch away from the user moves the
    // content down by as much as a finger moving down would.
    const CGPoint finger{-notches.x * kWheelPointsPerNotch, notches.y * kWheelPointsPerNotch};
    auto& w = windowInputState().wheel;
    auto view = w.view.lock();
    if (!view || !view->isDragging()) {
        if (w.end) RunLoop::main().cancel(w.end);
        w = {};
        view = scrollViewAt(point, finger);
        if (!view) return false;
        view->beginDragging();
        w.view = view;
        w.began = RunLoop::main().now();
        w.startOffset = view->contentOffset();
    }
    view->dragBy(finger);
    if (w.end) RunLoop::main().cancel(w.end);
    w.end = RunLoop::main().postDelayed(kWheelEndDelay, [] { endWheelDrag(); });
    return true;
}

void composeText(const std::string& composed) {
    auto t = editedText();
    auto& c = windowInputState().composition;
    if (!t || !t.editable()) {
        c = {};
        return;
    }
    selectComposition(t, c);
    if (composed.empty()) {
        if (c.active && c.marked.length > 0) t.input().deleteBackward();
        c = {};
        return;
    }
    const std::string before = t.text();
    t.input().insertText(composed);
    const size_t length = Text::utf16Length(composed);
    const NSRange caret = t.selection();
    // A delegate that refused the change leaves no composition in the text.
    c.active = t.text() != before && caret.location >= length &&
               Text::utf16Substring(t.text(), caret.location - length, length) == composed;
    c.target = t.responder;
    c.marked = {caret.location - (c.active ? length : 0), c.active ? length : 0};
}

void commitText(const std::string& text) {
    auto t = editedText();
    auto& c = windowInputState().composition;
    if (t) selectComposition(t, c);
    const bool replacing = c.active;
    c = {};
    auto responder = UIResponder::currentFirstResponder();
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    if (!input) return;
    if (text.empty()) {
        if (replacing) input->deleteBackward();
        return;
    }
    input->insertText(text);
}

bool copySelection() {
    auto t = editedText();
    if (!t || (t.field && t.field->secureTextEntry) || (t.view && !t.view->selectable)) return false;
    const NSRange r = t.selection();
    if (r.length == 0) return false;
    UIPasteboard::generalPasteboard().setString(Text::utf16Substring(t.text(), r.location, r.length));
    return true;
}

bool cutSelection() {
    auto t = editedText();
    if (!t || !t.editable() || t.selection().length == 0) return false;
    if (!copySelection()) return false;
    t.input().deleteBackward();
    windowInputState().composition = {};
    return true;
}

bool paste() {
    auto t = editedText();
    if (!t || !t.editable()) return false;
    auto text = UIPasteboard::generalPasteboard().string();
    if (!text || text->empty()) return false;
    windowInputState().composition = {};
    t.input().insertText(*text);
    return true;
}

bool goBack() {
    // The frontmost bar decides: the last one drawn in the frontmost window that shows one. A
    // screen laid over another without a back item hides the back item of the one below.
    UINavigationBar* front = nullptr;
    std::function<void(UIView&)> visit = [&](UIView& v) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        if (auto* bar = dynamic_cast<UINavigationBar*>(&v)) front = bar;
        for (auto& sub : v.subviews()) visit(*sub);
    };
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend() && !front; ++it)
        if (!(*it)->isHidden()) visit(**it);
    if (!front || !visibleInWindow(*front)) return false;
    auto top = front->topItem();
    if (!front->backItem() || !top || top->hidesBackButton() ||
        !(top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton()))
        return false;
    auto keep = front->self<UINavigationBar>();
    front->backButtonTapped(nullptr);
    return true;
}

CGRect textInputRect() {
    auto t = editedText();
    if (!t) return CGRectZero;
    auto* view = t.field ? static_cast<UIView*>(t.field) : t.view;
    UIWindow* window = view->windowPointer();
    if (!window) return CGRectZero;
    CGRect r = view->bounds();
    if (t.field) {
        // The caret's place on the field's line of text.
        const CGRect text = t.field->editingRectForBounds(t.field->bounds());
        TextStyle s;
        s.font = t.field->font();
        s.numberOfLines = 1;
        const std::string before = Text::utf16Substring(t.text(), 0, t.selection().location);
        const double x = std::min(TextLayout::measure(before, s, {0, 0}).width, text.size.width);
        r = {{text.origin.x + x, text.origin.y}, {1, text.size.height}};
    }
    r = view->convertRectToView(r, nullptr);
    r.origin.x += window->frame().origin.x;
    r.origin.y += window->frame().origin.y;
    return r;
}

void reset() {
    auto& s = windowInputState();
    if (s.wheel.end) RunLoop::main().cancel(s.wheel.end);
    s = {};
}

}  // namespace yv::WindowInput
