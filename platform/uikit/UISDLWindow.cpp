#include "platform/uikit/UISDLWindow.h"

#include <cstdio>
#include <memory>

#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UISDLFrames.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Window pixels the desktop's title bar may take above the window.
constexpr int kTitleBarAllowance = 40;
}  // namespace

int runSDLWindow(const UISDLWindowOptions& options) {
    // The window's surface is the display's own pixels (X11 shared memory), not a texture that
    // a software OpenGL would draw every frame: the frames are drawn on the processor anyway.
    yv::uisdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    yv::uisdl().SDL_SetWindowMinimumSize(window, static_cast<int>(screen.width / 2),
                                         static_cast<int>(screen.height / 2));
    yv::uisdl().SDL_StartTextInput();

    // The desktop's clipboard is the pasteboard's while the window is open.
    UIPasteboard::setBackend(yv::makeSDLClipboard());
    yv::SDLInputState input;
    bool running = true;
    auto frames = std::make_unique<UISDLFrames>(window, options.maxSeconds);
    while (running) {
        frames->waitForWork();
        SDL_Event e;
        while (frames->nextEvent(e)) {
            input.fit = frames->fit();
            yv::dispatchSDLEvent(e, input);
        }
        input.fit = frames->fit();
        if (input.quit) running = false;
        yv::updateSDLTextInputRect(input);
        frames->runAndDraw(options.onFrame);
        if (frames->timeIsUp()) running = false;
    }
    frames.reset();
    yv::uisdl().SDL_StopTextInput();
    UIPasteboard::setBackend(nullptr);
    yv::uisdl().SDL_DestroyWindow(window);
    yv::uisdl().SDL_Quit();
    return 0;
}
