#include "platform/uikit/UISDLEvents.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Text.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLKeyText.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UISDLModifiers.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindowInput.h"

namespace yv {
namespace {
CGPoint sdlPoint(const SDLInputState& state, double x, double y) { return state.fit.toPoint(x, y); }

bool onScreen(CGPoint p) { return CGRectContainsPoint(UIScreen::mainScreen()->bounds(), p); }

void sdlMouseDown(const SDL_MouseButtonEvent& b, SDLInputState& state) {
    const CGPoint p = sdlPoint(state, b.x, b.y);
    // A press on the bars beside the screen touches nothing.
    if (!onScreen(p)) return;
    // A click anywhere ends the composition as typed, and with it the candidate window, as the
    // phone's input loses its composition to a touch (a click on the input then moves the caret).
    WindowInput::endComposition();
    if (b.button == SDL_BUTTON_RIGHT && state.touch == 0) {
        WindowInput::secondaryClick(p);
        return;
    }
    if (b.button != SDL_BUTTON_LEFT || state.touch != 0) return;
    // The status bar takes its own taps: they scroll the scroll view to its top.
    if (CGRectContainsPoint(UIApplication::sharedApplication()->statusBarFrame(), p))
        UIScrollView::simulateStatusBarTap();
    else
        state.touch = UITouchSimulation::touchDown(p);
}

void sdlMouseUp(const SDL_MouseButtonEvent& b, SDLInputState& state) {
    if (b.button != SDL_BUTTON_LEFT || state.touch == 0) return;
    UITouchSimulation::touchMove(state.touch, sdlPoint(state, b.x, b.y));
    UITouchSimulation::touchUp(state.touch);
    state.touch = 0;
}

void sdlWheel(const SDL_MouseWheelEvent& w, const SDLInputState& state) {
    double x = w.preciseX, y = w.preciseY;
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
    }
    if (x == 0 && y == 0) return;
    // The pointer's place: the event's own (SDL 2.26), else where the mouse is now.
    int mx = w.mouseX, my = w.mouseY;
    if (mx == 0 && my == 0) uisdl().SDL_GetMouseState(&mx, &my);
    WindowInput::scrollWheel(sdlPoint(state, mx, my), {x, y});
}

std::optional<WindowInput::EditKey> editKeyOf(SDL_Keycode key) {
    using K = WindowInput::EditKey;
    switch (key) {
        case SDLK_LEFT:
            return K::Left;
        case SDLK_RIGHT:
            return K::Right;
        case SDLK_UP:
            return K::Up;
        case SDLK_DOWN:
            return K::Down;
        case SDLK_HOME:
            return K::Home;
        case SDLK_END:
            return K::End;
        case SDLK_BACKSPACE:
            return K::Backspace;
        case SDLK_DELETE:
            return K::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return K::Return;
        default:
            return std::nullopt;
    }
}

void sdlKeyDown(const SDL_Keysym& k) {
    const SDL_Keycode key = k.sym;
    const bool command = (k.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    const bool shift = (k.mod & KMOD_SHIFT) != 0;
    // F5 stands for shaking the phone.
    if (key == SDLK_F5) {
        UIApplication::sharedApplication()->simulateShake();
        return;
    }
    if (key == SDLK_ESCAPE) {
        WindowInput::goBack();
        return;
    }
    if (key == SDLK_TAB) {
        WindowInput::tabKey(shift);
        return;
    }
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && WindowInput::returnKey(shift, command)) return;
    if (auto edit = editKeyOf(key)) {
        WindowInput::editKey(*edit, shift, command);
        return;
    }
    if (command) {
        if (key == SDLK_a) WindowInput::selectAll();
        if (key == SDLK_c) WindowInput::copySelection();
        if (key == SDLK_x) WindowInput::cutSelection();
        if (key == SDLK_v) WindowInput::paste();
    }
}

bool commandModifierKey(SDL_Keycode key) {
    return key == SDLK_LCTRL || key == SDLK_RCTRL || key == SDLK_LGUI || key == SDLK_RGUI;
}

class SDLClipboard : public ClipboardBackend {
public:
    std::optional<std::string> text() override {
        if (!uisdl().SDL_HasClipboardText()) return std::nullopt;
        char* raw = uisdl().SDL_GetClipboardText();
        if (!raw) return std::nullopt;
        std::string text(raw);
        uisdl().SDL_free(raw);
        return text;
    }
    void setText(const std::string& text) override { uisdl().SDL_SetClipboardText(text.c_str()); }
};
}  // namespace

