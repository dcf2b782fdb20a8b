#pragma once
// The window mode's input: one SDL event turned into what a finger and the phone's keyboard do.
// The left button presses, drags and releases a touch (a press on the status bar is its tap);
// the wheel scrolls the scroll view under the pointer; typed and composed text goes to the first
// responder (UIWindowInput.h); Backspace and Return type; Ctrl+C, Ctrl+X and Ctrl+V copy, cut
// and paste; Escape goes back; F5 shakes the phone. Kept apart from the window's frame loop so
// that tests can drive it with synthetic events.
#include <memory>

union SDL_Event;

namespace yv {
class ClipboardBackend;

struct SDLInputState {
    double zoom = 1;    // window pixels per point
    int touch = 0;      // the touch the left button holds down, 0: none
    bool quit = false;  // the window was asked to close
};

void dispatchSDLEvent(const SDL_Event& event, SDLInputState& state);

// Tells the input method where the candidate window belongs (the caret of the text being
// edited), in window pixels; does nothing when that has not changed.
void updateSDLTextInputRect(const SDLInputState& state);

// The desktop's clipboard through SDL (needs SDL's video started).
std::shared_ptr<ClipboardBackend> makeSDLClipboard();
}  // namespace yv
