#pragma once
// Synthetic SDL events for the window's event path (yv::dispatchSDLEvent), the same a real
// mouse and keyboard send, through a window at a given zoom (WindowFit.h: 1 is the phone's own
// 640 × 1136 pixels): screen points become window pixels through the window's fit, and the
// events carry those pixels. For suites that link the view layer (platform_uikit).
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"

namespace testenv {

// The desktop's clipboard in a test: a text, or nothing.
class FakeClipboard : public yv::ClipboardBackend {
public:
    std::optional<std::string> text() override { return contents; }
    void setText(const std::string& text) override { contents = text; }
    std::optional<std::string> contents;
};

struct SDLInput {
    yv::SDLInputState state;

    explicit SDLInput(double zoom = 1) : state(yv::SDLInputState::atZoom(zoom)) {}

    void send(SDL_Event e) { yv::dispatchSDLEvent(e, state); }

    // The window pixel over a screen point.
    SDL_Point pixel(CGPoint p) const {
        const CGRect r = state.fit.toWindow({p, {0, 0}});
        return {static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y))};
    }

    void buttonAt(Uint32 type, SDL_Point px, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = px.x;
        e.button.y = px.y;
        send(e);
    }
    void pressPixel(SDL_Point px, Uint8 button = SDL_BUTTON_LEFT) { buttonAt(SDL_MOUSEBUTTONDOWN, px, button); }
    void releasePixel(SDL_Point px, Uint8 button = SDL_BUTTON_LEFT) { buttonAt(SDL_MOUSEBUTTONUP, px, button); }
    void moveToPixel(SDL_Point px) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = state.touch ? SDL_BUTTON_LMASK : 0;
        e.motion.x = px.x;
        e.motion.y = px.y;
        send(e);
    }
    void press(CGPoint p, Uint8 button = SDL_BUTTON_LEFT) { pressPixel(pixel(p), button); }
    void moveTo(CGPoint p) { moveToPixel(pixel(p)); }
    void release(CGPoint p, Uint8 button = SDL_BUTTON_LEFT) { releasePixel(pixel(p), button); }
    void click(CGPoint p, Uint8 button = SDL_BUTTON_LEFT) {
        press(p, button);
        release(p, button);
    }

    void wheel(CGPoint p, float notchesY, float notchesX = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = notchesX;
        e.wheel.preciseY = notchesY;
        const SDL_Point px = pixel(p);
        e.wheel.mouseX = px.x;
        e.wheel.mouseY = px.y;
        send(e);
    }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        send(e);
    }
    // Text the input method composes (empty: it dropped the composition), with the caret `start`
    // characters into it and `length` characters selected after it (-1: none said), as SDL sends
    // it: text that does not fit the event's buffer comes whole in an extended event.
    void editing(const std::string& text, int start = -1, int length = -1) {
        SDL_Event e{};
        if (text.size() >= sizeof e.edit.text) {
            e.type = SDL_TEXTEDITING_EXT;
            e.editExt.text = const_cast<char*>(text.c_str());
            e.editExt.start = start;
            e.editExt.length = length;
        } else {
            e.type = SDL_TEXTEDITING;
            std::strncpy(e.edit.text, text.c_str(), sizeof e.edit.text - 1);
            e.edit.start = start;
            e.edit.length = length;
        }
        send(e);
    }
    // Text typed or committed.
    void typed(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        send(e);
    }
};

}  // namespace testenv
