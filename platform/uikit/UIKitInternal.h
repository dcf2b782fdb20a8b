#pragma once
// Hooks between the parts of the view layer; not for application code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/CAAnimation.h"

class CALayer;
struct CALayerPresentation;
namespace yv {
class Canvas;
struct PixelBox;
}
class UIView;
class UIWindow;
class UIGestureRecognizer;
class UIEvent;
class UIViewController;

// The completion bookkeeping of one UIView animation block.
struct CAViewAnimationTransaction {
    std::function<void(bool)> completion;
    int created = 0;
    int outstanding = 0;
    bool allFinished = true;
    bool sealed = false;
    bool done = false;
    uint64_t timerTask = 0;
    void animationStopped(bool finished, bool async);
    void finish(bool finished, bool async);
};

namespace uikit_internal {
// The appearance callbacks of a container's switch from one child to another: begin sends the
// will-callbacks (old first), end the did-callbacks; while it runs the controllers' views may
// move in and out of windows without sending callbacks of their own.
struct AppearanceTransition {
    std::shared_ptr<UIViewController> from, to;
    bool visible = false;
    bool animated = false;
    void begin();
    void end();
};

// View animations: whether a block is recording, and recording one property change.
bool viewAnimationRecording();
void recordViewAnimation(CALayer& layer, const std::string& keyPath, const CAValue& from, const CAValue& to);

// Affine decomposition shared by the animation code.
struct AffineParts {
    double tx, ty, sx, sy, rotation, shear;
};
AffineParts decomposeAffine(const CGAffineTransform& t);
CGAffineTransform recomposeAffine(const AffineParts& p);

// A layout pass of every visible window on the next run loop pass.
void scheduleLayoutPass();
void layoutAllWindows();

// Drawing of view trees and standalone layers (in the canvas's current coordinates, as the
// superview / superlayer would place them).
void renderViewTree(UIView& view, yv::Canvas& canvas, double now);
void renderLayerTree(CALayer& layer, yv::Canvas& canvas, double now);
// What a whole frame's opaque views will paint over: the windows walked before the frame is
// drawn, in the order it draws them (ScreenFrames' walk, kept from frame to frame).
class FrameCovers {
public:
    virtual ~FrameCovers() = default;
    // Walks the windows as a whole frame draws them at `now`, through `toDevice` (device pixels).
    virtual void take(double now, const CGAffineTransform& toDevice) = 0;
    // For the background of `layer`, whose device pixels lie in `box`: the boxes of whole pixels
    // within it that opaque views drawn after that background paint over (appended to `boxes`).
    // A background is filled only where nothing will paint over it (Canvas::fillRectBeneath).
    virtual void paintedOverBackground(const CALayer& layer, const yv::PixelBox& box,
                                       std::vector<CGRect>& boxes) const = 0;
    // The drawing's side of the bargain. Each layer drawn is checked as it is drawn (`covering`:
    // nothing it is drawn under stops it from covering, as the walk judges that), and the
    // subviews left out under a covering subview are named: a cover that turns out not to paint
    // its box opaquely, or is not drawn at all (a drawing that changed a view as it was drawn:
    // a corner rounded in a superview's drawRect), spoils the frame, which is then drawn again
    // without leaving anything out.
    virtual void drawn(const CALayer& layer, const UIView* view, const CALayerPresentation& p,
                       const CGAffineTransform& toDevice, bool covering) const = 0;
    virtual void leftOut(const CALayer& layer) const = 0;
    // Whether `box` (device pixels), all that `layer`'s subtree paints, lies wholly under one
    // cover drawn after that subtree: the subtree may then be left out (and named, leftOut).
    virtual bool hidesSubtree(const CALayer& layer, const yv::PixelBox& box) const = 0;
    // Whether a cover of the walk was not drawn as it was walked (checked once the frame is drawn).
    virtual bool spoiled() const = 0;
};
std::unique_ptr<FrameCovers> makeFrameCovers();
// One drawing of view trees, at a time of the clock. The window's whole frames remember, under
// `frame`, what each layer drew (CALayer::renderMemo); its partial frames draw only into the
// `changed` boxes (device pixels; the canvas is clipped to them) and leave out every layer whose
// subtree drew elsewhere in the whole frame `memoFrame`.
struct RenderPass {
    double now = 0;
    uint64_t frame = 0;
    const std::vector<yv::PixelBox>* changed = nullptr;
    uint64_t memoFrame = 0;
    // A whole frame's covers, taken at `now` for this canvas's device transform (null: none known).
    const FrameCovers* covers = nullptr;
};
void renderViewTree(UIView& view, yv::Canvas& canvas, const RenderPass& pass);
// The layer whose subtree is being drawn by renderViewTree or renderLayerTree (null outside).
const CALayer* layerBeingDrawn();
void renderLayerTree(CALayer& layer, yv::Canvas& canvas, const RenderPass& pass);
// The transform from a layer's bounds coordinates to its superlayer's, as drawn.
CGAffineTransform placement(const CALayerPresentation& p);
// Whether the layer (of `view`, null for a standalone layer), as presented by `p`, paints every
// pixel of its bounds opaquely by itself: an opaque background, or a view's drawing that says so
// (an opaque picture filling an image view), with square corners and no mask. Its opacity,
// transform and what clips it are the caller's to weigh.
bool paintsBoundsOpaquely(const CALayer& layer, const UIView* view, const CALayerPresentation& p);
// The part of its bounds the layer so paints opaquely by itself (an opaque background: all of
// them; else its view's UIView::opaquelyDrawnRect), or null.
CGRect opaquelyPaintedRect(const CALayer& layer, const UIView* view, const CALayerPresentation& p);
// Where the layer's contents picture is drawn within `bounds` (its contents gravity).
CGRect contentsRect(const CALayer& layer, const CGRect& bounds);
// The view's own content and subtree in its bounds coordinates (snapshots, renderInContext).
void renderViewContents(UIView& view, yv::Canvas& canvas, double now);
void renderLayerContents(CALayer& layer, yv::Canvas& canvas, double now);

// Touch delivery (gesture recognisers first, then views).
void deliverTouches(UIWindow& window, UIEvent& event);
// A recogniser changed state outside of touch delivery (timers) or needs resolution.
void recognizerStateChanged(UIGestureRecognizer& recognizer);
void resetTouchState();

// Resets of the layer's singletons between tests (UIApplication::resetForTesting).
void resetAppearance();
void resetAnimationState();
// The keyboard, alerts and action sheets, and the toolbars' drawing hook (UIKitResets.cpp).
void resetInputAndAlertState();
}  // namespace uikit_internal
