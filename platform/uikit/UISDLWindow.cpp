#include "platform/uikit/UISDLWindow.h"

#include <cstdio>
#include <memory>

#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UISDLFrames.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UIScreen.h"

int runSDLWindow(const UISDLWindowOptions& options) {
    // The window's surface is the display's own pixels (X11 shared memory), not a texture that
    // a software OpenGL would draw every frame: the frames are drawn on the processor anyway.
    yv::uisdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (yv::uisdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL could not start: %s\n", yv::uisdl().SDL_GetError());
        return 1;
    }
    CGRect screen = UIScreen::mainScreen()->bounds();
    double zoom = options.zoom > 0 ? options.zoom : 1;
    int winW = static_cast<int>(screen.size.width * zoom), winH = static_cast<int>(screen.size.height * zoom);
    SDL_Window* window = yv::uisdl().SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                                      SDL_WINDOWPOS_CENTERED, winW, winH, 0);
    if (!window || !yv::uisdl().SDL_GetWindowSurface(window)) {
        std::fprintf(stderr, "SDL window failed: %s\n", yv::uisdl().SDL_GetError());
        if (window) yv::uisdl().SDL_DestroyWindow(window);
        yv::uisdl().SDL_Quit();
        return 1;
    }
    yv::uisdl().SDL_StartTextInput();

    // The desktop's clipboard is the pasteboard's while the window is open.
    UIPasteboard::setBackend(yv::makeSDLClipboard());
    yv::SDLInputState input;
    input.zoom = zoom;
    bool running = true;
    auto frames = std::make_unique<UISDLFrames>(window, zoom, options.maxSeconds);
    while (running) {
        frames->waitForWork();
        SDL_Event e;
        while (frames->nextEvent(e)) yv::dispatchSDLEvent(e, input);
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
