#include "platform/uikit/UIGraphics.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/foundation/FunctionRef.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
std::vector<yv::Canvas*>& contextStack() {
    static auto* s = new std::vector<yv::Canvas*>();
    return *s;
}
std::vector<std::shared_ptr<yv::CairoCanvas>>& imageContexts() {
    static auto* s = new std::vector<std::shared_ptr<yv::CairoCanvas>>();
    return *s;
}
double effectiveScale(double scale) { return scale > 0 ? scale : UIScreen::mainScreen()->scale(); }
}  // namespace

yv::Canvas* UIGraphicsGetCurrentContext() { return contextStack().empty() ? nullptr : contextStack().back(); }
void UIGraphicsPushContext(yv::Canvas* context) { contextStack().push_back(context); }
void UIGraphicsPopContext() {
    if (!contextStack().empty()) contextStack().pop_back();
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, double scale) {
    auto canvas =
        std::make_shared<yv::CairoCanvas>(std::max(size.width, 1.0), std::max(size.height, 1.0), effectiveScale(scale));
    imageContexts().push_back(canvas);
    UIGraphicsPushContext(canvas.get());
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (imageContexts().empty()) return nullptr;
    return imageContexts().back()->snapshot();
}

void UIGraphicsEndImageContext() {
    if (imageContexts().empty()) return;
    yv::Canvas* c = imageContexts().back().get();
    auto& stack = contextStack();
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i] == c) {
            stack.erase(stack.begin() + static_cast<long>(i));
            break;
        }
    imageContexts().pop_back();
}

void UIImageDrawInRect(const UIImage& image, const CGRect& rect, double alpha) {
    if (yv::Canvas* c = UIGraphicsGetCurrentContext()) c->drawImage(image, rect, alpha);
}

// ---- drawing of trees ----

namespace uikit_internal {
namespace {
CGRect gravityRect(const std::string& gravity, const CGRect& b, CGSize content) {
    if (gravity == kCAGravityResize || content.width <= 0 || content.height <= 0) return b;
    if (gravity == kCAGravityCenter)
        return {{b.origin.x + (b.size.width - content.width) / 2, b.origin.y + (b.size.height - content.height) / 2},
                content};
    double sx = b.size.width / content.width, sy = b.size.height / content.height;
    double s = gravity == kCAGravityResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
    CGSize sz{content.width * s, content.height * s};
    return {{b.origin.x + (b.size.width - sz.width) / 2, b.origin.y + (b.size.height - sz.height) / 2}, sz};
}

}  // namespace

CGRect contentsRect(const CALayer& layer, const CGRect& bounds) {
    auto img = layer.contents();
    return img ? gravityRect(layer.contentsGravity, bounds, img->size()) : bounds;
}

namespace {
// The boxes, in device pixels, of what the measuring canvas saw drawn.
std::vector<CGRect> drawnBoxes(const yv::InkCanvas& ink) {
    std::vector<CGRect> boxes;
    boxes.reserve(ink.marks().size());
    for (const auto& mark : ink.marks())
        if (!mark.box.empty()) boxes.push_back(mark.box.rect());
    return boxes;
}

// Draws `draw` at an opacity below 1 as one layer: what it draws is composited at that
// opacity. A painting canvas first measures where the drawing lands (InkCanvas): nothing, and
// nothing is done; drawings that share no pixel and take a plain alpha (a disc, a picture, a
// line) are drawn with their alpha multiplied, with no off-screen pixels at all; anything
// else goes through an off-screen group the size of what it draws rather than of the clip
// (a 5-point pulsing dot used to cost a full-screen group every frame).
void drawAtOpacity(yv::Canvas& c, double opacity, yv::FunctionRef<void(yv::Canvas&)> draw) {
    if (!c.paintsPixels()) {
        c.beginGroup();
        draw(c);
        c.endGroup(opacity);
        return;
    }
    yv::InkCanvas ink(c);
    draw(ink);
    if (ink.empty()) return;
    if (ink.drawsApartWithPlainAlpha()) {
        c.beginOpacity(opacity);
        draw(c);
        c.endOpacity();
        return;
    }
    c.beginGroupWithinDrawn(ink.bounds().rect(), drawnBoxes(ink));
    draw(c);
    c.endGroup(opacity);
}

// Draws `draw` into a group cut to what it draws, ended by endGroupWithShadow.
void drawWithContentShadow(yv::Canvas& c, const UIColor& color, CGSize offset, double radius,
                           yv::FunctionRef<void(yv::Canvas&)> draw) {
    if (!c.paintsPixels()) {
        c.beginGroup();
        draw(c);
        c.endGroupWithShadow(color, offset, radius);
        return;
    }
    yv::InkCanvas ink(c);
    draw(ink);
    if (ink.empty()) return;
    c.beginGroupWithinDrawn(ink.bounds().rect(), drawnBoxes(ink));
    draw(c);
    c.endGroupWithShadow(color, offset, radius);
}

// How many groups being drawn are read back as they end (a content shadow is cast from what the
// group drew): within them, nothing is left out under a cover.
int& readBackDepth() {
    static int depth = 0;  // drawing is confined to the main thread
    return depth;
}

// The layer's look inside its bounds; `inner` draws what lies between background and border.
// `covered`: something `inner` draws covers every pixel the clip lets through, so the shadow,
// the background and the contents, which it would paint over, are left out. `covers`: what the
// whole frame's opaque views paint over later, left out of the background (null: none known).
void paintLayer(CALayer& layer, const CALayerPresentation& p, yv::Canvas& canvas, bool covered,
                const FrameCovers* covers, yv::FunctionRef<void(yv::Canvas&)> inner) {
    const CGRect b = p.bounds;
    // A shape mask clips everything the layer draws, background and border included.
    auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer.mask());
    // The shadow is that of everything the layer draws. An opaque background covers the bounds,
    // so then the shadow of the (rounded) bounds is the same and needs no off-screen pass; any
    // other layer (a label, a picture with clear parts) casts the shadow of its drawn pixels.
    const bool shadowed = !covered && !layer.masksToBounds() && layer.shadowColor() && p.shadowOpacity > 0;
    const bool opaqueBounds = p.backgroundColor && p.backgroundColor->alpha >= 1;
    UIColor shadowColor = shadowed ? *layer.shadowColor() : UIColor();
    shadowColor.alpha *= p.shadowOpacity;
    const bool contentShadow = shadowed && !opaqueBounds;

