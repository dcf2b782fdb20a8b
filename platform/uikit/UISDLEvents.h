#pragma once
// The window mode's input: one SDL event turned into what a finger and the phone's keyboard do.
// Window pixels become screen points through the window's fit (WindowFit.h). The left button
// presses, drags and releases a touch (a press on the status bar is its tap; held still it is a
// long press); the right button is a long press on a text input (UIWindowInput.h); the wheel
// scrolls the scroll view under the pointer; typed and composed text goes to the first responder;
// the arrows, Home, End, Backspace, Delete and Return edit (with Shift selecting, with Ctrl by
// words and to the text's ends); Ctrl+A selects all; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and
// paste; Escape goes back (WindowInput::goBack); F5 shakes the phone. Kept apart from the
// window's frame loop so that tests can drive it with synthetic events.
#include <memory>

#include "platform/uikit/WindowFit.h"

union SDL_Event;

namespace yv {
class ClipboardBackend;

struct SDLInputState {
    WindowFit fit;      // where the screen is in the window
    int touch = 0;      // the touch the left button holds down, 0: none
    bool quit = false;  // the window was asked to close

    // Input for a window exactly the screen's size at `zoom` (1: the phone's own pixels).
    static SDLInputState atZoom(double zoom);
};

void dispatchSDLEvent(const SDL_Event& event, SDLInputState& state);

// Tells the input method where the candidate window belongs (the caret of the text being
// edited), in window pixels; does nothing when that has not changed.
void updateSDLTextInputRect(const SDLInputState& state);

// The desktop's clipboard through SDL (needs SDL's video started).
std::shared_ptr<ClipboardBackend> makeSDLClipboard();
}  // namespace yv
