#include "platform/uikit/UIWindowInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyCommand.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"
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
};

EditedText editedText() {
    EditedText t;
    t.responder = UIResponder::currentFirstResponder();
    t.input = dynamic_cast<UITextInput*>(t.responder.get());
    return t;
}

// The wheel's drag of one scroll view.
struct WheelDrag {
    std::weak_ptr<UIScrollView> view;
    RunLoop::TaskId end{};
    bool ending = false;
    double began = 0;
    CGPoint startOffset{};
};

struct WindowInputState {
    WheelDrag wheel;
    uint64_t inputMethodResets = 0;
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

// Whether a person sees the view: in a window that shows, it and every view around it shown.
bool seenOnScreen(const UIView& view) {
    UIWindow* window = view.windowPointer();
    if (!window || window->isHidden()) return false;
    for (const UIView* v = &view; v; v = v->superviewPointer())
        if (v->isHidden() || v->alpha() <= 0.01) return false;
    return true;
}

// The UTF-16 units of the first `characters` characters (code points) of `text`.
uint64_t utf16UnitsOf(const std::string& text, int64_t characters) {
    uint64_t units = 0;
    for (size_t i = 0; i < text.size() && characters > 0; --characters) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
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

void composeText(const std::string& composed, int caret, int selected) {
    if (inputMethodUse() != InputMethodUse::Compose) return;
    auto t = editedText();
    const uint64_t length = Text::utf16Length(composed);
    // A part the input method highlights (the segment it converts; fcitx5 highlights the whole
    // composition) is not a selection: the caret stands at its end.
    NSRange within{length, 0};
    if (caret >= 0) within.location = std::min(length, utf16UnitsOf(composed, int64_t{caret} + std::max(selected, 0)));
    // An empty update refused still ends the composition, or the keys would stay the input
    // method's (UISDLEvents.h).
    if (!t.input->setMarkedText(composed, within) && composed.empty()) t.input->unmarkText();
}

void commitText(const std::string& text) {
    // SDL's text input is off then; what comes still (queued before) types nowhere.
    if (inputMethodUse() == InputMethodUse::Off) return;
    auto responder = UIResponder::currentFirstResponder();
    auto* keys = dynamic_cast<UIKeyInput*>(responder.get());
    if (!keys) return;
    if (auto* input = dynamic_cast<UITextInput*>(keys); input && input->markedTextRange().length > 0) {
        // The committed text takes the marked text's place; refused whole, its first character
        // (a box that keeps one character); refused too, what was composed goes.
        const std::string first = Text::utf16Prefix(text, utf16UnitsOf(text, 1));
        if (!input->setMarkedText(text, {Text::utf16Length(text), 0}) &&
            (first == text || !input->setMarkedText(first, {Text::utf16Length(first), 0})))
            input->setMarkedText("", {});
        input->unmarkText();
        return;
    }
    if (!text.empty()) keys->insertText(text);
}

bool endComposition() {
    auto t = editedText();
    if (!t || t.input->markedTextRange().length == 0) return false;
    t.input->unmarkText();
    resetInputMethod();
    return true;
}

InputMethodUse inputMethodUse() {
    auto t = editedText();
    if (!t || !t.editable()) return InputMethodUse::Off;
    if (!seenOnScreen(t.input->textInputView())) {
        // A composition does not outlive its input: hidden (a composer closed) is as good as gone.
        if (t.input->markedTextRange().length > 0) {
            t.input->unmarkText();
            resetInputMethod();
        }
        return InputMethodUse::Off;
    }
    const UIKeyboardType keyboard = t.input->keyboardTraits().keyboardType;
    if (t.input->isTextSecure() || keyboard == UIKeyboardType::NumberPad || keyboard == UIKeyboardType::PhonePad)
        return InputMethodUse::Keys;
    return InputMethodUse::Compose;
}

bool composing() {
    auto t = editedText();
    return t && t.input->markedTextRange().length > 0;
}

void resetInputMethod() { ++windowInputState().inputMethodResets; }

uint64_t inputMethodResets() { return windowInputState().inputMethodResets; }

bool editKey(EditKey key, bool shift, bool command) {
    auto t = editedText();
    if (!t) return false;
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
    return yv::TextEditing::cut(*t.input);
}

bool paste() {
    auto t = editedText();
    if (!t) return false;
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
        return yv::TextEditing::pressAndHold(*input,
                                             input->indexAtPoint(v->convertPointFromView(inWindow, window.get())));
    }
    return false;
}

namespace {
// ---- Escape: the screen's back control ----

enum BackRank {
    kBackButton = 0,
    kTitledBack,
    kTitledClose,
    kTitledCancel,
    kPictureAtTopLeft,
    kClosingPicture,
    kNotBack
};

// The controller showing `view` (the nearest one up its superviews).
UIViewController* controllerShowing(const UIView& view) {
    UIViewController* vc = nullptr;
    for (const UIView* v = &view; v && !vc; v = v->superviewPointer()) vc = v->viewControllerPointer();
    return vc;
}

// True when the controller showing `view` was pushed above the root of a navigation stack or was
// presented, or its screen (or the view itself, outside every screen) was laid on a window over
// the window's own screen (a library's login page, a full-screen recorder): it can go back.
bool screenCanGoBack(const UIView& view) {
    UIViewController* shown = controllerShowing(view);
    UIWindow* window = view.windowPointer();
    if (!shown) return window && window->rootViewController();
    for (UIViewController* c = shown; c; c = c->parentViewControllerPointer()) {
        if (c->presentingViewController()) return true;
        if (!c->parentViewControllerPointer() && window && window->rootViewController().get() != c &&
            c->isViewLoaded() && c->view()->superviewPointer() == static_cast<UIView*>(window))
            return true;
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

// The words of a picture's resource name, lower case: "idiomCloseButton.png" is "idiom", "close",
// "button", "png"; "riddleGame_result_closeBtn" is "riddle", "game", "result", "close", "btn".
std::vector<std::string> nameWords(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    char previous = 0;
    for (char c : name) {
        const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
        if (!lower && !upper && !digit) {
            flush();
        } else {
            if (upper && previous >= 'a' && previous <= 'z') flush();
            word += upper ? static_cast<char>(c - 'A' + 'a') : c;
        }
        previous = c;
    }
    flush();
    return words;
}

// A picture that says what it does: its name has the word "close" or "back".
bool closingPicture(const UIImage* picture) {
    if (!picture) return false;
    for (const auto& w : nameWords(picture->name()))
        if (w == "close" || w == "back") return true;
    return false;
}

BackRank backRank(UIControl& control) {
    if (auto* bar = dynamic_cast<UINavigationBar*>(control.superviewPointer());
        bar && bar->backButton().get() == &control)
        return kBackButton;
    auto* button = dynamic_cast<UIButton*>(&control);
    if (!button) return kNotBack;
    const std::string title = yv::Text::trim(button->currentTitle());
    if (title == "返回") return kTitledBack;
    if (title == "关闭" || title == "close" || title == "Close") return kTitledClose;
    if (title == "取消") return kTitledCancel;
    if (!title.empty() || !screenCanGoBack(control)) return kNotBack;
    const CGRect f = screenFrameOf(control);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    if (CGRectGetMaxY(f) <= 64 + 1 && CGRectGetMidX(f) <= screen.size.width / 4) return kPictureAtTopLeft;
    if (closingPicture(button->imageForState(UIControlStateNormal).get()) ||
        closingPicture(button->backgroundImageForState(UIControlStateNormal).get()))
        return kClosingPicture;
    return kNotBack;
}

// A tap at a screen point would land on `view` (or inside it).
bool tapLandsOn(UIView& view, CGPoint p) {
    auto window = frontWindowAt(p);
    if (!window || window.get() != view.windowPointer()) return false;
    auto hit = window->hitTest({p.x - window->frame().origin.x, p.y - window->frame().origin.y}, nullptr);
    for (UIView* v = hit.get(); v; v = v->superviewPointer())
        if (v == &view) return true;
    return false;
}

// A tap at the view's centre would land on it.
bool reachable(UIView& view) {
    const CGRect f = screenFrameOf(view);
    return tapLandsOn(view, {CGRectGetMidX(f), CGRectGetMidY(f)});
}

bool shownHere(const UIView& view) {
    return !view.isHidden() && view.alpha() > 0.01 && view.isUserInteractionEnabled();
}

struct BackCandidate {
    std::shared_ptr<UIControl> control;
    BackRank rank;
};

// Visits the shown views of the shown windows, back to front.
void visitShown(UIView& view, const std::function<void(UIView&)>& visit) {
    if (!shownHere(view)) return;
    visit(view);
    for (auto& sub : view.subviews()) visitShown(*sub, visit);
}

void visitShownWindows(const std::function<void(UIView&)>& visit) {
    for (auto& w : UIApplication::sharedApplication()->windows()) {
        if (w->isHidden()) continue;
        w->layoutIfNeeded();
        visitShown(*w, visit);
    }
}

// The first command for the key along the responder chain, from the first responder or, when
// nothing is being edited, the screen in front.
std::function<void()> commandFor(const std::string& input, UIKeyModifierFlags flags) {
    std::shared_ptr<UIResponder> start = UIResponder::currentFirstResponder();
    if (!start)
        if (UIViewController* screen = UIApplication::sharedApplication()->frontmostScreen())
            start = screen->self<UIResponder>();
    for (UIResponder* r = start.get(); r; r = r->nextResponder())
        for (auto& command : r->keyCommands())
            if (command.input == input && command.modifierFlags == flags && command.action) return command.action;
    return nullptr;
}

// What Escape does when it goes back, and what it does that to.
struct BackAction {
    std::string what;
    std::function<bool()> act;
};

std::optional<BackAction> backControl() {
    std::vector<BackCandidate> found;
    visitShownWindows([&](UIView& v) {
        if (auto* control = dynamic_cast<UIControl*>(&v); control && control->isEnabled()) {
            const BackRank rank = backRank(*control);
            if (rank != kNotBack && reachable(*control)) found.push_back({control->self<UIControl>(), rank});
        }
    });
    if (found.empty()) return std::nullopt;
    // The frontmost control decides where the screen's controls are; beside it, the best one.
    UIView* place = found.back().control->superviewPointer();
    const BackCandidate* best = &found.back();
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (it->control->superviewPointer() == place && it->rank < best->rank) best = &*it;
    auto control = best->control;
    std::string what = "the back button";
    if (auto* button = dynamic_cast<UIButton*>(control.get()); button && best->rank != kBackButton) {
        const auto picture = button->imageForState(UIControlStateNormal)
                                 ? button->imageForState(UIControlStateNormal)
                                 : button->backgroundImageForState(UIControlStateNormal);
        what = !yv::Text::trim(button->currentTitle()).empty()
                   ? "the button \"" + yv::Text::trim(button->currentTitle()) + "\""
                   : "the picture button " + (picture ? picture->name() : std::string("without a picture"));
    }
    return BackAction{what, [control] {
                          const CGRect f = screenFrameOf(*control);
                          yv::UITouchSimulation::tap({CGRectGetMidX(f), CGRectGetMidY(f)});
                          return true;
                      }};
}

// A link of a web page that says it goes back ("返回", "关闭", "取消"): the frontmost one a tap at
// its centre would reach, tapped there.
std::optional<BackAction> backLink() {
    std::optional<BackAction> found;
    visitShownWindows([&](UIView& v) {
        auto* page = dynamic_cast<UIWebView*>(&v);
        if (!page) return;
        const CGRect visible = screenFrameOf(*page);
        for (const auto& link : page->pageLinks()) {
            if (link.text != "返回" && link.text != "关闭" && link.text != "取消") continue;
            CGRect r = page->convertRectToView(link.frame, nullptr);
            if (UIWindow* w = page->windowPointer()) r = CGRectOffset(r, w->frame().origin.x, w->frame().origin.y);
            r = CGRectIntersection(r, visible);
            if (CGRectIsNull(r) || CGRectIsEmpty(r)) continue;
            const CGPoint centre{CGRectGetMidX(r), CGRectGetMidY(r)};
            if (!tapLandsOn(*page, centre)) continue;
            found = BackAction{"the page's link \"" + link.text + "\"", [centre] {
                                   yv::UITouchSimulation::tap(centre);
                                   return true;
                               }};
        }
    });
    return found;
}

// A search bar with text whose screen offers no way back until it is empty (its "取消" reads
// "搜索" then): its text is cleared, as its clear button does, and then the way back is taken.
std::optional<BackAction> clearedSearch() {
    std::shared_ptr<UISearchBar> found;
    visitShownWindows([&](UIView& v) {
        auto* bar = dynamic_cast<UISearchBar*>(&v);
        if (bar && !bar->text().empty() && reachable(*bar)) found = bar->self<UISearchBar>();
    });
    if (!found) return std::nullopt;
    return BackAction{"clearing the search \"" + found->text() + "\"", [found] {
                          found->setText("");
                          if (auto back = backControl()) back->act();
                          return true;
                      }};
}

// A view laid over the whole screen that goes when tapped (a guide shown on a first visit): the
// frontmost view that is not a screen's own view, covers the screen and takes taps with a tap
// recogniser, tapped at its centre where the tap lands on no control.
std::optional<BackAction> tappedAwayCover() {
    std::shared_ptr<UIView> found;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    visitShownWindows([&](UIView& v) {
        if (dynamic_cast<UIWindow*>(&v) || v.viewControllerPointer()) return;
        const bool taps = std::any_of(v.gestureRecognizers().begin(), v.gestureRecognizers().end(), [](auto& r) {
            return r->isEnabled() && dynamic_cast<UITapGestureRecognizer*>(r.get());
        });
        if (taps && CGRectContainsRect(CGRectInset(screenFrameOf(v), -0.5, -0.5), screen)) found = v.self<UIView>();
    });
    if (!found) return std::nullopt;
    const CGPoint centre{CGRectGetMidX(screen), CGRectGetMidY(screen)};
    auto window = frontWindowAt(centre);
    if (!window || window.get() != found->windowPointer()) return std::nullopt;
    auto hit = window->hitTest({centre.x - window->frame().origin.x, centre.y - window->frame().origin.y}, nullptr);
    for (UIView* v = hit.get(); v && v != found.get(); v = v->superviewPointer())
        if (dynamic_cast<UIControl*>(v)) return std::nullopt;
    if (!hit || !(hit.get() == found.get() || hit->isDescendantOfView(found.get()))) return std::nullopt;
    return BackAction{"the cover laid over the screen", [centre] {
                          yv::UITouchSimulation::tap(centre);
                          return true;
                      }};
}

std::optional<BackAction> backAction() {
    auto& menu = UIMenuController::sharedMenuController();
    if (menu.isMenuVisible())
        return BackAction{"the edit menu", [] {
                              UIMenuController::sharedMenuController().hideMenu();
                              return true;
                          }};
    if (auto alert = UIAlertView::visibleAlertView()) {
        const int64_t cancel = alert->cancelButtonIndex();
        if (cancel < 0) return std::nullopt;
        return BackAction{"the alert's \"" + alert->buttonTitleAtIndex(cancel) + "\"",
                          [alert, cancel] { return alert->tapButtonAtIndex(cancel); }};
    }
    if (auto sheet = UIActionSheet::visibleActionSheet()) {
        const int64_t cancel = sheet->cancelButtonIndex();
        if (cancel < 0) return std::nullopt;
        return BackAction{"the action sheet's \"" + sheet->buttonTitleAtIndex(cancel) + "\"",
                          [sheet, cancel] { return sheet->tapButtonAtIndex(cancel); }};
    }
    if (auto command = commandFor(UIKeyInputEscape, 0)) {
        return BackAction{"the screen's own Escape", [command] {
                              command();
                              return true;
                          }};
    }
    if (UIKeyboard::isVisible()) {
        return BackAction{"the keyboard", [] {
                              auto responder = UIResponder::currentFirstResponder();
                              return responder && responder->resignFirstResponder();
                          }};
    }
    if (auto control = backControl()) return control;
    if (auto link = backLink()) return link;
    if (auto search = clearedSearch()) return search;
    return tappedAwayCover();
}
}  // namespace

bool goBack() {
    auto action = backAction();
    return action && action->act();
}

// ---- Return, Tab and the screens' own keys ----

namespace {
// An alert's default button: a lone button, or of a pair beside a cancel button the other one
// (the cancel button sits on the left); none among stacked buttons or a pair without a cancel
// button, where no button is preferred.
int64_t defaultButtonIndex(const UIAlertView& alert) {
    const int64_t n = alert.numberOfButtons();
    if (n == 1) return 0;
    if (n == 2 && alert.cancelButtonIndex() >= 0) return alert.firstOtherButtonIndex();
    return -1;
}

// Editable inputs of the screen in front that a tap could reach, in reading order: in rows from
// the top (inputs whose boxes share height are in one row), each row from the left.
std::vector<std::shared_ptr<UIView>> tabOrder() {
    UIViewController* screen = UIApplication::sharedApplication()->frontmostScreen();
    if (!screen || !screen->isViewLoaded()) return {};
    struct Found {
        std::shared_ptr<UIView> view;
        CGRect frame;
    };
    std::vector<Found> found;
    std::function<void(UIView&)> visit = [&](UIView& v) {
        if (!shownHere(v)) return;
        if (auto* input = dynamic_cast<UITextInput*>(&v);
            input && input->isTextEditable() && v.canBecomeFirstResponder() && reachable(v))
            found.push_back({v.self<UIView>(), screenFrameOf(v)});
        for (auto& sub : v.subviews()) visit(*sub);
    };
    if (UIWindow* window = screen->view()->windowPointer()) window->layoutIfNeeded();
    visit(*screen->view());
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return CGRectGetMinY(a.frame) < CGRectGetMinY(b.frame); });
    std::vector<std::shared_ptr<UIView>> order;
    for (size_t i = 0; i < found.size();) {
        size_t end = i + 1;
        double bottom = CGRectGetMaxY(found[i].frame);
        while (end < found.size() && CGRectGetMinY(found[end].frame) < bottom) {
            bottom = std::max(bottom, CGRectGetMaxY(found[end].frame));
            ++end;
        }
        std::stable_sort(
            found.begin() + static_cast<long>(i), found.begin() + static_cast<long>(end),
            [](const Found& a, const Found& b) { return CGRectGetMinX(a.frame) < CGRectGetMinX(b.frame); });
        for (; i < end; ++i) order.push_back(found[i].view);
    }
    return order;
}
}  // namespace

bool returnKey(bool shift, bool command) {
    if (auto alert = UIAlertView::visibleAlertView()) {
        const int64_t index = defaultButtonIndex(*alert);
        if (index >= 0) alert->tapButtonAtIndex(index);
        return true;
    }
    if (UIActionSheet::visibleActionSheet()) return true;
    const UIKeyModifierFlags flags = (shift ? UIKeyModifierShift : 0) | (command ? UIKeyModifierControl : 0);
    if (auto action = commandFor(UIKeyInputReturn, flags)) {
        // What is composed is typed before the screen acts on the text.
        endComposition();
        action();
        return true;
    }
    return false;
}

bool tabKey(bool backward) {
    if (UIAlertView::visibleAlertView() || UIActionSheet::visibleActionSheet()) return false;
    const auto order = tabOrder();
    if (order.empty()) return false;
    const auto current = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    const auto at = std::find(order.begin(), order.end(), current);
    const size_t n = order.size();
    size_t next = at == order.end() ? (backward ? n - 1 : 0)
                                    : (static_cast<size_t>(at - order.begin()) + (backward ? n - 1 : 1)) % n;
    // An input whose delegate will not let it begin is passed over.
    for (size_t tried = 0; tried < n; ++tried, next = (next + (backward ? n - 1 : 1)) % n) {
        if (order[next] == current) return false;
        if (order[next]->becomeFirstResponder() && order[next]->isFirstResponder()) return true;
    }
    return false;
}

std::string goBackTarget() {
    auto action = backAction();
    return action ? action->what : std::string();
}

CGRect textInputRect() {
    if (inputMethodUse() != InputMethodUse::Compose) return CGRectZero;
    auto t = editedText();
    UIView& view = t.input->textInputView();
    UIWindow* window = view.windowPointer();
    // The caret, in a field and in a text view alike; kept within the view's visible part (a
    // text view scrolled away from it).
    CGRect r = t.input->caretRectForIndex(t.selection().location);
    const CGRect visible = view.bounds();
    r.size.width = 1;
    r.size.height = std::min(r.size.height, visible.size.height);
    r.origin.x =
        std::clamp(r.origin.x, CGRectGetMinX(visible), std::max(CGRectGetMinX(visible), CGRectGetMaxX(visible) - 1));
    r.origin.y = std::clamp(r.origin.y, CGRectGetMinY(visible),
                            std::max(CGRectGetMinY(visible), CGRectGetMaxY(visible) - r.size.height));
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