    // What a content shadow is cast from is read back: all of it is drawn, the subtree's too.
    int& readBack = readBackDepth();
    if (readBack > 0) covers = nullptr;
    auto content = [&](yv::Canvas& c) {
        if (!covered && p.backgroundColor && p.backgroundColor->alpha > 0) {
            const CGAffineTransform m = c.deviceTransform();
            if (covers && readBack == 0 && c.paintsPixels() && m.b == 0 && m.c == 0) {
                // (Kept from fill to fill: drawing is confined to the main thread, and a warm
                // frame allocates nothing here.)
                static auto* later = new std::vector<CGRect>();  // lives for the whole process
                later->clear();
                covers->paintedOverBackground(layer, yv::PixelBox::around(b, m), *later);
                c.fillRectBeneath(b, *p.backgroundColor, p.cornerRadius, *later);
            } else {
                c.fillRect(b, *p.backgroundColor, p.cornerRadius);
            }
        }
        c.save();
        if (layer.masksToBounds()) c.clipToRect(b, p.cornerRadius);
        if (auto img = layer.contents(); img && !covered) c.drawImage(*img, contentsRect(layer, b));
        inner(c);
        c.restore();
        if (p.borderWidth > 0) {
            UIColor bc = p.borderColor ? *p.borderColor : UIColor(0, 0, 0, 1);
            double w = p.borderWidth;
            c.strokeRect(CGRectInset(b, w / 2, w / 2), bc, w, std::max(0.0, p.cornerRadius - w / 2));
        }
    };
    auto look = [&](yv::Canvas& c) {
        if (shape) {
            c.save();
            CGPoint o = shape->frame().origin;
            std::vector<CGPoint> outline;
            for (CGPoint q : shape->path) outline.push_back({q.x + o.x, q.y + o.y});
            c.clipToPolygon(outline);
        }
        if (shadowed && opaqueBounds) c.drawShadow(b, shadowColor, p.shadowOffset, p.shadowRadius, p.cornerRadius);
        if (contentShadow) {
            ++readBack;
            drawWithContentShadow(c, shadowColor, p.shadowOffset, p.shadowRadius, content);
            --readBack;
        } else
            content(c);
        if (shape) c.restore();
    };
    if (p.opacity < 1)
        drawAtOpacity(canvas, p.opacity, look);
    else
        look(canvas);
}

void place(yv::Canvas& c, const CALayerPresentation& p) {
    c.translate(p.position.x, p.position.y);
    if (!CGAffineTransformIsIdentity(p.transform)) c.concat(p.transform);
    c.translate(-(p.bounds.origin.x + p.anchorPoint.x * p.bounds.size.width),
                -(p.bounds.origin.y + p.anchorPoint.y * p.bounds.size.height));
}

// A partial frame leaves out a layer whose subtree drew, in the last whole frame, nowhere near
// the boxes being drawn again. What a layer remembers is only trusted from that frame.
bool outsideChanges(const CALayer& layer, const yv::Canvas& c, const RenderPass& pass) {
    if (!pass.changed) return false;
    const CALayer::RenderMemo& memo = layer.renderMemo();
    if (memo.frame == 0 || memo.frame != pass.memoFrame) return false;
    yv::PixelBox box = yv::PixelBox::around(memo.ink, c.deviceTransform());
    if (box.empty()) return true;
    box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    return std::none_of(pass.changed->begin(), pass.changed->end(),
                        [&](const yv::PixelBox& b) { return b.intersects(box); });
}

// A whole frame of the window notes, in each layer's bounds coordinates, what its subtree drew.
void rememberInk(const CALayer& layer, const yv::Canvas& c, const CGRect& devicePixels, uint64_t frame) {
    CALayer::RenderMemo& memo = layer.renderMemo();
    const CGAffineTransform m = c.deviceTransform();
    if (std::fabs(m.a * m.d - m.b * m.c) <= 1e-12) {
        memo.frame = 0;
        return;
    }
    const yv::PixelBox own = yv::PixelBox::around(devicePixels, CGAffineTransformInvert(m));
    memo.ink = own.empty() ? CGRectNull : own.rect();
    memo.frame = frame;
}

const CALayer*& drawnLayer() {
    static const CALayer* layer = nullptr;
    return layer;
}

// Draws a placed layer's subtree through `paint`, noting or skipping it as the pass says.
void drawPlaced(const CALayer& layer, yv::Canvas& c, const RenderPass& pass, yv::FunctionRef<void()> paint) {
    if (outsideChanges(layer, c, pass)) return;
    const bool remember = pass.frame != 0 && c.paintsPixels();
    if (remember) c.beginInk();
    const CALayer* outer = std::exchange(drawnLayer(), &layer);
    paint();
    drawnLayer() = outer;
    if (remember) rememberInk(layer, c, c.endInk(), pass.frame);
}

// Whether the subview, or a view it holds (within `depth` levels), as placed at `now`, paints
// every pixel of `area` (device pixels) opaquely, `toDevice` being its superview's bounds space to
// device pixels (scaled and moved only).
bool paintsOver(UIView& s, const CGRect& area, const CGAffineTransform& toDevice, double now, int depth) {
    CALayer& layer = *s.layer();
    if (layer.isHidden()) return false;
    // Most subviews are smaller than the area: their size says so before any presentation is made.
    const CGSize size = layer.bounds().size;
    if (size.width * toDevice.a < area.size.width - 1e-6 || size.height * toDevice.d < area.size.height - 1e-6)
        return false;
    const CALayerPresentation p = layer.presentation(now);
    if (p.opacity < 1 || !CGAffineTransformIsIdentity(p.transform)) return false;
    const CGAffineTransform inner = CGAffineTransformConcat(placement(p), toDevice);
    const CGRect device = CGRectApplyAffineTransform(p.bounds, inner);
    if (device.origin.x > area.origin.x + 1e-6 || device.origin.y > area.origin.y + 1e-6 ||
        CGRectGetMaxX(device) < CGRectGetMaxX(area) - 1e-6 || CGRectGetMaxY(device) < CGRectGetMaxY(area) - 1e-6)
        return false;
    if (paintsBoundsOpaquely(layer, &s, p)) return true;
    // A view that is not opaque itself may hold one that is (a screen's plain containers around
    // the launch picture). Its clip holds the area, so only rounded corners would cut into it.
    if (depth == 0 || layer.mask() || (layer.masksToBounds() && p.cornerRadius > 0)) return false;
    const auto& subviews = s.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (paintsOver(**it, area, inner, now, depth - 1)) return true;
    return false;
}

// How deep in a subview a cover is looked for.
constexpr int kCoverDepth = 6;

// The last of the view's subviews that paints over every pixel the clip lets through, itself or
// by a view it holds (the launch picture over the first screen, a screen presented over another),
// or null. What is drawn before it (the view's own look, its layers, the subviews under it) would
// change no pixel: at a window's zoom of 2 the launch's first frame filled eight screens of
// backgrounds under the launch picture.
UIView* coveringSubview(UIView& view, CALayer& layer, const CALayerPresentation& p, const yv::Canvas& c, double now) {
    const auto& subviews = view.subviews();
    if (subviews.empty() || layer.mask() || !c.paintsPixels()) return nullptr;
    const CGAffineTransform m = c.deviceTransform();
    if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return nullptr;
    CGRect area = c.deviceClipBounds();
    if (layer.masksToBounds()) {
        // The view's own clip must be whole pixels too (see below).
        const CGRect own = CGRectApplyAffineTransform(p.bounds, m);
        const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
        if (p.cornerRadius > 0 || !whole(own.origin.x) || !whole(own.origin.y) || !whole(CGRectGetMaxX(own)) ||
            !whole(CGRectGetMaxY(own)))
            return nullptr;
        area = CGRectIntersection(area, own);
    }
    if (CGRectIsEmpty(area)) return nullptr;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (paintsOver(**it, area, m, now, kCoverDepth)) {
            // Where a clip covers part of a pixel (a rounded or fractional edge), what is drawn
            // under the cover shows through that pixel's uncovered part: only a clip of whole
            // pixels leaves nothing of it.
            return c.clipsWholePixels() ? it->get() : nullptr;
        }
    return nullptr;
}

void paintViewInside(UIView& view, CALayer& layer, const CALayerPresentation& p, yv::Canvas& canvas,
                     const RenderPass& pass) {
    UIView* cover = coveringSubview(view, layer, p, canvas, pass.now);
    paintLayer(layer, p, canvas, cover != nullptr, pass.covers, [&](yv::Canvas& c) {
        if (!cover) {
            UIGraphicsPushContext(&c);
            view.drawRect(p.bounds);
            UIGraphicsPopContext();
            for (auto& sub : layer.sublayers()) renderLayerTree(*sub, c, pass);
        } else if (pass.covers) {
            for (auto& sub : layer.sublayers()) pass.covers->leftOut(*sub);
        }
        bool shown = cover == nullptr;
        view.forEachSubview([&](UIView& s) {
            shown = shown || &s == cover;
            if (shown)
                renderViewTree(s, c, pass);
            else if (pass.covers)
                pass.covers->leftOut(*s.layer());
        });
        UIGraphicsPushContext(&c);
        view.drawAboveSubviews(p.bounds);
        UIGraphicsPopContext();
    });
}

void paintLayerInside(CALayer& layer, const CALayerPresentation& p, yv::Canvas& canvas, const RenderPass& pass) {
    paintLayer(layer, p, canvas, false, pass.covers, [&](yv::Canvas& c) {
        layer.drawInContext(c);
        for (auto& sub : layer.sublayers()) renderLayerTree(*sub, c, pass);
    });
}
}  // namespace