void dispatchSDLEvent(const SDL_Event& e, SDLInputState& state) {
    const bool keyTextDropped = std::exchange(state.keyTextDropped, false);
    switch (e.type) {
        case SDL_QUIT:
            state.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            mendSDLModifiers(state);
            sdlMouseDown(e.button, state);
            break;
        case SDL_MOUSEMOTION:
            if (state.touch != 0) UITouchSimulation::touchMove(state.touch, sdlPoint(state, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            sdlMouseUp(e.button, state);
            break;
        case SDL_MOUSEWHEEL:
            // A touch pressed down keeps the scroll view it drags.
            if (state.touch == 0 && e.wheel.which != SDL_TOUCH_MOUSEID) sdlWheel(e.wheel, state);
            break;
        case SDL_TEXTEDITING:
            WindowInput::composeText(e.edit.text, e.edit.start, e.edit.length);
            break;
        case SDL_TEXTEDITING_EXT:
            if (e.editExt.text) WindowInput::composeText(e.editExt.text, e.editExt.start, e.editExt.length);
            break;
        case SDL_SYSWMEVENT:
            // Keys typed without the input method (only asked for while such an input is edited).
            if (WindowInput::inputMethodUse() == WindowInput::InputMethodUse::Keys)
                if (const std::string typed = sdlKeyText(e); !typed.empty()) WindowInput::commitText(typed);
            break;
        case SDL_TEXTINPUT:
            // After a key the input method took, SDL's one character for it goes with it (longer
            // text is the input method's own commit).
            if (!keyTextDropped || Text::utf16Length(e.text.text) > 2) WindowInput::commitText(e.text.text);
            break;
        case SDL_KEYDOWN: {
            SDL_Keysym key = e.key.keysym;
            // SDL held a modifier the server had let go (or the other way): the key is taken with
            // the server's.
            if (const auto held = mendSDLModifiers(state))
                key.mod = static_cast<Uint16>((key.mod & ~heldModifierBits(0xFFFF)) | *held);
            // Ctrl (or Super) pressed while the input method composes begins a chord: what it
            // composed is typed first (the input method reset, it lets the chord's key through),
            // and the chord then acts on the text.
            if (commandModifierKey(key.sym)) {
                WindowInput::endComposition();
                break;
            }
            if (WindowInput::composing() && (key.mod & (KMOD_CTRL | KMOD_GUI)) == 0) {
                // SDL types a character key's text right after it.
                state.keyTextDropped =
                    key.sym >= SDLK_SPACE && key.sym != SDLK_DELETE && (key.sym & SDLK_SCANCODE_MASK) == 0;
                break;
            }
            sdlKeyDown(key);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) mendSDLModifiers(state);
            break;
        default:
            break;
    }
}

std::optional<uint16_t> mendSDLModifiers(SDLInputState& state) {
    if (!state.modifiers) return std::nullopt;
    const std::optional<uint16_t> server = state.modifiers->serverModifiers();
    if (!server) return std::nullopt;
    const uint16_t sdl = state.modifiers->sdlModifiers();
    // Compared by kind: Ctrl, Shift, Alt and GUI each held or not (left or right alike).
    uint16_t differing = 0;
    for (const uint16_t kind : {KMOD_CTRL, KMOD_SHIFT, KMOD_ALT, KMOD_GUI})
        if (((sdl & kind) != 0) != ((*server & kind) != 0)) differing |= kind;
    if (differing == 0) return std::nullopt;
    const auto mended = static_cast<uint16_t>((sdl & ~differing) | (*server & differing));
    state.modifiers->tellSDL(mended);
    return heldModifierBits(mended);
}

bool sdlModifiersNeedWatching(const SDLInputState& state) {
    return state.modifiers && heldModifierBits(state.modifiers->sdlModifiers()) != 0;
}

SDLInputState SDLInputState::atZoom(double zoom) {
    SDLInputState s;
    s.fit = WindowFit::forZoom(zoom, UIScreen::mainScreen()->bounds().size, UIScreen::mainScreen()->scale());
    return s;
}

SDLTextInputChange sdlTextInputChange(SDLInputState& state, bool placing, bool keyTextAvailable) {
    using Use = WindowInput::InputMethodUse;
    const Use use = WindowInput::inputMethodUse();
    const uint64_t resets = WindowInput::inputMethodResets();
    // Without the window system's key presses, secure entry keeps SDL's text input (and with it
    // the input method, whose compositions are then ignored) rather than type nothing.
    const bool keysAlone = use == Use::Keys && keyTextAvailable;
    const bool textInput = use == Use::Compose || (use == Use::Keys && !keysAlone);
    SDLTextInputChange change;
    if (static_cast<int>(use) != state.textInputUse || (textInput && resets != state.inputMethodResets)) {
        change.stop = true;
        change.start = textInput;
        change.keyEvents = keysAlone;
        state.textInputUse = static_cast<int>(use);
    }
    state.inputMethodResets = resets;
    if (use != Use::Compose || !(placing || change.start)) return change;
    const CGRect r = state.fit.toWindow(WindowInput::textInputRect());
    const int rect[4] = {static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
                         static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))};
    // Started anew, SDL is told again.
    if (!change.start && std::equal(rect, rect + 4, state.textInputRect)) return change;
    std::copy(rect, rect + 4, state.textInputRect);
    change.place = true;
    std::copy(rect, rect + 4, change.rect);
    return change;
}

void syncSDLTextInput(SDLInputState& state, bool placing) {
    const SDLTextInputChange change = sdlTextInputChange(state, placing, sdlKeyTextAvailable());
    if (change.stop) {
        // Stopping resets the input method and drops the text events still queued.
        uisdl().SDL_StopTextInput();
        if (change.start) uisdl().SDL_StartTextInput();
        sdlKeyTextEvents(change.keyEvents);
    }
    if (change.place) {
        SDL_Rect rect{change.rect[0], change.rect[1], change.rect[2], change.rect[3]};
        uisdl().SDL_SetTextInputRect(&rect);
    }
}

std::shared_ptr<ClipboardBackend> makeSDLClipboard() { return std::make_shared<SDLClipboard>(); }

}  // namespace yv
