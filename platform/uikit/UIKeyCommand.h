#pragma once
// Keys of a hardware keyboard (the desktop's) a responder answers: a screen lists them in
// keyCommands(), and a key pressed runs the first command that matches it along the responder
// chain, from the first responder (or the screen in front when nothing is being edited), before
// the text being edited sees the key. Alerts and action sheets take the keys while they show.
#include <cstdint>
#include <functional>
#include <string>

// The modifier keys held with a command's key.
using UIKeyModifierFlags = uint32_t;
inline constexpr UIKeyModifierFlags UIKeyModifierShift = 1 << 17;
inline constexpr UIKeyModifierFlags UIKeyModifierControl = 1 << 18;
inline constexpr UIKeyModifierFlags UIKeyModifierAlternate = 1 << 19;
inline constexpr UIKeyModifierFlags UIKeyModifierCommand = 1 << 20;

// The keys that type no character.
inline const std::string UIKeyInputEscape = "\x1b";
inline const std::string UIKeyInputReturn = "\r";

struct UIKeyCommand {
    std::string input;
    UIKeyModifierFlags modifierFlags = 0;
    std::function<void()> action;
};
