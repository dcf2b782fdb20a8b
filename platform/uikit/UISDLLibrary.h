#pragma once
// SDL2 is loaded when it is first needed (the window, the system sounds, the microphone), not
// when the program starts: headless runs and the tour never pay for it and for the
// thirty-odd libraries it brings (display servers, sound servers). Callers reach SDL through
// the table below instead of calling SDL's functions directly: `uisdl().SDL_Init(...)`.
#include <SDL.h>

namespace yv {

// Every SDL function the platform layer calls. SDL_BlitSurface is a macro for SDL_UpperBlit,
// which is the name listed.
#define YV_SDL_FUNCTIONS(X)               \
    X(SDL_Init)                           \
    X(SDL_InitSubSystem)                  \
    X(SDL_WasInit)                        \
    X(SDL_Quit)                           \
    X(SDL_GetError)                       \
    X(SDL_SetHint)                        \
    X(SDL_free)                           \
    X(SDL_CreateWindow)                   \
    X(SDL_DestroyWindow)                  \
    X(SDL_SetWindowIcon)                  \
    X(SDL_GetWindowSurface)               \
    X(SDL_UpdateWindowSurfaceRects)       \
    X(SDL_GetDisplayUsableBounds)         \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_SetSurfaceBlendMode)            \
    X(SDL_UpperBlit)                      \
    X(SDL_FillRect)                       \
    X(SDL_MapRGB)                         \
    X(SDL_GetWindowSize)                  \
    X(SDL_GetWindowPosition)              \
    X(SDL_SetWindowMinimumSize)           \
    X(SDL_FreeSurface)                    \
    X(SDL_RegisterEvents)                 \
    X(SDL_PushEvent)                      \
    X(SDL_PollEvent)                      \
    X(SDL_WaitEvent)                      \
    X(SDL_WaitEventTimeout)               \
    X(SDL_GetMouseState)                  \
    X(SDL_GetModState)                    \
    X(SDL_SetModState)                    \
    X(SDL_GetCurrentVideoDriver)          \
    X(SDL_EventState)                     \
    X(SDL_StartTextInput)                 \
    X(SDL_StopTextInput)                  \
    X(SDL_SetTextInputRect)               \
    X(SDL_HasClipboardText)               \
    X(SDL_GetClipboardText)               \
    X(SDL_SetClipboardText)               \
    X(SDL_GetNumAudioDevices)             \
    X(SDL_OpenAudioDevice)                \
    X(SDL_PauseAudioDevice)               \
    X(SDL_QueueAudio)                     \
    X(SDL_CloseAudioDevice)

struct UISDLFunctions {
#define YV_SDL_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
    YV_SDL_FUNCTIONS(YV_SDL_FUNCTION_MEMBER)
#undef YV_SDL_FUNCTION_MEMBER
};

// SDL's functions, the library loaded on the first call (thread-safe). When it cannot be loaded
// every entry still answers: SDL_Init and SDL_InitSubSystem fail, SDL_GetError says why, and
// the rest answer 0, null or nothing, so callers take their "SDL could not start" paths.
const UISDLFunctions& uisdl();

// Whether SDL was loaded and any of the `flags` subsystems started, without loading SDL (a
// headless run asks this without paying for the library).
bool uisdlStarted(Uint32 flags);

}  // namespace yv
