/*
 * Carries out key moves, deletion, clipboard commands, the edit menu and touch selection on an
 * object that implements UITextInput. It works through that interface: geometry calls turn points
 * into indexes and back, setSelectedRange moves the selection, and replaceRangeWithText changes
 * the text. A range doesn't say which of its ends is moving, so a record shared by all inputs
 * keeps the fixed end; code here sets the selection first and then calls remember. TouchTracker
 * turns one touch into a caret, a drag selection or a long press that leads to showMenu.
 */
#include "platform/uikit/UITextInput.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextBoundaries.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace yv::TextEditing {
namespace {
constexpr double kLongPressSeconds = 0.5;
constexpr double kTapSlop = 10;  // points a touch may move and still be a tap or a long press

// The selection the keys or a drag last made, and its fixed end; and the column Up and Down
// keep. Forgotten as soon as the input's selection is another one (typing, code, a click).
struct SelectionMemory {
    // Weak, because this record outlives the inputs and must not keep a closed one alive.
    std::weak_ptr<NSObject> input;
    // Compared with the input's present selection to tell whether the rest of the record still
    // holds.
    NSRange selection{};
    // The end that stays put while extending; the other end of the selection is the one that
    // moves.
    uint64_t anchor = 0;
    bool hasGoal = false;
    // An x in the input's own coordinates, meaningful only while hasGoal is true.
    double goalX = 0;
};
SelectionMemory& selectionMemory() {
    // Allocated once and never destroyed, so it can still be used while other statics are torn
    // down at exit.
    static auto* m = new SelectionMemory();
    return *m;
}

// The view object stands for the input, because that is what can be held weakly and compared.
std::weak_ptr<NSObject> identity(UITextInput& input) { return input.textInputView().weak_from_this(); }

bool remembered(UITextInput& input) {
    const auto& m = selectionMemory();
    // An input that has gone locks to null and matches nothing. A selection changed elsewhere also
    // fails the test, so no one has to reset the record.
    return m.input.lock().get() == static_cast<NSObject*>(&input.textInputView()) &&
           m.selection == input.selectedRange();
}

// Call it after setSelectedRange: it reads the selection back from the input, and recording an
// older one would make remembered() fail. Leaving out the goal forgets the column.
void remember(UITextInput& input, uint64_t anchor, bool hasGoal = false, double goalX = 0) {
    auto& m = selectionMemory();
    m.input = identity(input);
    m.selection = input.selectedRange();
    m.anchor = anchor;
    m.hasGoal = hasGoal;
    m.goalX = goalX;
}

// Takes the ends in either order: 7 and 3 give location 3, length 4.
NSRange between(uint64_t a, uint64_t b) { return {std::min(a, b), a > b ? a - b : b - a}; }

uint64_t length(UITextInput& input) { return yv::Text::utf16Length(input.text()); }

// The caret place on the line above or below the one holding `from`, nearest column `x`; the
// text's start or end when there is no such line.
uint64_t lineAboveOrBelow(UITextInput& input, uint64_t from, double x, bool up) {
    const CGRect caret = input.caretRectForIndex(from);
    // Probes one point beyond the caret's box. For a caret from y 20 to 40 that is 19 going up and
    // 41 going down.
    const double y = up ? CGRectGetMinY(caret) - 1 : CGRectGetMaxY(caret) + 1;
    const uint64_t to = input.indexAtPoint({x, y});
    // If the probe lands on the line it started from, there is no further line, and the caret goes
    // to the very start or end.
    if (std::abs(input.caretRectForIndex(to).origin.y - caret.origin.y) < 0.5) return up ? 0 : length(input);
    return to;
}

uint64_t lineEdge(UITextInput& input, uint64_t from, bool end) {
    const CGRect caret = input.caretRectForIndex(from);
    // An x far beyond either side makes the hit test settle on the first or last place of the line
    // at the caret's height.
    return input.indexAtPoint({end ? 1e7 : -1e7, CGRectGetMidY(caret)});
}

std::shared_ptr<UIView> viewOf(UITextInput& input) { return input.textInputView().self<UIView>(); }

// Runs `action` on the input behind a weak reference, if it is still there.
std::function<void()> onInput(UITextInput& input, void (*action)(UITextInput&)) {
    // A menu item may be chosen after its input is gone; then nothing runs. The cast works only if
    // the view itself implements UITextInput, so textInputView must return the input's own object.
    return [weak = identity(input), action] {
        auto alive = weak.lock();
        if (auto* in = dynamic_cast<UITextInput*>(alive.get())) action(*in);
    };
}

CGRect screenRect(UIView& view, CGRect r) {
    // The 2 point margin keeps a caret at the very edge from being clipped away.
    r = CGRectIntersection(r, CGRectInset(view.bounds(), -2, -2));
    // A target scrolled out of sight is replaced by a point in the middle of the view, so the menu
    // still has somewhere to point.
    if (CGRectIsNull(r) || CGRectIsEmpty(r)) r = {{CGRectGetMidX(view.bounds()), CGRectGetMidY(view.bounds())}, {0, 0}};
    r = view.convertRectToView(r, nullptr);
    // The conversion ends in window coordinates; the window's own position turns them into screen
    // coordinates.
    if (UIWindow* w = view.windowPointer()) r = CGRectOffset(r, w->frame().origin.x, w->frame().origin.y);
    return r;
}
}  // namespace

