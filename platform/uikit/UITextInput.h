#pragma once
// Editing a text input (text fields and text views) as on the phone, by the desktop's keys, the
// mouse as a finger, the on-screen keyboard and the edit menu. The inputs implement UITextInput;
// yv::TextEditing holds what they share.
//
// - Keys: the arrows move the caret by a character (with Ctrl by a word), Up and Down by a line
//   in a text view (to the start and end in a field), Home and End to the start and end of the
//   line (with Ctrl of the text); with Shift each extends the selection from its fixed end
//   instead. An arrow without Shift collapses a selection to its side. Delete removes the
//   selection or the character after the caret; Backspace the selection or the one before.
// - Touches on an input being edited: a touch places the caret and a drag selects from there;
//   a double tap selects the word (yv::TextBoundaries::wordAt). A touch on an input not being
//   edited makes it editable with the caret where it lifted. A long press (0.5 s without moving
//   10 points) makes the input editable if it is not, places the caret (unless it presses on the
//   selection) and shows the edit menu; so does a right click (yv::WindowInput). Text that can
//   only be selected (a text view that is not editable) takes the long press and the right click
//   by selecting the word there instead of placing a caret, and shows no caret.
// - The edit menu offers, as the phone does: with a caret, "选择" and "全选" when there is text;
//   with a selection, "剪切" (editable inputs) and "拷贝", both never in a secure field; "粘贴" when
//   the input is editable and the pasteboard holds text. "选择" selects the word at the caret (or
//   the one before it) and "全选" everything, and both show the menu again for the selection.
// - Every change goes through replaceRangeWithText, which asks the input's delegate with the range
//   it replaces (so a field's length limit holds for pasting and deleting too).
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITextInputTraits.h"

class UIView;
class UITouch;
class UIColor;
namespace yv {
class Canvas;
}
namespace yv::TextEditing {
class TouchTracker;
}

struct UITextInputKeyboardTraits {
    UIKeyboardType keyboardType = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType = UIReturnKeyType::Default;
    bool enablesReturnKeyAutomatically = false;
};

class UITextInput : public UIKeyInput {
public:
    virtual const std::string& text() const = 0;
    // The caret (length 0) or the selection, in UTF-16 units.
    virtual NSRange selectedRange() const = 0;
    virtual void setSelectedRange(NSRange range) = 0;
    // Replaces `range` with `text` as typing does: the delegate is asked first (false when it
    // refuses, or the input cannot be edited); then the text changes, the caret goes after the
    // new text and the input tells its listeners.
    virtual bool replaceRangeWithText(NSRange range, const std::string& text) = 0;
    // Whether the user may change the text; whether it is shown as bullets (nothing is copied).
    virtual bool isTextEditable() const = 0;
    virtual bool isTextSecure() const { return false; }
    // Whether its text may be selected and copied at all (a text view may say no).
    virtual bool isTextSelectable() const { return true; }
    // Whether lines follow one another (a text view): Up and Down move between lines.
    virtual bool isMultiline() const { return false; }
    // Becomes the first responder (as a tap does) with the caret at `index` instead of the text's
    // end, before the delegate hears that editing began (so it may still select otherwise).
    virtual bool beginEditingWithCaretAt(uint64_t index) = 0;

    // The input method's marked text: the part of the text it is composing (length 0: none). It
    // is text like any other (the delegate is asked before it changes, listeners hear of it) and
    // is drawn underlined. Each composition is asked about as one change from the text without
    // it (a box that keeps one character takes a composition of any length while it is empty). Anything else that
    // changes the text or the selection, or editing ending, leaves it in the text as typed and asks the window to reset
    // the input method (yv::WindowInput::resetInputMethod), as the phone's text views commit their marked text.
    virtual NSRange markedTextRange() const = 0;
    // Replaces the marked text (none: the selection) with `text`, which becomes the marked text,
    // `selected` (a range within it, clamped) becoming the selection. The same text again only
    // moves the selection; empty text removes the marked text. Returns false when the change is
    // refused (the delegate, an input that cannot be edited): the marked text stays as it was.
    virtual bool setMarkedText(const std::string& text, NSRange selected) = 0;
    // The marked text stays as typed text (the input method committed it).
    virtual void unmarkText() = 0;