const CALayer* layerBeingDrawn() { return drawnLayer(); }

namespace {
// While a whole frame leaves backgrounds out under covers, each layer drawn is checked against
// the walk that found them (FrameCovers::drawn), judged as the walk judges it: whether anything it
// is drawn under (below full opacity, animating, turned, masked, clipping to a rounded shape)
// stops it from covering.
class CoverCheck {
public:
    CoverCheck(const RenderPass& pass, CALayer& layer, const UIView* view, const CALayerPresentation& p,
               const yv::Canvas& c)
        : saved_(covering()) {
        if (!pass.covers) return;
        const CGAffineTransform m = c.deviceTransform();
        bool here = saved_ && m.b == 0 && m.c == 0 && p.opacity >= 1 && !layer.isAnimatingAt(pass.now);
        pass.covers->drawn(layer, view, p, m, here);
        if (layer.masksToBounds()) here = here && p.cornerRadius <= 0;
        covering() = here && !layer.mask();
    }
    ~CoverCheck() { covering() = saved_; }
    CoverCheck(const CoverCheck&) = delete;
    CoverCheck& operator=(const CoverCheck&) = delete;

private:
    static bool& covering() {
        static bool c = true;  // drawing is confined to the main thread
        return c;
    }
    bool saved_;
};
}  // namespace