// Works out a fixed end (anchor) and a moving end (active), finds the target from the moving end,
// then selects from anchor to target or just places the caret.
void move(UITextInput& input, Move m, bool byWord, bool extend) {
    auto keep = viewOf(input);
    const NSRange sel = input.selectedRange();
    const uint64_t n = length(input);
    const bool backward = m == Move::Left || m == Move::Up || m == Move::LineStart;
    uint64_t anchor = sel.location, active = sel.location;
    if (sel.length > 0) {
        if (remembered(input)) {
            anchor = selectionMemory().anchor;
            // The moving end is the one that isn't the anchor: for location 3, length 4 and anchor
            // 7 it is 3.
            active = anchor == sel.location ? NSMaxRange(sel) : sel.location;
        } else {
            // With no record, the ends are chosen so that extending makes the selection grow in
            // the direction of the move.
            anchor = backward ? NSMaxRange(sel) : sel.location;
            active = backward ? sel.location : NSMaxRange(sel);
        }
        if (!extend) {
            // An arrow collapses the selection to its side; other moves start from that side.
            active = backward ? sel.location : NSMaxRange(sel);
            // For location 3 and length 4, Left stops at 3 and Right at 7 without stepping a
            // further character.
            if ((m == Move::Left || m == Move::Right) && !byWord) {
                input.setSelectedRange({active, 0});
                input.scrollIndexToVisible(active);
                remember(input, active);
                return;
            }
        }
    }
    // Converted to UTF-16 so that the boundary functions use the same indexes as the selection.
    const std::u16string text = yv::Text::toUTF16(input.text());
    const bool secure = input.isTextSecure();
    bool vertical = false;
    double goalX = 0;
    uint64_t target = active;
    switch (m) {
        case Move::Left:
            // In secure text a word move runs to the start or end; stopping at words would show
            // where the spaces are.
            target = byWord ? (secure ? 0 : yv::TextBoundaries::previousWordStart(text, active))
                            : yv::TextBoundaries::previousCharacter(text, active);
            break;
        case Move::Right:
            target = byWord ? (secure ? n : yv::TextBoundaries::nextWordEnd(text, active))
                            : yv::TextBoundaries::nextCharacter(text, active);
            break;
        case Move::Up:
        case Move::Down:
            // With a single line there is nothing above or below, so Up goes to the start and Down
            // to the end.
            if (!input.isMultiline()) {
                target = m == Move::Up ? 0 : n;
                break;
            }
            vertical = true;
            // A run of vertical moves keeps its first column: starting at x 120 and crossing a
            // line that ends at 40, the next long line is entered at 120 again. Other moves record
            // no goal, so the next run starts afresh.
            goalX = remembered(input) && selectionMemory().hasGoal ? selectionMemory().goalX
                                                                   : input.caretRectForIndex(active).origin.x;
            target = lineAboveOrBelow(input, active, goalX, m == Move::Up);
            break;
        case Move::LineStart:
        case Move::LineEnd:
            // The byWord form goes to the start or end of the whole text, even in a multiline
            // input.
            if (byWord || !input.isMultiline())
                target = m == Move::LineStart ? 0 : n;
            else
                target = lineEdge(input, active, m == Move::LineEnd);
            break;
    }
    target = std::min(target, n);
    input.setSelectedRange(extend ? between(anchor, target) : NSRange{target, 0});
    // Follows the moving end, which may be the start of the selection.
    input.scrollIndexToVisible(target);
    remember(input, extend ? anchor : target, vertical, goalX);
}

