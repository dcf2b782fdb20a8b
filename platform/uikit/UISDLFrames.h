#pragma once
// The window mode's frames and sleep, apart from its input: the screen drawn straight into the
// window's own surface (no frame-sized buffer per frame) by yv::ScreenFrames, only when
// something may have changed, and the main thread asleep in between. The screen fills the window
// as its fit says (WindowFit.h), drawn at the window's density; a window of a new size gets a
// new fit and a whole frame, and the bars beside the screen are painted a neutral grey.
//
// - A whole frame after code ran: an input event that reached the application, a run loop task
//   or timer (anything may have changed then).
// - A partial frame while only the clock moves: the boxes of the layers animating on screen
//   and of the views that asked to be drawn again at a time (a spinning indicator).
// - After a frame is shown, the preparations views asked for (ScreenFrames::prepareAhead).
// - No frame otherwise: the thread sleeps until the next input event, run loop task or timer,
//   animation frame, or the end of the window's time. Work other threads post wakes it.
//
// Main thread only. Not used by tests (yv::ScreenFrames is tested on its own).
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "platform/uikit/WindowFit.h"

union SDL_Event;
struct SDL_Window;
namespace yv {
class ScreenFrames;
}

class UISDLFrames {
public:
    // `maxSeconds` > 0: the window's time, from now.
    UISDLFrames(SDL_Window* window, double maxSeconds);
    ~UISDLFrames();
    UISDLFrames(const UISDLFrames&) = delete;
    UISDLFrames& operator=(const UISDLFrames&) = delete;

    // Sleeps until there is something to do (returns at once when a frame is owed), or for
    // `atMostSeconds` at most.
    void waitForWork(double atMostSeconds = std::numeric_limits<double>::infinity());
    // The next input event (the one the wait woke for first), false when none waits. Notes
    // whether it may change what the screen shows; the frames' own wake-ups are not handed out.
    bool nextEvent(SDL_Event& e);
    // Runs the main run loop's due work, draws what may have changed and shows it.
    // `beforeWholeFrame` is called before each whole frame.
    void runAndDraw(const std::function<void()>& beforeWholeFrame);
    // True once the window's time is up.
    bool timeIsUp() const;
    // Where the screen is in the window now (the input maps the mouse through it).
    const yv::WindowFit& fit() const { return fit_; }
    // Canvas pixels per point of the frames (the window's density).
    double canvasScale() const;

private:
    class Pixels;
    void makePixels();
    double secondsLeft() const;

    SDL_Window* window_;
    yv::WindowFit fit_;
    double maxSeconds_;
    double started_;  // steady clock seconds
    std::unique_ptr<Pixels> pixels_;
    std::unique_ptr<yv::ScreenFrames> frames_;
    std::unique_ptr<SDL_Event> held_;  // the event the wait took, handed out first
    bool holding_ = false;
    uint32_t wakeEvent_ = 0;
    std::shared_ptr<std::atomic<bool>> wakePending_;  // a wake-up event is queued
    bool whole_ = true;     // a whole frame is owed (code ran, an event reached the application)
    bool showAll_ = false;  // the window lost its pixels (exposed): show them all again
};