namespace {
// Within the subtree of a view measured and found to paint outside its covers, nothing is
// measured again: each view is drawn at most twice.
int& measuredAbove() {
    static int depth = 0;  // drawing is confined to the main thread
    return depth;
}

// Whether the view's subtree, placed on `c`, is left out of a whole frame because everything it
// would paint lies under one opaque cover drawn after it (a list under a picture that is opaque
// between two clear bars). Its bounds under such a cover make it a candidate, but a subtree may
// paint past its bounds (a shadow, a subview outside, text past a label's edge), so what it would
// paint is measured by drawing it into an InkCanvas first, which costs no pixels, glyphs or
// scaled pictures. A view left out still counts as drawn where it would have painted, for the
// window's partial frames.
bool leftOutUnderCover(UIView& view, CALayer& layer, const CALayerPresentation& p, yv::Canvas& c,
                       const RenderPass& pass, bool& measured) {
    if (!pass.covers || pass.changed || readBackDepth() > 0 || measuredAbove() > 0 || !c.paintsPixels()) return false;
    const CGAffineTransform m = c.deviceTransform();
    if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
    if (!pass.covers->hidesSubtree(layer, yv::PixelBox::around(p.bounds, m))) return false;
    measured = true;
    yv::InkCanvas ink(m, yv::PixelBox::unlimited(), false);
    const CALayer* outer = std::exchange(drawnLayer(), &layer);
    paintViewInside(view, layer, p, ink, RenderPass{pass.now});
    drawnLayer() = outer;
    yv::PixelBox box = ink.bounds();
    if (!box.empty()) {
        box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
        if (!pass.covers->hidesSubtree(layer, box)) return false;
        c.noteInk(box.rect());
    }
    pass.covers->leftOut(layer);
    if (pass.frame != 0) rememberInk(layer, c, box.empty() ? CGRectNull : box.rect(), pass.frame);
    return true;
}
}  // namespace

