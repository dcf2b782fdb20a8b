#include "platform/uikit/UIWindowInput.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace yv::WindowInput {
namespace {

// The text being edited: the first responder when it is a text input.
struct EditedText {
    std::shared_ptr<UIResponder> responder;
    UITextInput* input = nullptr;

    explicit operator bool() const { return input != nullptr; }
    bool editable() const { return input->isTextEditable(); }
    const std::string& text() const { return input->text(); }
    NSRange selection() const { return input->selectedRange(); }
    void select(NSRange r) const { input->setSelectedRange(r); }
};

EditedText editedText() {
    EditedText t;
    t.responder = UIResponder::currentFirstResponder();
    t.input = dynamic_cast<UITextInput*>(t.responder.get());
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
        if (c.active && c.marked.length > 0) t.input->deleteBackward();
        c = {};
        return;
    }
    const std::string before = t.text();
    t.input->insertText(composed);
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

bool editKey(EditKey key, bool shift, bool command) {
    auto t = editedText();
    if (!t) return false;
    windowInputState().composition = {};
    using yv::TextEditing::Move;
    switch (key) {
        case EditKey::Left:
            yv::TextEditing::move(*t.input, Move::Left, command, shift);
            break;
        case EditKey::Right:
            yv::TextEditing::move(*t.input, Move::Right, command, shift);
            break;
        case EditKey::Up:
            yv::TextEditing::move(*t.input, Move::Up, command, shift);
            break;
        case EditKey::Down:
            yv::TextEditing::move(*t.input, Move::Down, command, shift);
            break;
        case EditKey::Home:
            yv::TextEditing::move(*t.input, Move::LineStart, command, shift);
            break;
        case EditKey::End:
            yv::TextEditing::move(*t.input, Move::LineEnd, command, shift);
            break;
        case EditKey::Backspace:
            UIKeyboard::typeBackspace();
            break;
        case EditKey::Delete:
            yv::TextEditing::deleteForward(*t.input);
            break;
        case EditKey::Return:
            UIKeyboard::typeReturn();
            break;
    }
    return true;
}

bool selectAll() {
    auto t = editedText();
    if (!t) return false;
    windowInputState().composition = {};
    yv::TextEditing::selectAll(*t.input);
    return true;
}

bool copySelection() {
    auto t = editedText();
    return t && yv::TextEditing::copy(*t.input);
}

bool cutSelection() {
    auto t = editedText();
    if (!t) return false;
    windowInputState().composition = {};
    return yv::TextEditing::cut(*t.input);
}

bool paste() {
    auto t = editedText();
    if (!t) return false;
    windowInputState().composition = {};
    return yv::TextEditing::paste(*t.input);
}

bool secondaryClick(CGPoint point) {
    auto& menu = UIMenuController::sharedMenuController();
    menu.touchWillBegin(point);
    auto window = frontWindowAt(point);
    if (!window) return false;
    window->layoutIfNeeded();
    const CGPoint inWindow{point.x - window->frame().origin.x, point.y - window->frame().origin.y};
    auto hit = window->hitTest(inWindow, nullptr);
    for (UIView* v = hit.get(); v; v = v->superviewPointer()) {
        auto* input = dynamic_cast<UITextInput*>(v);
        if (!input) continue;
        auto keep = v->self<UIView>();
        windowInputState().composition = {};
        const uint64_t index = input->indexAtPoint(v->convertPointFromView(inWindow, window.get()));
        if (!v->isFirstResponder()) {
            if (!input->beginEditingWithCaretAt(index)) return false;
        } else {
            const NSRange sel = input->selectedRange();
            if (sel.length == 0 || index < sel.location || index > NSMaxRange(sel)) input->setSelectedRange({index, 0});
        }
        return yv::TextEditing::showMenu(*input);
    }
    return false;
}

namespace {
// ---- Escape: the screen's back control ----

enum BackRank { kBackButton = 0, kTitledBack, kTitledClose, kTitledCancel, kPictureAtTopLeft, kNotBack };

// True when the controller showing `view` was pushed above the root of a navigation stack or was
// presented: its screen can go back.
bool screenCanGoBack(const UIView& view) {
    UIViewController* vc = nullptr;
    for (const UIView* v = &view; v && !vc; v = v->superviewPointer()) vc = v->viewControllerPointer();
    for (UIViewController* c = vc; c; c = c->parentViewControllerPointer()) {
        if (c->presentingViewController()) return true;
        if (auto* nav = dynamic_cast<UINavigationController*>(c->parentViewControllerPointer())) {
            const auto& stack = nav->viewControllers();
            if (!stack.empty() && stack.front().get() != c) return true;
        }
    }
    return false;
}

CGRect screenFrameOf(const UIView& view) {
    CGRect r = view.convertRectToView(view.bounds(), nullptr);
    if (UIWindow* w = view.windowPointer()) r = CGRectOffset(r, w->frame().origin.x, w->frame().origin.y);
    return r;
}

BackRank backRank(UIControl& control) {
    if (auto* bar = dynamic_cast<UINavigationBar*>(control.superviewPointer());
        bar && bar->backButton().get() == &control)
        return kBackButton;
    auto* button = dynamic_cast<UIButton*>(&control);
    if (!button) return kNotBack;
    const std::string title = yv::Text::trim(button->currentTitle());
    if (title == "返回") return kTitledBack;
    if (title == "关闭") return kTitledClose;
    if (title == "取消") return kTitledCancel;
    if (!title.empty()) return kNotBack;
    const CGRect f = screenFrameOf(control);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    if (CGRectGetMaxY(f) <= 64 + 1 && CGRectGetMidX(f) <= screen.size.width / 4 && screenCanGoBack(control))
        return kPictureAtTopLeft;
    return kNotBack;
}

// A tap at the control's centre would land on it.
bool reachable(UIControl& control) {
    const CGRect f = screenFrameOf(control);
    const CGPoint centre{CGRectGetMidX(f), CGRectGetMidY(f)};
    auto window = frontWindowAt(centre);
    if (!window || window.get() != control.windowPointer()) return false;
    auto hit = window->hitTest({centre.x - window->frame().origin.x, centre.y - window->frame().origin.y}, nullptr);
    for (UIView* v = hit.get(); v; v = v->superviewPointer())
        if (v == &control) return true;
    return false;
}

struct BackCandidate {
    std::shared_ptr<UIControl> control;
    BackRank rank;
};

void collectBackControls(UIView& view, std::vector<BackCandidate>& out) {
    if (view.isHidden() || view.alpha() <= 0.01 || !view.isUserInteractionEnabled()) return;
    if (auto* control = dynamic_cast<UIControl*>(&view); control && control->isEnabled()) {
        const BackRank rank = backRank(*control);
        if (rank != kNotBack && reachable(*control)) out.push_back({control->self<UIControl>(), rank});
    }
    for (auto& sub : view.subviews()) collectBackControls(*sub, out);
}

bool tapBackControl() {
    std::vector<BackCandidate> found;
    for (auto& w : UIApplication::sharedApplication()->windows()) {
        if (w->isHidden()) continue;
        w->layoutIfNeeded();
        collectBackControls(*w, found);
    }
    if (found.empty()) return false;
    // The frontmost control decides where the screen's controls are; beside it, the best one.
    UIView* place = found.back().control->superviewPointer();
    const BackCandidate* best = &found.back();
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (it->control->superviewPointer() == place && it->rank < best->rank) best = &*it;
    auto control = best->control;
    const CGRect f = screenFrameOf(*control);
    yv::UITouchSimulation::tap({CGRectGetMidX(f), CGRectGetMidY(f)});
    return true;
}
}  // namespace

bool goBack() {
    auto& menu = UIMenuController::sharedMenuController();
    if (menu.isMenuVisible()) {
        menu.hideMenu();
        return true;
    }
    if (auto alert = UIAlertView::visibleAlertView()) {
        const int64_t cancel = alert->cancelButtonIndex();
        return cancel >= 0 && alert->tapButtonAtIndex(cancel);
    }
    if (auto sheet = UIActionSheet::visibleActionSheet()) {
        const int64_t cancel = sheet->cancelButtonIndex();
        return cancel >= 0 && sheet->tapButtonAtIndex(cancel);
    }
    if (UIKeyboard::isVisible()) {
        auto responder = UIResponder::currentFirstResponder();
        windowInputState().composition = {};
        return responder && responder->resignFirstResponder();
    }
    return tapBackControl();
}

CGRect textInputRect() {
    auto t = editedText();
    if (!t) return CGRectZero;
    UIView& view = t.input->textInputView();
    UIWindow* window = view.windowPointer();
    if (!window) return CGRectZero;
    // A field's caret; a text view's visible area.
    CGRect r = view.bounds();
    if (!t.input->isMultiline()) {
        r = t.input->caretRectForIndex(t.selection().location);
        r.size.width = 1;
    }
    r = view.convertRectToView(r, nullptr);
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
