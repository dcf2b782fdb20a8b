#include "platform/uikit/UISDLWindow.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UIScreen.h"

int runSDLWindow(const UISDLWindowOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    CGRect screen = UIScreen::mainScreen()->bounds();
    double scale = UIScreen::mainScreen()->scale();
    double zoom = options.zoom > 0 ? options.zoom : 1;
    int winW = static_cast<int>(screen.size.width * zoom), winH = static_cast<int>(screen.size.height * zoom);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    int texW = static_cast<int>(screen.size.width * scale), texH = static_cast<int>(screen.size.height * scale);
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, texW, texH)
                 : nullptr;
    if (!texture) {
        std::fprintf(stderr, "SDL window failed: %s\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StartTextInput();

    // The desktop's clipboard is the pasteboard's while the window is open.
    UIPasteboard::setBackend(yv::makeSDLClipboard());
    yv::SDLInputState input;
    input.zoom = zoom;
    bool running = true;
    auto start = std::chrono::steady_clock::now();
    while (running) {
        auto frameStart = std::chrono::steady_clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) yv::dispatchSDLEvent(e, input);
        if (input.quit) running = false;
        yv::updateSDLTextInputRect(input);
        yv::RunLoop::main().pump();
        if (options.onFrame) options.onFrame();
        auto canvas = yv::UIRender::renderScreen(scale);
        SDL_UpdateTexture(texture, nullptr, canvas->pixelData(), canvas->pixelWidth() * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);

        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options.maxSeconds > 0 && elapsed >= options.maxSeconds) running = false;
        double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        if (frame < 1.0 / 60) yv::RunLoop::main().runFor(1.0 / 60 - frame);
    }
    SDL_StopTextInput();
    UIPasteboard::setBackend(nullptr);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