    // Geometry, in the input view's own coordinates: the caret before `index`; the boxes of a
    // range; the caret place nearest a point.
    virtual CGRect caretRectForIndex(uint64_t index) = 0;
    virtual std::vector<CGRect> selectionRectsForRange(NSRange range) = 0;
    virtual uint64_t indexAtPoint(CGPoint point) = 0;
    // Brings the caret at `index` into view (a field scrolls its text, a text view itself).
    virtual void scrollIndexToVisible(uint64_t index) = 0;

    virtual UIView& textInputView() = 0;
    virtual UITextInputKeyboardTraits keyboardTraits() const = 0;
    // The input's touches (yv::TextEditing::TouchTracker).
    virtual yv::TextEditing::TouchTracker& touchTracker() = 0;
};

namespace yv::TextEditing {

enum class Move { Left, Right, Up, Down, LineStart, LineEnd };
// Moves the caret, or with `extend` the selection's moving end. `byWord`: Left and Right by a
// word, LineStart and LineEnd to the text's start and end.
void move(UITextInput& input, Move move, bool byWord, bool extend);
bool deleteForward(UITextInput& input);
void selectAll(UITextInput& input);
// Selects the piece of text a double tap at `index` takes (a secure field: all of it).
void selectWordAt(UITextInput& input, uint64_t index);

// The pasteboard. Copy needs a selection outside a secure field; cut an editable input too;
// paste an editable input and text on the pasteboard. Each returns whether it acted.
bool copy(UITextInput& input);
bool cut(UITextInput& input);
bool paste(UITextInput& input);

// A long press or a right click at `index`: an input not being edited begins (text that can only
// be selected: with the word there selected), a press beside the selection moves the caret there
// (selects the word there), and the edit menu shows; false when no menu could show.
bool pressAndHold(UITextInput& input, uint64_t index);
// The edit menu: the items that apply now (see above), shown pointing at the selection or caret;
// false when none applies.
std::vector<std::string> menuItemTitles(UITextInput& input);
bool showMenu(UITextInput& input);
// Hides the edit menu when it was shown for `input` (its text or selection changed).
void inputChanged(UITextInput& input);

// The marked text's underline under each of its boxes (one a line), in the text's colour.
void drawMarkedText(yv::Canvas& canvas, const std::vector<CGRect>& boxes, const UIColor& color);
// The selection as the phone draws it, over the tinted band: a bar at each end, with a dot on
// top of the first and under the last. The carets are those before the first and after the last
// selected character.
void drawSelectionHandles(yv::Canvas& canvas, const CGRect& startCaret, const CGRect& endCaret, const UIColor& tint);

// The touches of one text input: see above. The inputs hand their touches over; `touchesBegan`
// returns whether the input took the touch for editing (the caller then leaves it alone).
class TouchTracker {
public:
    TouchTracker() = default;
    TouchTracker(const TouchTracker&) = delete;
    TouchTracker& operator=(const TouchTracker&) = delete;
    ~TouchTracker();

    void touchesBegan(UITextInput& input, const UITouch& touch);
    void touchesMoved(UITextInput& input, const UITouch& touch);
    // True when the touch is over for the input (a long press or an edit already took it);
    // false when the input should treat it as a tap.
    bool touchesEnded(UITextInput& input, const UITouch& touch);
    void touchesCancelled();

private:
    void cancelLongPress();
    void longPressed(UITextInput& input, uint64_t touchNumber);
    uint64_t touchNumber_ = 0;  // counts the touches, so a late long press finds its own
    uint64_t anchor_ = 0;
    CGPoint start_{}, last_{};
    bool down_ = false;
    bool dragging_ = false;     // a touch in the edited input: moves select
    bool moved_ = false;        // went further than a tap may
    bool longPressed_ = false;  // the long press took the touch
    uint64_t longPressTask_ = 0;
};

// Internal, for the inputs: a caret or selection the keys set since the last call keeps its
// fixed end; forgets it for tests.
void resetForTesting();
}  // namespace yv::TextEditing
