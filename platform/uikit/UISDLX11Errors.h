#pragma once
// The X library's errors while the window is open. Work that other threads hand the main run
// loop wakes the window through SDL, which sends its waiting window a message on an X connection
// of its own (XSendEvent). The X server may handle such a wake-up after it has destroyed the
// window on the window's own connection (the window closing meanwhile): it then reports
// "BadWindow" for X_SendEvent, and the X library's default handler ends the process with exit
// code 1. A wake-up for a window that is gone has nothing left to wake, so that error (BadWindow
// of X_SendEvent: a message for a window that is gone, also an answer to another program's
// window that went away) is let go; every other error goes on to the handler in place before.
//
// A guard lives from before SDL starts its video until after SDL quits: SDL keeps the handler
// it found when it started and puts it back before closing its connections, where the late
// error surfaces. Without the X library (a Wayland-only system) it does nothing.
namespace yv {

class SDLX11ErrorGuard {
public:
    SDLX11ErrorGuard();   // installs the handler
    ~SDLX11ErrorGuard();  // puts back the one it replaced
    SDLX11ErrorGuard(const SDLX11ErrorGuard&) = delete;
    SDLX11ErrorGuard& operator=(const SDLX11ErrorGuard&) = delete;

    // Errors let go so far in this process (tests).
    static int errorsLetGo();
};

}  // namespace yv
