#pragma once
// Typing without the input method: the characters a key press types on the desktop's keyboard
// layout, for the inputs that must not compose (secure entry, the number pads; see
// WindowInput::inputMethodUse). SDL's text input always goes through the input method when one
// runs, so while such an input is edited the window stops it and types what the X server's own
// lookup gives each key press, which SDL passes on as a window-system event. Layouts keep their
// characters (Shift, Caps Lock, AltGr); a key held with Ctrl, Alt or Super types nothing (those
// are commands), nor do control characters (Backspace, Return, Tab, Escape: edit keys). Latin-1
// and the layouts' Unicode key symbols only.
#include <string>

union SDL_Event;

namespace yv {

// Whether key presses can be read so: SDL's X11 video runs and the X library is there (a window
// on another video driver keeps SDL's text input on for such inputs instead).
bool sdlKeyTextAvailable();
// Asks SDL for the window-system events that carry key presses (on), or for none (off).
void sdlKeyTextEvents(bool on);
// The text a key press in an SDL_SYSWMEVENT types; empty for any other event.
std::string sdlKeyText(const SDL_Event& event);

}  // namespace yv