void renderViewTree(UIView& view, yv::Canvas& canvas, const RenderPass& pass) {
    auto layer = view.layer();
    if (layer->isHidden()) return;
    CALayerPresentation p = layer->presentation(pass.now);
    if (p.opacity <= 0) return;
    canvas.save();
    place(canvas, p);
    const CoverCheck check(pass, *layer, &view, p, canvas);
    bool measured = false;
    if (!leftOutUnderCover(view, *layer, p, canvas, pass, measured)) {
        measuredAbove() += measured ? 1 : 0;
        drawPlaced(*layer, canvas, pass, [&] { paintViewInside(view, *layer, p, canvas, pass); });
        measuredAbove() -= measured ? 1 : 0;
    }
    canvas.restore();
}

void renderViewTree(UIView& view, yv::Canvas& canvas, double now) { renderViewTree(view, canvas, RenderPass{now}); }

void renderViewContents(UIView& view, yv::Canvas& canvas, double now) {
    auto layer = view.layer();
    CALayerPresentation p = layer->presentation(now);
    canvas.save();
    canvas.translate(-p.bounds.origin.x, -p.bounds.origin.y);
    p.opacity = 1;
    paintViewInside(view, *layer, p, canvas, RenderPass{now});
    canvas.restore();
}

void renderLayerTree(CALayer& layer, yv::Canvas& canvas, const RenderPass& pass) {
    if (layer.isHidden()) return;
    CALayerPresentation p = layer.presentation(pass.now);
    if (p.opacity <= 0) return;
    canvas.save();
    place(canvas, p);
    const CoverCheck check(pass, layer, nullptr, p, canvas);
    drawPlaced(layer, canvas, pass, [&] { paintLayerInside(layer, p, canvas, pass); });
    canvas.restore();
}

void renderLayerTree(CALayer& layer, yv::Canvas& canvas, double now) {
    renderLayerTree(layer, canvas, RenderPass{now});
}

void renderLayerContents(CALayer& layer, yv::Canvas& canvas, double now) {
    CALayerPresentation p = layer.presentation(now);
    canvas.save();
    canvas.translate(-p.bounds.origin.x, -p.bounds.origin.y);
    p.opacity = 1;
    paintLayerInside(layer, p, canvas, RenderPass{now});
    canvas.restore();
}

bool paintsBoundsOpaquely(const CALayer& layer, const UIView* view, const CALayerPresentation& p) {
    if (p.cornerRadius > 0 || layer.mask()) return false;
    return (p.backgroundColor && p.backgroundColor->alpha >= 1) || (view && view->drawsEveryPixelOpaquely());
}

CGRect opaquelyPaintedRect(const CALayer& layer, const UIView* view, const CALayerPresentation& p) {
    if (p.cornerRadius > 0 || layer.mask()) return CGRectNull;
    if (p.backgroundColor && p.backgroundColor->alpha >= 1) return p.bounds;
    return view ? view->opaquelyDrawnRect() : CGRectNull;
}

