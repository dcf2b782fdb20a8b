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

void sdlKeyDown(const SDL_KeyboardEvent& k) {
    const SDL_Keycode key = k.keysym.sym;
    const bool command = (k.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    const bool shift = (k.keysym.mod & KMOD_SHIFT) != 0;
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
        case SDL_KEYDOWN:
            if (WindowInput::composing() && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) == 0) {
                // SDL types a character key's text right after it.
                const SDL_Keycode key = e.key.keysym.sym;
                state.keyTextDropped = key >= SDLK_SPACE && key != SDLK_DELETE && (key & SDLK_SCANCODE_MASK) == 0;
                break;
            }
            sdlKeyDown(e.key);
            break;
        default:
            break;
    }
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
