#pragma once
// The frames of a window showing the screen: every visible window drawn, at the device scale,
// with the status bar over them (UIStatusBar.h), into one canvas kept from frame to frame (the
// window's own pixels where it can), and drawn only when something may have changed:
//
// - a whole frame after code has run (an event, a timer, a posted task: anything may have
//   changed), with layout first; it notes what each layer drew (CALayer::renderMemo);
// - a partial frame when only the clock moved: the boxes of the layers whose animations run on
//   screen (where they were at the last frame and where they are now) and of the views that
//   asked to be drawn again at a time (redrawAt), and, where these reach one of the status bar's
//   ink areas, all three (its ink is chosen from what is behind them); nothing else: layers whose
//   subtree drew elsewhere are left out;
// - no frame at all otherwise: nextChangeTime() says when one is due, so the window can sleep.
//
// After a frame is shown, prepareAhead() runs the work views asked to have done before the
// coming frames need it (ScreenUpdates::prepareAhead: the rows about to scroll into a table),
// so a frame where a row comes in costs about what the others cost.
//
// What is hidden rests: a layer that animates, or a view that asked to be drawn again at a time,
// under an opaque view drawn after it that covers it whole (a login screen laid over the tabs)
// neither draws nor wakes the window; it does again once it shows (the covers are those of the
// last whole frame: opaque backgrounds of layers that are wholly opaque, square, upright and
// still, within what their layers clip to).
//
// The same screen comes out either way: a partial frame draws exactly the whole frame's pixels
// within its boxes. Main thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/UIColor.h"

namespace yv {

class ScreenFrames {
public:
    // Animations are drawn at this rate.
    static constexpr double kFrameInterval = 1.0 / 60;

    // Frames into `canvas` (the screen's size at its scale); where nothing is drawn the screen
    // shows `background`. Views' redraw requests are collected while the object lives.
    ScreenFrames(std::shared_ptr<CairoCanvas> canvas, UIColor background);
    ~ScreenFrames();
    ScreenFrames(const ScreenFrames&) = delete;
    ScreenFrames& operator=(const ScreenFrames&) = delete;

    CairoCanvas& canvas() { return *canvas_; }
    // Lays out and draws every window at `now`; returns the screen's box (device pixels).
    std::vector<CGRect> drawWhole(double now);
    // Draws what changed with the clock alone since the last frame; returns the boxes drawn
    // (device pixels), none when nothing changed. Draws a whole frame instead when the changes
    // cannot be bounded (a layer that was not drawn in the last whole frame now animates).
    std::vector<CGRect> drawChanges(double now);
    // When drawChanges will next have something to draw: the next animation frame while a layer
    // animates on screen, else the earliest time a view asked for; infinity when nothing moves.
    double nextChangeTime(double now) const;
    // Runs the preparations asked for since the last call (ScreenUpdates::prepareAhead), each
    // once; those asked for while they run wait for the next call. For after a frame is shown.
    // Returns how many ran.
    size_t prepareAhead();
    // Whole and partial frames drawn so far (tests and benchmarks).
    uint64_t wholeFrames() const { return wholeFrames_; }
    uint64_t partialFrames() const { return partialFrames_; }

    // The opaque views of the last whole frame, in the order they were drawn, and which layers
    // they hide.
    class Occlusion;

private:
    bool changesBounded(double now, std::vector<PixelBox>& boxes);
    std::vector<CGRect> drawBoxes(std::vector<PixelBox> boxes, double now);
    std::unique_ptr<Occlusion> occlusion_;
    std::shared_ptr<CairoCanvas> canvas_;
    UIColor background_;
    uint64_t frame_ = 0;  // the last whole frame's number (memos taken then are trusted)
    double lastFrameTime_ = -std::numeric_limits<double>::infinity();
    uint64_t wholeFrames_ = 0, partialFrames_ = 0;
};

namespace ScreenUpdates {
// For views whose look changes with the clock alone, with no code running (a spinning activity
// indicator, scroll indicators that go, an image view's frames, particles): asks, while drawing
// into `canvas`, that `userRect` (in the canvas's current coordinates) be drawn again at
// `when` (run loop seconds). Does nothing unless a window's frames are being drawn. Returns
// whether it was asked: false also where the box lies off the screen or under an opaque view,
// where nothing needs drawing.
bool redrawAt(const yv::Canvas& canvas, const CGRect& userRect, double when);
// For work that readies what coming frames will probably show (a table's rows about to scroll
// in, laid out so their text is measured and shaped before they show): asks that `work` run
// once the frame being laid out or drawn is shown (ScreenFrames::prepareAhead), once however
// often `owner` asks before then. The work must not change what the screen shows; views it
// draws off screen ask for no redraw. Does nothing unless a window's frames are being drawn.
void prepareAhead(const void* owner, std::function<void()> work);
// Canvas pixels per point of the window's frames (the window's density), for work that readies
// pictures at the size they will be drawn; the device's scale when no frames are drawn.
double scale();
}  // namespace ScreenUpdates

}  // namespace yv
