#pragma once
// What the window mode's mouse wheel, right button and keyboard do to the application, apart from
// SDL (whose events UISDLEvents.h turns into these calls; tests call them with a manual clock):
// - the wheel (or a touchpad's two-finger scroll) drags the scroll view under the pointer that
//   can move that way, with a drag's rules: past the limits at half speed when it bounces,
//   springing back, and settling on a page with paging; the drag ends kWheelEndDelay after the
//   last step, released at the wheel's mean speed over the gesture when paging (one notch
//   turns a page), at rest otherwise;
// - the input method composes only into a text input being edited that a person sees and that
//   takes any text (inputMethodUse): its composition is the input's marked text (UITextInput.h),
//   put in place of the selection and replaced by each update, repeated ones too, and by the
//   committed text; a composition ends with its input (editing ends, the input is hidden, the
//   text or caret changed otherwise), the marked text staying as typed and the input method
//   being reset (inputMethodResets);
// - the edit keys move the caret and select in the text input being edited (UITextInput.h);
//   Ctrl+A selects all; copy, cut and paste act on its selection through the general pasteboard,
//   pasting and cutting through the input's delegate like typing;
// - the right button is a long press on a text input: the caret goes there (unless it clicks
//   on the selection; an input not yet edited begins editing) and the edit menu shows;
// - Escape takes the screen's back action (see goBack), Return an alert's default button or the
//   screen's own command before it types (returnKey), Tab moves between the screen's inputs
//   (tabKey).
// Main thread only.
#include <cstdint>
#include <string>

#include "platform/graphics/Geometry.h"

namespace yv::WindowInput {

// Quiet time (run loop clock seconds) after the last wheel step that ends the wheel's drag.
inline constexpr double kWheelEndDelay = 0.15;
// Points the content moves per wheel notch.
inline constexpr double kWheelPointsPerNotch = 40;

// One wheel step at `point` (screen points); `notches` as SDL reports them (positive y: away
// from the user, which moves the content down, showing what lies above). Returns false when no
// scroll view under the point can move that way.
bool scrollWheel(CGPoint point, CGPoint notches);

// The input method's text being composed (empty: the composition was dropped), with its caret
// `caret` characters (code points) into it and the `selected` characters after it highlighted
// (caret -1: at its end); the highlighted part is not selected: the caret stands at its end (the
// composition is drawn underlined with a caret, never as a selection); nothing unless inputMethodUse() is Compose. And
// text it committed (or typed without composing), which takes the place of the marked text when there is one (refused
// whole: its first character, as a box that keeps one character takes it; nothing when inputMethodUse() is Off).
void composeText(const std::string& composed, int caret = -1, int selected = 0);
void commitText(const std::string& text);

// What the window's input method is for the text input being edited now:
// - Off: nothing is edited (or text that can only be selected, or an input no one sees): no
//   input method, no candidate window;
// - Keys: secure entry and the number and phone pads: the desktop's keys type their characters,
//   without composing (a password never shows in the input method's window);
// - Compose: the input method composes into the input, its candidate window at the caret.
// A composition whose input is no longer seen ends here (see above).
enum class InputMethodUse { Off, Keys, Compose };
InputMethodUse inputMethodUse();
// Whether the input method is composing into the text edited (it has marked text).
bool composing();
// Ends the composition as typed, as the phone does when its input loses focus (a click anywhere,
// a Ctrl chord begun): the marked text stays and the input method is reset. Returns whether
// there was one.
bool endComposition();
// The window resets the input method (it forgets what it composed and closes its candidate
// window) each time this count grows; resetInputMethod asks for it.
uint64_t inputMethodResets();
void resetInputMethod();

// The keys that edit: `shift` extends the selection, `command` (Ctrl) moves the arrows by a word
// and Home and End to the text's ends. Backspace and Return type as the on-screen keyboard's keys
// do. Returns whether a text input being edited took the key.
enum class EditKey { Left, Right, Up, Down, Home, End, Backspace, Delete, Return };
bool editKey(EditKey key, bool shift, bool command);
bool selectAll();

// The edit menu's actions on the text being edited. Each returns whether it acted.
bool copySelection();
bool cutSelection();
bool paste();

// The right button at `point` (screen points); false when no text input is there (a menu up
// goes away).
bool secondaryClick(CGPoint point);

// Escape: the first of these that applies, and returns whether something was done:
// 1. the edit menu is up: it goes;
// 2. an alert or action sheet is up: its cancel button (nothing when it has none);
// 3. a key command for Escape along the responder chain (UIKeyCommand.h): it runs;
// 4. the keyboard is up: the text input being edited gives it up;
// 5. the screen's back control is tapped as a finger would: of the controls a tap could reach
//    (enabled, shown, the one a tap at its centre lands on), the frontmost one, or beside it
//    (the same superview) the better of: a navigation bar's back button; a button titled "返回",
//    "关闭" (or the developer panel's "close") or "取消" (in that order); on a screen that can go back (pushed onto a
//    navigation stack, presented, or laid on a window over its own screen; a view outside every screen laid on a
//    window that shows one too), a button without a title (a picture) at the screen's top left (within the top
//    bar's 64 points and a quarter of its width), then one anywhere whose picture's name has the word "close" or "back"
//    ("idiomCloseButton.png", "topWorldBackBG.png");
// 6. a web page's link showing "返回", "关闭" or "取消" that a tap at its centre reaches: tapped;
// 7. a search bar with text (whose screen offers its way back only while it is empty): its text
//    is cleared, its delegate hearing the change, and then step 5 is taken;
// 8. a view laid over the whole screen that takes taps (a guide shown on a first visit; not a
//    screen's own view): tapped at the screen's centre, unless a control is there.
// Nothing when none is there.
bool goBack();
// Return: an alert's default button when an alert shows (a lone button, or of a pair the one
// beside the cancel button; none among stacked buttons or a pair without a cancel button), and
// nothing else while an alert or action sheet shows; else the first key command for Return along
// the responder chain (UIKeyCommand.h: a form's submit). Returns false when neither applies: the
// text being edited then takes the key (editKey).
bool returnKey(bool shift, bool command);
// Tab (Shift+Tab: `backward`): the next (previous) editable input of the screen in front begins
// editing, in reading order (rows from the top, each from the left), wrapping; inputs hidden,
// disabled or out of a tap's reach are passed over, as is one whose delegate will not let it
// begin. From no input: the first (last). Nothing while an alert or action sheet shows.
bool tabKey(bool backward);
// What goBack would do now, in words ("the keyboard", "the button \"返回\"", "the picture button
// idiomCloseButton.png", "the page's link \"返回\"", ...); empty when it would do nothing.
std::string goBackTarget();

// Where the input method's candidate window belongs: the caret of the text being edited (in a
// field and a text view alike, within its visible part), in screen points; empty unless
// inputMethodUse() is Compose.
CGRect textInputRect();

// Forgets the wheel's drag (between tests).
void reset();

}  // namespace yv::WindowInput