// Deletes the selection, or the character after the caret. Returns false when the input isn't
// editable or the caret is at the end; otherwise the input's own answer.
bool deleteForward(UITextInput& input) {
    auto keep = viewOf(input);
    if (!input.isTextEditable()) return false;
    NSRange r = input.selectedRange();
    if (r.length == 0) {
        const uint64_t next = yv::TextBoundaries::nextCharacter(yv::Text::toUTF16(input.text()), r.location);
        if (next <= r.location) return false;
        // The length covers the whole character, which can be more than one UTF-16 unit.
        r.length = next - r.location;
    }
    return input.replaceRangeWithText(r, "");
}

void selectAll(UITextInput& input) {
    auto keep = viewOf(input);
    input.setSelectedRange({0, length(input)});
    // With the anchor at 0, a following extended move changes the end of the selection.
    remember(input, 0);
}

void selectWordAt(UITextInput& input, uint64_t index) {
    auto keep = viewOf(input);
    // Selecting a single word would give away where it begins and ends, so secure text is selected
    // whole.
    if (input.isTextSecure()) {
        selectAll(input);
        return;
    }
    const NSRange word = yv::TextBoundaries::wordAt(yv::Text::toUTF16(input.text()), index);
    input.setSelectedRange(word);
    // The word's start is the fixed end, so extending afterwards moves its end.
    remember(input, word.location);
}

bool copy(UITextInput& input) {
    const NSRange r = input.selectedRange();
    // Refuses secure text as well as an empty selection. Because cut depends on this answer,
    // neither can be cut.
    if (r.length == 0 || input.isTextSecure() || !input.isTextSelectable()) return false;
    UIPasteboard::generalPasteboard().setString(yv::Text::utf16Substring(input.text(), r.location, r.length));
    return true;
}

bool cut(UITextInput& input) {
    auto keep = viewOf(input);
    // Copies first and deletes only if that worked, so text isn't removed without reaching the
    // pasteboard.
    if (!input.isTextEditable() || !copy(input)) return false;
    return input.replaceRangeWithText(input.selectedRange(), "");
}

bool paste(UITextInput& input) {
    auto keep = viewOf(input);
    if (!input.isTextEditable()) return false;
    const auto text = UIPasteboard::generalPasteboard().string();
    // An empty string is refused, since inserting it would just delete the selection.
    if (!text || text->empty()) return false;
    return input.replaceRangeWithText(input.selectedRange(), *text);
}

