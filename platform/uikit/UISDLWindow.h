#pragma once
// The window mode: shows the screen (every visible window, rendered by the Cairo renderer at
// the device scale) in an SDL2 window, runs the main run loop on the wall clock between
// frames, turns mouse presses and drags into touches and typed text into text input for the
// first responder (UIKeyInput: text, Backspace, Return). A press in the status bar's area is
// the status bar tap that scrolls a scroll view to its top. Not used by tests.
#include <functional>
#include <string>

struct UISDLWindowOptions {
    std::string title = "Yovena";
    // Window pixels per point (1: a 320 × 568 window showing the 2× rendering scaled down).
    double zoom = 1;
    // Stop after this many seconds (0: when the window is closed).
    double maxSeconds = 0;
    // Called before each whole frame (for tools).
    std::function<void()> onFrame;
};

// Returns 0 when the window was closed normally, 1 when SDL could not start.
int runSDLWindow(const UISDLWindowOptions& options = {});
