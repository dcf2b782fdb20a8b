#pragma once
// The window mode: shows the screen (every visible window, rendered by the Cairo renderer at
// the window's own density) in a resizable SDL2 window, scaled to fit it (WindowFit.h), runs the
// main run loop on the wall clock between frames and hands each input event to dispatchSDLEvent
// (UISDLEvents.h: touches, the status bar's tap, the wheel, typed and composed text, the edit
// keys, the right button, Escape). The desktop's clipboard is the pasteboard's while the window
// is open. Tests run it in a helper process (tests/platform/uikit/WindowCloseTests.cpp).
#include <functional>
#include <memory>
#include <string>

class UIImage;
union SDL_Event;

struct UISDLWindowOptions {
    std::string title = "Yovena";
    // The window's icon (the application's logo); none: the desktop's default.
    std::shared_ptr<UIImage> icon;
    // The window's first size, as window pixels per pixel of the phone (1: 640 × 1136 for the
    // 320 × 568 point screen); 0: the largest that fits the display's usable area.
    double zoom = 0;
    // Stop after this many seconds (0: when the window is closed).
    double maxSeconds = 0;
    // Called once the window and its surface are made, before anything else: the application's
    // launch, while the surface's new pages are mapped in beside it.
    std::function<void()> launch;
    // Called before each whole frame (for tools).
    std::function<void()> onFrame;
    // Called with each event before the application has it (for tools).
    std::function<void(const SDL_Event&)> onEvent;
    // Called once the first frame is on the window (the launch's report of its time).
    std::function<void()> afterFirstFrame;
    // Looked at after every wake-up: true closes the window as the desktop's close button does
    // (what makes it true wakes the window by posting to the main run loop).
    std::function<bool()> shouldClose;
};

// Returns 0 when the window was closed normally, 1 when SDL could not start.
int runSDLWindow(const UISDLWindowOptions& options = {});
