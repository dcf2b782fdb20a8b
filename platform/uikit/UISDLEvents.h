#pragma once
// The window mode's input: one SDL event turned into what a finger and the phone's keyboard do.
// Window pixels become screen points through the window's fit (WindowFit.h). The left button
// presses, drags and releases a touch (a press on the status bar is its tap; held still it is a
// long press); the right button is a long press on a text input (UIWindowInput.h); the wheel
// scrolls the scroll view under the pointer; typed and composed text goes to the first responder
// (with secure entry the keys type without the input method: UISDLKeyText.h);
// the arrows, Home, End, Backspace, Delete and Return edit (with Shift selecting, with Ctrl by
// words and to the text's ends); Ctrl+A selects all; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and
// paste; Escape goes back (WindowInput::goBack); F5 shakes the phone. While the input method
// composes the keys are its own: a key SDL passes on then (with the text it types), other than
// with Ctrl, is one whose answer SDL did not get from the input method in time (it waits 300 ms,
// which a loaded machine passes), and the input method takes it still, so it is neither typed nor
// acted on; Ctrl (or Super) pressed then ends the composition as typed before its chord acts, as
// does a click anywhere. SDL's modifiers are mended from the display server's (mendSDLModifiers).
// Kept apart from the window's frame loop so that tests can drive it with synthetic
// events.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/uikit/WindowFit.h"

union SDL_Event;

namespace yv {
class ClipboardBackend;
class SDLModifierSource;

struct SDLInputState {
    WindowFit fit;      // where the screen is in the window
    int touch = 0;      // the touch the left button holds down, 0: none
    bool quit = false;  // the window was asked to close
    // What SDL's text input was last told (syncSDLTextInput): the input method's use
    // (WindowInput::InputMethodUse; -1: nothing told yet, SDL starts with its text input on), the
    // resets seen and the candidate window's place (window pixels: x, y, width, height).
    int textInputUse = -1;
    uint64_t inputMethodResets = 0;
    int textInputRect[4] = {0, 0, 0, 0};
    bool keyTextDropped = false;  // the last event was a key the input method took (its text goes too)
    // The display server's modifiers, to mend SDL's (UISDLModifiers.h; null: SDL's are trusted).
    std::shared_ptr<SDLModifierSource> modifiers;

    // Input for a window exactly the screen's size at `zoom` (1: the phone's own pixels).
    static SDLInputState atZoom(double zoom);
};

void dispatchSDLEvent(const SDL_Event& event, SDLInputState& state);

// SDL's modifiers compared with the display server's (UISDLModifiers.h), at each key press, click
// and focus gained, and by the window while SDL holds one (sdlModifiersNeedWatching: it wakes at
// least every kModifierWatchSeconds then). When they differ SDL is told the server's, which are
// returned (SDL_Keymod's Ctrl, Shift, Alt and GUI bits); nothing when they agree or nothing can
// be known.
std::optional<uint16_t> mendSDLModifiers(SDLInputState& state);
bool sdlModifiersNeedWatching(const SDLInputState& state);
inline constexpr double kModifierWatchSeconds = 0.05;

// Tells SDL's text input what the application wants now (WindowInput::inputMethodUse): on while
// an input that composes is edited, off otherwise (keys typed then come from the window-system
// events, UISDLKeyText.h); stopped and started again when the input method must be reset
// (WindowInput::inputMethodResets: it forgets its composition, its candidate window closes, and
// the text events still queued for the composition that ended are dropped). With `placing`, also
// where the candidate window belongs (the caret, in window pixels at the window's zoom), told
// when that changed. Does nothing when nothing changed.
void syncSDLTextInput(SDLInputState& state, bool placing);
// What syncSDLTextInput tells SDL (`state` then holds it as told), apart from SDL: stop its text
// input (and then start it again, and ask for the window-system events that carry key presses
// or not), and place the candidate window at `rect`. `keyTextAvailable`: sdlKeyTextAvailable().
struct SDLTextInputChange {
    bool stop = false, start = false, keyEvents = false;
    bool place = false;
    int rect[4] = {0, 0, 0, 0};
};
SDLTextInputChange sdlTextInputChange(SDLInputState& state, bool placing, bool keyTextAvailable);

// The desktop's clipboard through SDL (needs SDL's video started).
std::shared_ptr<ClipboardBackend> makeSDLClipboard();
}  // namespace yv