namespace {
struct MenuEntry {
    const char* title;
    // A plain function pointer with no captures; onInput pairs it with a weak reference to the
    // input when the menu is built.
    void (*action)(UITextInput&);
};

// Builds the list for the present selection and pasteboard. Both menuItemTitles and showMenu use
// it, so the titles reported match the menu shown.
std::vector<MenuEntry> menuEntries(UITextInput& input) {
    std::vector<MenuEntry> out;
    const NSRange sel = input.selectedRange();
    // Text that can't be selected is treated like secure text here, which rules out cut and copy.
    const bool secure = input.isTextSecure() || !input.isTextSelectable(), editable = input.isTextEditable();
    if (!input.isTextSelectable()) {
        // Nothing to select: only pasting.
    } else if (sel.length == 0) {
        if (!input.text().empty()) {
            out.push_back({"选择", [](UITextInput& in) {
                               selectWordAt(in, in.selectedRange().location);
                               // Shows the menu again after selecting, now with the entries that
                               // suit a selection.
                               showMenu(in);
                           }});
            out.push_back({"全选", [](UITextInput& in) {
                               selectAll(in);
                               showMenu(in);
                           }});
        }
    } else if (!secure) {
        if (editable) out.push_back({"剪切", [](UITextInput& in) { cut(in); }});
        out.push_back({"拷贝", [](UITextInput& in) { copy(in); }});
    }
    if (editable) {
        const auto pasted = UIPasteboard::generalPasteboard().string();
        // Offered only when the pasteboard holds text, the same condition that paste checks.
        if (pasted && !pasted->empty()) out.push_back({"粘贴", [](UITextInput& in) { paste(in); }});
    }
    return out;
}
}  // namespace

std::vector<std::string> menuItemTitles(UITextInput& input) {
    std::vector<std::string> out;
    for (const auto& e : menuEntries(input)) out.emplace_back(e.title);
    return out;
}

// Returns false, showing nothing, when the input isn't in a window or no entry applies.
bool showMenu(UITextInput& input) {
    auto view = viewOf(input);
    if (!view || !view->windowPointer()) return false;
    std::vector<UIMenuItem> items;
    for (const auto& e : menuEntries(input)) items.push_back({e.title, onInput(input, e.action)});
    if (items.empty()) return false;
    const NSRange sel = input.selectedRange();
    CGRect target = CGRectNull;
    // Joins the boxes of a selection that spans lines, so the menu points at all of it. With
    // nothing selected the result stays null and the caret is used.
    for (const CGRect& r : input.selectionRectsForRange(sel)) target = CGRectUnion(target, r);
    if (CGRectIsNull(target)) target = input.caretRectForIndex(sel.location);
    UIMenuController::sharedMenuController().showMenu(std::move(items), screenRect(*view, target), view);
    return true;
}

void inputChanged(UITextInput& input) {
    auto& menu = UIMenuController::sharedMenuController();
    // Hides the menu only when it belongs to this input; a change in one input leaves another's
    // menu open.
    if (menu.isMenuVisible() && menu.owner().get() == static_cast<NSObject*>(&input.textInputView())) menu.hideMenu();
}

void drawSelectionHandles(yv::Canvas& canvas, const CGRect& start, const CGRect& end, const UIColor& tint) {
    constexpr double kBar = 2, kDot = 7;
    canvas.fillRect({{start.origin.x - kBar / 2, start.origin.y}, {kBar, start.size.height}}, tint);
    canvas.fillRect({{end.origin.x - kBar / 2, end.origin.y}, {kBar, end.size.height}}, tint);
    // The start dot sits above its bar and the end dot below, each overlapping the bar by a point
    // so they join.
    canvas.fillEllipse({{start.origin.x - kDot / 2, start.origin.y - kDot + 1}, {kDot, kDot}}, tint);
    canvas.fillEllipse({{end.origin.x - kDot / 2, CGRectGetMaxY(end) - 1}, {kDot, kDot}}, tint);
}

void drawMarkedText(yv::Canvas& canvas, const std::vector<CGRect>& boxes, const UIColor& color) {
    // A thin line at the foot of the line box, under the descenders, as desktop text views
    // underline what an input method composes.
    for (const CGRect& box : boxes)
        canvas.fillRect({{box.origin.x, CGRectGetMaxY(box) - 1.5}, {box.size.width, 1}}, color);
}

void resetForTesting() { selectionMemory() = SelectionMemory(); }

// ---- touches ----

TouchTracker::~TouchTracker() { cancelLongPress(); }

void TouchTracker::cancelLongPress() {
    if (longPressTask_) yv::RunLoop::main().cancel(longPressTask_);
    // Zero means that no task is pending, which makes calling this twice harmless.
    longPressTask_ = 0;
}

