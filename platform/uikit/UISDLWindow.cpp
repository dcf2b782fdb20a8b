#include "platform/uikit/UISDLWindow.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UISDLFrames.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"

namespace {
UIKeyInput* keyInputResponder() {
    auto fr = UIResponder::currentFirstResponder();
    return fr ? dynamic_cast<UIKeyInput*>(fr.get()) : nullptr;
}
}  // namespace

int runSDLWindow(const UISDLWindowOptions& options) {
    // The window's surface is the display's own pixels (X11 shared memory), not a texture that
    // a software OpenGL would draw every frame: the frames are drawn on the processor anyway.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    CGRect screen = UIScreen::mainScreen()->bounds();
    double zoom = options.zoom > 0 ? options.zoom : 1;
    int winW = static_cast<int>(screen.size.width * zoom), winH = static_cast<int>(screen.size.height * zoom);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH, 0);
    if (!window || !SDL_GetWindowSurface(window)) {
        std::fprintf(stderr, "SDL window failed: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_StartTextInput();

    auto toPoint = [&](int x, int y) { return CGPoint{x / zoom, y / zoom}; };
    int touch = 0;
    bool running = true;
    auto frames = std::make_unique<UISDLFrames>(window, zoom, options.maxSeconds);
    while (running) {
        frames->waitForWork();
        SDL_Event e;
        while (frames->nextEvent(e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && touch == 0) {
                        CGPoint p = toPoint(e.button.x, e.button.y);
                        // The status bar takes its own taps: they scroll the scroll view to its top.
                        if (CGRectContainsPoint(UIApplication::sharedApplication()->statusBarFrame(), p))
                            UIScrollView::simulateStatusBarTap();
                        else
                            touch = yv::UITouchSimulation::touchDown(p);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (touch != 0) yv::UITouchSimulation::touchMove(touch, toPoint(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && touch != 0) {
                        yv::UITouchSimulation::touchMove(touch, toPoint(e.button.x, e.button.y));
                        yv::UITouchSimulation::touchUp(touch);
                        touch = 0;
                    }
                    break;
                case SDL_TEXTINPUT:
                    if (auto k = keyInputResponder()) k->insertText(e.text.text);
                    break;
                case SDL_KEYDOWN:
                    // F5 stands for shaking the phone.
                    if (e.key.keysym.sym == SDLK_F5) UIApplication::sharedApplication()->simulateShake();
                    if (auto k = keyInputResponder()) {
                        if (e.key.keysym.sym == SDLK_BACKSPACE) k->deleteBackward();
                        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) k->insertText("\n");
                    }
                    break;
                default:
                    break;
            }
        }
        frames->runAndDraw(options.onFrame);
        if (frames->timeIsUp()) running = false;
    }
    frames.reset();
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
