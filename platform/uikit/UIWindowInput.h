#pragma once
// What the window mode's mouse wheel and keyboard do to the application, apart from SDL (whose
// events UISDLEvents.h turns into these calls; tests call them with a manual clock):
// - the wheel (or a touchpad's two-finger scroll) drags the scroll view under the pointer that
//   can move that way, with a drag's rules: past the limits at half speed when it bounces,
//   springing back, and settling on a page with paging; the drag ends kWheelEndDelay after the
//   last step, released at the wheel's mean speed over the gesture when paging (one notch
//   turns a page), at rest otherwise;
// - the input method's composition is typed into the text being edited and replaced by each
//   new composition and by the committed text, as the phone platform's marked text is part of
//   the text while it is composed;
// - copy, cut and paste act on the selection of the text field or text view being edited
//   (copy also on a selectable text view), through the general pasteboard; pasting and cutting
//   go through the view's delegate like typing does;
// - Escape taps the back item of the frontmost visible navigation bar that shows one.
// Main thread only.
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

// The input method's text being composed (empty: the composition was dropped), and text it
// committed (or typed without composing).
void composeText(const std::string& composed);
void commitText(const std::string& text);

// The edit menu's actions on the text being edited. Each returns whether it acted.
bool copySelection();
bool cutSelection();
bool paste();

// Taps the back item of the frontmost navigation bar showing one; false when none does.
bool goBack();

// Where the input method's candidate window belongs: the caret of the text being edited (a text
// field's caret, a text view's visible area), in screen points; empty when nothing is edited.
CGRect textInputRect();

// Forgets the composition and the wheel's drag (between tests).
void reset();

}  // namespace yv::WindowInput