CGAffineTransform placement(const CALayerPresentation& p) {
    CGAffineTransform t =
        CGAffineTransformMakeTranslation(-(p.bounds.origin.x + p.anchorPoint.x * p.bounds.size.width),
                                         -(p.bounds.origin.y + p.anchorPoint.y * p.bounds.size.height));
    if (!CGAffineTransformIsIdentity(p.transform)) t = CGAffineTransformConcat(t, p.transform);
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(p.position.x, p.position.y));
}
}  // namespace uikit_internal

namespace yv::UIRender {

namespace {
std::shared_ptr<yv::CairoCanvas> renderScreenOf(double scale, bool withStatusBar) {
    CGRect screen = UIScreen::mainScreen()->bounds();
    const double s = effectiveScale(scale);
    // The last screen's pixels are drawn over when nobody kept them: a new 2.9 MB canvas every
    // frame cost hundreds of page faults a frame, and frames now and then took ten times as long.
    // One is kept for each of the last two sizes: a run drawing the screen at two densities by
    // turns (the first visits at zoom 2 measured beside the tour's pictures) otherwise made a new
    // canvas, 16 MB at four pixels a point, for every screen, which a window (whose surface stays)
    // never does.
    struct Spares {
        std::shared_ptr<yv::CairoCanvas> latest, other;
    };
    static auto* spares = new Spares();  // lives for the whole process
    const int pw = static_cast<int>(std::ceil(screen.size.width * s - 1e-9)),
              ph = static_cast<int>(std::ceil(screen.size.height * s - 1e-9));
    const auto fits = [&](const std::shared_ptr<yv::CairoCanvas>& c) {
        return c && c->pixelWidth() == pw && c->pixelHeight() == ph && c->scale() == s;
    };
    if (!fits(spares->latest) && fits(spares->other)) std::swap(spares->latest, spares->other);
    std::shared_ptr<yv::CairoCanvas> canvas = spares->latest;
    if (fits(canvas) && canvas.use_count() == 2) {
        canvas->beginFrame({}, UIColor(0, 0, 0, 0));
    } else {
        canvas = std::make_shared<yv::CairoCanvas>(screen.size.width, screen.size.height, s);
        // A canvas of another size moves over; one of this size somebody still holds is let go.
        if (!fits(spares->latest)) spares->other = std::move(spares->latest);
        spares->latest = canvas;
    }
    double now = yv::RunLoop::main().now();
    const auto windows = UIApplication::sharedApplication()->windows();
    for (auto& w : windows) w->layoutIfNeeded();
    // What the opaque views paint over is left out of the backgrounds under them.
    static auto* covers = uikit_internal::makeFrameCovers().release();  // lives for the whole process
    covers->take(now, CGAffineTransformMakeScale(s, s));
    uikit_internal::RenderPass pass;
    pass.now = now;
    pass.covers = covers;
    for (auto& w : windows) uikit_internal::renderViewTree(*w, *canvas, pass);
    if (covers->spoiled()) {
        // Drawn again, whole: some background was left out under a cover that did not paint it.
        canvas->beginFrame({}, UIColor(0, 0, 0, 0));
        pass.covers = nullptr;
        for (auto& w : windows) uikit_internal::renderViewTree(*w, *canvas, pass);
    }
    if (withStatusBar) yv::StatusBar::draw(*canvas, now);
    canvas->endFrame();
    return canvas;
}
}  // namespace

std::shared_ptr<yv::CairoCanvas> renderScreen(double scale) { return renderScreenOf(scale, true); }

std::shared_ptr<yv::CairoCanvas> renderScreenWithoutStatusBar(double scale) { return renderScreenOf(scale, false); }

bool writeScreenPNG(const std::string& path, double scale) { return renderScreen(scale)->writePNG(path); }

std::shared_ptr<yv::CairoCanvas> renderView(UIView& view, double scale) {
    view.layoutIfNeeded();
    CGRect b = view.bounds();
    auto canvas = std::make_shared<yv::CairoCanvas>(std::max(b.size.width, 1.0), std::max(b.size.height, 1.0),
                                                    effectiveScale(scale));
    uikit_internal::renderViewContents(view, *canvas, yv::RunLoop::main().now());
    return canvas;
}

std::shared_ptr<UIImage> snapshotView(UIView& view, double scale) { return renderView(view, scale)->snapshot(); }

void drawViewTree(UIView& view, yv::Canvas& canvas) {
    view.layoutIfNeeded();
    uikit_internal::renderViewTree(view, canvas, yv::RunLoop::main().now());
}
}  // namespace yv::UIRender
