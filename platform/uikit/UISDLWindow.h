#pragma once
// The window mode: shows the screen (every visible window, rendered by the Cairo renderer at
// the device scale) in an SDL2 window, runs the main run loop on the wall clock between
// frames and hands each input event to dispatchSDLEvent (UISDLEvents.h: touches, the status
// bar's tap, the wheel, typed and composed text, the edit keys, Escape). The desktop's clipboard
// is the pasteboard's while the window is open. Not used by tests.
#include <functional>
#include <memory>
#include <string>

class UIImage;

struct UISDLWindowOptions {
    std::string title = "Yovena";
    // The window's icon (the application's logo); none: the desktop's default.
    std::shared_ptr<UIImage> icon;
    // Window pixels per point (1: a 320 × 568 window showing the 2× rendering scaled down).
    double zoom = 1;
    // Stop after this many seconds (0: when the window is closed).
    double maxSeconds = 0;
    // Called before each whole frame (for tools).
    std::function<void()> onFrame;
};

// Returns 0 when the window was closed normally, 1 when SDL could not start.
int runSDLWindow(const UISDLWindowOptions& options = {});
