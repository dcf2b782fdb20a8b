#include "platform/uikit/UISDLWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAccessibilityBus.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UISDLFrames.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UISDLModifiers.h"
#include "platform/uikit/UISDLX11Errors.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Gives the window the picture as its icon, its premultiplied pixels made straight as SDL takes them.
void setWindowIcon(SDL_Window* window, const UIImage& icon) {
    int w = 0, h = 0;
    std::vector<uint32_t> px = icon.orientedPixels(&w, &h);
    if (w <= 0 || h <= 0) return;
    for (uint32_t& p : px) {
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255) continue;
        const auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        p = a << 24 | straight((p >> 16) & 0xff) << 16 | straight((p >> 8) & 0xff) << 8 | straight(p & 0xff);
    }
    SDL_Surface* surface =
        yv::uisdl().SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    yv::uisdl().SDL_SetWindowIcon(window, surface);
    yv::uisdl().SDL_FreeSurface(surface);
}

// Window pixels the desktop's title bar may take above the window.
constexpr int kTitleBarAllowance = 40;
}  // namespace

int runSDLWindow(const UISDLWindowOptions& options) {
    // From before SDL's video starts until after it quits (UISDLX11Errors.h says why).
    const yv::SDLX11ErrorGuard xErrors;
    // The window's surface is the display's own pixels (X11 shared memory), not a texture that
    // a software OpenGL would draw every frame: the frames are drawn on the processor anyway.
    yv::uisdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The input method's compositions whole, with their caret, however long (else SDL cuts them
    // into 32-byte events that each look like a new composition).
    yv::uisdl().SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (yv::uisdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL could not start: %s\n", yv::uisdl().SDL_GetError());
        return 1;
    }
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const double scale = UIScreen::mainScreen()->scale();
    double zoom = options.zoom;
    if (!(zoom > 0)) {
        // The largest that fits the display, its title bar included.
        SDL_Rect usable{0, 0, static_cast<int>(screen.width * scale), static_cast<int>(screen.height * scale)};
        if (yv::uisdl().SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 640, 1136};
        zoom = yv::WindowFit::largestZoomFitting(usable.w, usable.h, kTitleBarAllowance, screen, scale);
    }
    const yv::WindowFit fit = yv::WindowFit::forZoom(zoom, screen, scale);
    SDL_Window* window =
        yv::uisdl().SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     fit.screenWidth, fit.screenHeight, SDL_WINDOW_RESIZABLE);
    if (!window || !yv::uisdl().SDL_GetWindowSurface(window)) {
        std::fprintf(stderr, "SDL window failed: %s\n", yv::uisdl().SDL_GetError());
        if (window) yv::uisdl().SDL_DestroyWindow(window);
        yv::uisdl().SDL_Quit();
        return 1;
    }
    if (options.icon) setWindowIcon(window, *options.icon);
    yv::uisdl().SDL_SetWindowMinimumSize(window, static_cast<int>(screen.width / 2),
                                         static_cast<int>(screen.height / 2));

    // The desktop's clipboard is the pasteboard's while the window is open.
    UIPasteboard::setBackend(yv::makeSDLClipboard());
    yv::SDLInputState input;
    input.modifiers = yv::makeSDLModifierSource(window);
    bool running = true, shown = false;
    auto frames = std::make_unique<UISDLFrames>(window, options.maxSeconds);
    if (options.launch) options.launch();
    // The screens on the desktop's accessibility bus, where there is one (UIAccessibilityBus.h).
    auto accessibility = yv::AccessibilityBus::start(options.title, [window, &frames] {
        int x = 0, y = 0;
        yv::uisdl().SDL_GetWindowPosition(window, &x, &y);
        const yv::WindowFit& fit = frames->fit();
        return yv::AccessibilityBus::Placement{double(x), double(y), double(fit.originX), double(fit.originY),
                                               fit.pixelsPerPoint};
    });
    while (running) {
        // While SDL holds a modifier, the window looks often whether the server still does (an
        // input method may have claimed its release: UISDLModifiers.h).
        const bool watching = yv::sdlModifiersNeedWatching(input);
        frames->waitForWork(watching ? yv::kModifierWatchSeconds : std::numeric_limits<double>::infinity());
        if (watching) yv::mendSDLModifiers(input);
        SDL_Event e;
        while (frames->nextEvent(e)) {
            input.fit = frames->fit();
            if (options.onEvent) options.onEvent(e);
            yv::dispatchSDLEvent(e, input);
            if (e.type == SDL_TEXTEDITING_EXT) yv::uisdl().SDL_free(e.editExt.text);
            // At once: an event that ended a composition drops what is queued for it.
            yv::syncSDLTextInput(input, false);
        }
        input.fit = frames->fit();
        if (input.quit) running = false;
        frames->runAndDraw(options.onFrame);
        // After the frame's layout: where the caret is now.
        yv::syncSDLTextInput(input, true);
        if (accessibility) accessibility->afterPass();
        if (!shown) {
            shown = true;
            if (options.afterFirstFrame) options.afterFirstFrame();
        }
        if (frames->timeIsUp() || (options.shouldClose && options.shouldClose())) running = false;
    }
    accessibility.reset();
    frames.reset();
    yv::uisdl().SDL_StopTextInput();
    UIPasteboard::setBackend(nullptr);
    yv::uisdl().SDL_DestroyWindow(window);
    yv::uisdl().SDL_Quit();
    return 0;
}