void TouchTracker::touchesBegan(UITextInput& input, const UITouch& touch) {
    auto keep = viewOf(input);
    UIView& view = input.textInputView();
    cancelLongPress();
    start_ = last_ = touch.locationInView(&view);
    down_ = true;
    dragging_ = moved_ = longPressed_ = false;
    // The task reaches the tracker through its input, held weakly, and acts only if the touch it
    // was started for is still the one down.
    longPressTask_ =
        yv::RunLoop::main().postDelayed(kLongPressSeconds, [weak = identity(input), number = ++touchNumber_] {
            auto alive = weak.lock();
            if (auto* in = dynamic_cast<UITextInput*>(alive.get())) in->touchTracker().longPressed(*in, number);
        });
    // An input that isn't being edited yet gets no caret here; only the long-press timer runs, and
    // the input decides on lifting whether to begin.
    if (!view.isFirstResponder()) return;
    const uint64_t index = input.indexAtPoint(start_);
    if (touch.tapCount() >= 2) {
        // Returns with dragging_ still false, so moving the finger after a double tap leaves the
        // word selected.
        selectWordAt(input, index);
        return;
    }
    input.setSelectedRange({index, 0});
    input.scrollIndexToVisible(index);
    remember(input, index);
    // The drag measures from this index, however far the finger travels.
    anchor_ = index;
    dragging_ = true;
}

// Starts editing if needed, makes sure there is something suitable under the finger, then shows
// the menu. Returns false if editing was refused or no menu could be shown.
bool pressAndHold(UITextInput& input, uint64_t index) {
    auto keep = viewOf(input);
    const bool readOnly = !input.isTextEditable();
    if (!input.textInputView().isFirstResponder()) {
        if (!input.beginEditingWithCaretAt(index)) return false;
        if (readOnly) selectWordAt(input, index);
    } else {
        const NSRange sel = input.selectedRange();
        // Both ends count as inside: for location 3 and length 4, indexes 3 to 7 keep the
        // selection, so the menu acts on it.
        const bool onSelection = sel.length > 0 && index >= sel.location && index <= NSMaxRange(sel);
        if (!onSelection && readOnly) {
            selectWordAt(input, index);
        } else if (!onSelection) {
            input.setSelectedRange({index, 0});
            remember(input, index);
        }
    }
    return showMenu(input);
}

void TouchTracker::longPressed(UITextInput& input, uint64_t number) {
    // The task has run, so its number is dropped before anything tries to cancel it.
    longPressTask_ = 0;
    if (number != touchNumber_ || !down_ || moved_) return;
    auto keep = viewOf(input);
    longPressed_ = true;
    // Moving the finger afterwards must not change the selection the menu was opened for.
    dragging_ = false;
    pressAndHold(input, input.indexAtPoint(last_));
}

void TouchTracker::touchesMoved(UITextInput& input, const UITouch& touch) {
    auto keep = viewOf(input);
    last_ = touch.locationInView(&input.textInputView());
    // Once past 10 points the touch counts as moved for good, even if it returns. An offset of 6
    // and 8 is exactly 10 and still a tap.
    if (std::hypot(last_.x - start_.x, last_.y - start_.y) > kTapSlop) {
        moved_ = true;
        cancelLongPress();
    }
    if (!dragging_ || !moved_) return;
    const uint64_t index = input.indexAtPoint(last_);
    // Works on either side of the anchor, so a drag may cross its starting point.
    input.setSelectedRange(between(anchor_, index));
    input.scrollIndexToVisible(index);
    remember(input, anchor_);
}

bool TouchTracker::touchesEnded(UITextInput& input, const UITouch& touch) {
    last_ = touch.locationInView(&input.textInputView());
    cancelLongPress();
    // True tells the caller not to begin editing for this touch: a long press has handled it, or
    // the input was already first responder.
    const bool taken = longPressed_ || input.textInputView().isFirstResponder();
    down_ = dragging_ = false;
    return taken;
}

void TouchTracker::touchesCancelled() {
    // The timer has to go too, or a cancelled touch would leave a task waiting for nothing.
    cancelLongPress();
    down_ = dragging_ = false;
}
}  // namespace yv::TextEditing
