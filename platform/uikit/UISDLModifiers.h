#pragma once
// The modifier keys (Ctrl, Shift, Alt, Super) as the display server holds them, for the window to
// mend SDL's own idea of them. SDL learns of a modifier from its key events alone, and an input
// method may claim a key's release (ibus with its pinyin engine claims Ctrl's after a Ctrl chord
// typed while it composes): SDL then holds Ctrl for good, tells the input method so with every
// key (which then composes nothing) and marks every key a Ctrl chord. The window compares SDL's
// modifiers with the display server's at each key, click and focus, and while SDL holds one
// (UISDLEvents.h, sdlModifiersNeedWatching); when they differ SDL is told the server's. Main
// thread only.
#include <cstdint>
#include <memory>
#include <optional>

struct SDL_Window;

namespace yv {

// The modifiers compared: SDL_Keymod's Ctrl, Shift, Alt and GUI bits (the locks are SDL's own
// business: it reads them when its window gains focus).
uint16_t heldModifierBits(uint16_t sdlKeymod);

class SDLModifierSource {
public:
    virtual ~SDLModifierSource() = default;
    // The modifiers SDL holds now (SDL_GetModState).
    virtual uint16_t sdlModifiers() = 0;
    // The modifiers the display server holds now (SDL_Keymod bits); nothing when it cannot say.
    virtual std::optional<uint16_t> serverModifiers() = 0;
    // Tells SDL that `modifiers` (SDL_Keymod bits) are its modifier state, and has it mend the state
    // of its keys from the server's (so that a key it still holds is released, the next press of
    // it being a press again).
    virtual void tellSDL(uint16_t modifiers) = 0;
};

// The display server's modifiers for an SDL window on X11 (the X library SDL loaded; the keys
// mended through SDL's own reconciliation, which a keymap notice sent to its window starts);
// null on another video driver or without the X library.
std::shared_ptr<SDLModifierSource> makeSDLModifierSource(SDL_Window* window);

}  // namespace yv
