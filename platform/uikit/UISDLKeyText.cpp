/*
 * Turns X11 key presses, delivered inside SDL's window-system events, into UTF-8 text. The X
 * library's lookup function is found at run time and shared by the availability test and the
 * translation, so both agree on whether keys can be read. Events reach the translation only after
 * SDL has been told to pass them on.
 */
#include "platform/uikit/UISDLKeyText.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/uikit/UISDLLibrary.h"

namespace {
using LookupString = int (*)(XKeyEvent*, char*, int, KeySym*, XComposeStatus*);

// The X library as SDL loads it (the same object; it is never unloaded here).
LookupString lookupStringFunction() {
    // Resolved once, on the first call; a failure is kept too, so later calls return null without
    // trying again.
    static const LookupString lookup = []() -> LookupString {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<LookupString>(dlsym(library, "XLookupString")) : nullptr;
    }();
    return lookup;
}

// Writes one code point as one to four bytes: 0xE9 takes the two-byte branch and becomes C3 A9.
void appendUTF8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Rejects both control ranges, 0x00 to 0x1F and 0x80 to 0x9F, and 0x7F.
bool printable(unsigned long c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }
}  // namespace

namespace yv {

bool sdlKeyTextAvailable() {
    const char* driver = uisdl().SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0 && lookupStringFunction() != nullptr;
}

void sdlKeyTextEvents(bool on) { uisdl().SDL_EventState(SDL_SYSWMEVENT, on ? SDL_ENABLE : SDL_DISABLE); }

std::string sdlKeyText(const SDL_Event& event) {
    // The subsystem is checked before the message's x11 member is read, since that member shares a
    // union with other systems' data.
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return {};
    // A copy, because the lookup takes a non-const pointer and the event is const.
    XEvent x = event.syswm.msg->msg.x11.event;
    if (x.type != KeyPress) return {};
    if (x.xkey.state & (ControlMask | Mod1Mask | Mod4Mask)) return {};
    const LookupString lookup = lookupStringFunction();
    if (!lookup) return {};
    char latin1[32] = {};
    KeySym symbol = 0;
    const int n = lookup(&x.xkey, latin1, sizeof latin1 - 1, &symbol, nullptr);
    std::string text;
    // Return gives one byte, 0x0D, which is filtered out, leaving the text empty. With no bytes,
    // symbol 0x010020AC gives U+20AC, appended as E2 82 AC.
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(latin1[i]);
            if (printable(c)) appendUTF8(text, c);
        }
    } else if ((symbol & 0xFF000000UL) == 0x01000000UL && printable(symbol & 0x00FFFFFFUL)) {
        // A layout's character outside Latin-1: its key symbol is the character itself.
        appendUTF8(text, symbol & 0x00FFFFFFUL);
    }
    return text;
}

}  // namespace yv
