#include "platform/uikit/UISDLModifiers.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/uikit/UISDLLibrary.h"

namespace {
using QueryPointer = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
using DefaultRoot = Window (*)(Display*);
using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
using Flush = int (*)(Display*);

// The X library as SDL loads it (the same object; it is never unloaded here).
struct XFunctions {
    QueryPointer queryPointer = nullptr;
    DefaultRoot defaultRoot = nullptr;
    SendEvent sendEvent = nullptr;
    Flush flush = nullptr;

    explicit operator bool() const { return queryPointer && defaultRoot && sendEvent && flush; }
};

const XFunctions& xFunctions() {
    static const XFunctions functions = [] {
        XFunctions f;
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return f;
        f.queryPointer = reinterpret_cast<QueryPointer>(dlsym(library, "XQueryPointer"));
        f.defaultRoot = reinterpret_cast<DefaultRoot>(dlsym(library, "XDefaultRootWindow"));
        f.sendEvent = reinterpret_cast<SendEvent>(dlsym(library, "XSendEvent"));
        f.flush = reinterpret_cast<Flush>(dlsym(library, "XFlush"));
        return f;
    }();
    return functions;
}

class X11ModifierSource : public yv::SDLModifierSource {
public:
    X11ModifierSource(Display* display, Window window) : display_(display), window_(window) {}

    uint16_t sdlModifiers() override { return static_cast<uint16_t>(yv::uisdl().SDL_GetModState()); }

    std::optional<uint16_t> serverModifiers() override {
        const XFunctions& x = xFunctions();
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x1 = 0, y1 = 0;
        unsigned int mask = 0;
        if (!x.queryPointer(display_, x.defaultRoot(display_), &root, &child, &rootX, &rootY, &x1, &y1, &mask))
            return std::nullopt;
        uint16_t held = 0;
        if (mask & ShiftMask) held |= KMOD_LSHIFT;
        if (mask & ControlMask) held |= KMOD_LCTRL;
        if (mask & Mod1Mask) held |= KMOD_LALT;
        if (mask & Mod4Mask) held |= KMOD_LGUI;
        return held;
    }

    void tellSDL(uint16_t modifiers) override {
        yv::uisdl().SDL_SetModState(static_cast<SDL_Keymod>(modifiers));
        // A keymap notice (which names no window) has SDL compare its keys with the server's and
        // release those it holds alone, as it does when its window gains focus.
        XEvent notice;
        std::memset(&notice, 0, sizeof notice);
        notice.xkeymap.type = KeymapNotify;
        const XFunctions& x = xFunctions();
        x.sendEvent(display_, window_, False, 0, &notice);
        x.flush(display_);
    }

private:
    Display* display_;
    Window window_;
};
}  // namespace

namespace yv {

uint16_t heldModifierBits(uint16_t sdlKeymod) { return sdlKeymod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI); }

std::shared_ptr<SDLModifierSource> makeSDLModifierSource(SDL_Window* window) {
    if (!window) return nullptr;
    // From the SDL that made the window (its function is declared with the window system's
    // headers, which the table of SDL's functions keeps out).
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!sdl) sdl = dlopen("libSDL2.so", RTLD_NOW | RTLD_NOLOAD);
    const auto wmInfo =
        sdl ? reinterpret_cast<decltype(&SDL_GetWindowWMInfo)>(dlsym(sdl, "SDL_GetWindowWMInfo")) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!wmInfo || !wmInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    if (!xFunctions()) return nullptr;
    return std::make_shared<X11ModifierSource>(info.info.x11.display, info.info.x11.window);
}

}  // namespace yv
