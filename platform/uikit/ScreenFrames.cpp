#include "platform/uikit/ScreenFrames.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
// More boxes than this are drawn as the one box around them all.
constexpr size_t kMostChangedBoxes = 12;

struct RedrawRequest {
    yv::PixelBox box;
    double when;
};
struct Preparation {
    const void* owner;
    std::function<void()> work;
};
struct RedrawRequests {
    int collectors = 0;
    std::vector<RedrawRequest> pending;
    std::vector<Preparation> preparations;
    bool preparing = false;  // what preparations draw is off screen: it asks for no redraw
    double scale = 0;        // the density of the frames being collected for (0: none)
};
RedrawRequests& redrawRequests() {
    static auto* r = new RedrawRequests();
    return *r;
}

// The layer a layer is drawn under: its superlayer, or its view's superview's layer.
CALayer* drawnUnder(const CALayer& layer) {
    if (CALayer* s = layer.superlayer()) return s;
    if (UIView* v = layer.delegateView())
        if (UIView* sv = v->superviewPointer()) return sv->layer().get();
    return nullptr;
}

bool isShownWindow(const CALayer& root) {
    UIView* v = root.delegateView();
    if (!v) return false;
    for (auto& w : UIApplication::sharedApplication()->windows())
        if (w.get() == v) return true;
    return false;
}

// The layer and those it is drawn under up to its window, with what each shows at `t`; nothing
// when the layer does not show then (hidden, transparent, or not in a window on screen).
using DrawnChain = std::vector<std::pair<CALayer*, CALayerPresentation>>;
std::optional<DrawnChain> chainOnScreen(CALayer* layer, double t) {
    DrawnChain chain;
    for (CALayer* x = layer; x; x = drawnUnder(*x)) {
        if (x->isHidden()) return std::nullopt;
        CALayerPresentation p = x->presentation(t);
        if (p.opacity <= 0) return std::nullopt;
        chain.emplace_back(x, std::move(p));
    }
    if (chain.empty() || !isShownWindow(*chain.back().first)) return std::nullopt;
    return chain;
}

// Where a layer draws what it draws itself at `p`, in its bounds coordinates: its bounds, its
// contents and its shadow.
CGRect ownLook(const CALayer& layer, const CALayerPresentation& p) {
    CGRect r = p.bounds;
    if (layer.contents()) r = CGRectUnion(r, uikit_internal::contentsRect(layer, p.bounds));
    if (!layer.masksToBounds() && layer.shadowColor() && p.shadowOpacity > 0) {
        const double reach = std::ceil(std::max(0.0, p.shadowRadius) * 2) + 2;
        r = CGRectUnion(r, CGRectInset(CGRectOffset(r, p.shadowOffset.width, p.shadowOffset.height), -reach, -reach));
    }
    return CGRectInset(r, -1, -1);
}

yv::PixelBox grownByPixel(const yv::PixelBox& b) {
    if (b.empty()) return b;
    return {b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1};
}

// Overlapping boxes become one; too many become the box around them all.
std::vector<yv::PixelBox> mergedBoxes(std::vector<yv::PixelBox> boxes) {
    std::erase_if(boxes, [](const yv::PixelBox& b) { return b.empty(); });
    for (auto& b : boxes) b = b.roundedOut();
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].intersects(boxes[j])) {
                    boxes[i].unite(boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<long>(j));
                    merged = true;
                    break;
                }
    }
    if (boxes.size() > kMostChangedBoxes) {
        yv::PixelBox all;
        for (auto& b : boxes) all.unite(b);
        boxes = {all};
    }
    return boxes;
}
}  // namespace

yv::ScreenFrames::ScreenFrames(std::shared_ptr<CairoCanvas> canvas, UIColor background)
    : canvas_(std::move(canvas)), background_(background) {
    canvas_->setTracksInk(true);
    ++redrawRequests().collectors;
    redrawRequests().scale = canvas_->scale();
}

yv::ScreenFrames::~ScreenFrames() {
    auto& r = redrawRequests();
    if (--r.collectors == 0) {
        r.pending.clear();
        r.preparations.clear();
        r.scale = 0;
    }
}

std::vector<CGRect> yv::ScreenFrames::drawWhole(double now) {
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto& w : windows) w->layoutIfNeeded();
    // What asks to be drawn again asks anew as it is drawn.
    redrawRequests().pending.clear();
    canvas_->beginFrame({}, background_);
    ++frame_;
    uikit_internal::RenderPass pass;
    pass.now = now;
    pass.frame = frame_;
    for (auto& w : windows) uikit_internal::renderViewTree(*w, *canvas_, pass);
    StatusBar::draw(*canvas_, now);
    canvas_->endFrame();
    lastFrameTime_ = now;
    ++wholeFrames_;
    return {{{0, 0}, {double(canvas_->pixelWidth()), double(canvas_->pixelHeight())}}};
}

bool yv::ScreenFrames::changesBounded(double now, std::vector<PixelBox>& boxes) {
    const double scale = canvas_->scale();
    const CGAffineTransform toDevice = CGAffineTransformMakeScale(scale, scale);
    const std::vector<CALayer*> animated = CALayer::layersHoldingAnimations();
    for (CALayer* layer : animated) {
        if (!layer->isAnimatingAt(now) && !layer->isAnimatingAt(lastFrameTime_)) continue;
        auto before = chainOnScreen(layer, lastFrameTime_), after = chainOnScreen(layer, now);
        if (!before && !after) continue;
        CALayer::RenderMemo& memo = layer->renderMemo();
        if (memo.frame != frame_) return false;  // not drawn in the last whole frame: no bounds known
        for (const auto* chain : {&before, &after}) {
            if (!*chain) continue;
            const bool current = chain == &after;
            CGRect r = ownLook(*layer, (**chain)[0].second);
            if (!CGRectIsNull(memo.ink)) r = CGRectUnion(r, memo.ink);
            if (current) memo.ink = r;
            for (size_t i = 0; i < (*chain)->size(); ++i) {
                r = CGRectApplyAffineTransform(r, uikit_internal::placement((**chain)[i].second));
                // The layers above now include where the moving one is, so partial frames do not
                // leave them out there.
                if (current && i + 1 < (*chain)->size()) {
                    CALayer::RenderMemo& above = (**chain)[i + 1].first->renderMemo();
                    if (above.frame == frame_) above.ink = CGRectIsNull(above.ink) ? r : CGRectUnion(above.ink, r);
                }
            }
            boxes.push_back(grownByPixel(PixelBox::around(r, toDevice)));
        }
    }
    return true;
}

std::vector<CGRect> yv::ScreenFrames::drawChanges(double now) {
    std::vector<PixelBox> boxes;
    auto& pending = redrawRequests().pending;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->when <= now) {
            boxes.push_back(it->box);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    if (!changesBounded(now, boxes)) return drawWhole(now);
    return drawBoxes(std::move(boxes), now);
}

std::vector<CGRect> yv::ScreenFrames::drawBoxes(std::vector<PixelBox> boxes, double now) {
    const PixelBox screen{0, 0, double(canvas_->pixelWidth()), double(canvas_->pixelHeight())};
    for (auto& b : boxes) b = b.intersection(screen);
    // The status bar's ink follows what is behind its glyphs: a box that reaches into one of its
    // ink areas draws all three, so the ink is chosen from them as a whole frame shows them and is
    // drawn alike in all.
    if (StatusBar::isShown()) {
        const CGAffineTransform toDevice = CGAffineTransformMakeScale(canvas_->scale(), canvas_->scale());
        std::vector<PixelBox> areas;
        for (const CGRect& area : StatusBar::inkAreas(now))
            areas.push_back(grownByPixel(PixelBox::around(area, toDevice)).roundedOut().intersection(screen));
        const bool reached = std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) {
            return std::any_of(areas.begin(), areas.end(), [&](const PixelBox& a) { return b.intersects(a); });
        });
        if (reached) boxes.insert(boxes.end(), areas.begin(), areas.end());
    }
    boxes = mergedBoxes(std::move(boxes));
    if (boxes.empty()) return {};
    std::vector<CGRect> rects;
    for (auto& b : boxes) rects.push_back(b.rect());
    canvas_->beginFrame(rects, background_);
    uikit_internal::RenderPass pass;
    pass.now = now;
    pass.changed = &boxes;
    pass.memoFrame = frame_;
    for (auto& w : UIApplication::sharedApplication()->windows()) uikit_internal::renderViewTree(*w, *canvas_, pass);
    StatusBar::draw(*canvas_, now);
    lastFrameTime_ = now;
    ++partialFrames_;
    return rects;
}

double yv::ScreenFrames::nextChangeTime(double now) const {
    double next = std::numeric_limits<double>::infinity();
    for (CALayer* layer : CALayer::layersHoldingAnimations())
        if (layer->isAnimatingAt(now) && chainOnScreen(layer, now)) {
            next = std::max(now, lastFrameTime_ + kFrameInterval);
            break;
        }
    for (const auto& r : redrawRequests().pending) next = std::min(next, r.when);
    return next;
}

size_t yv::ScreenFrames::prepareAhead() {
    auto& r = redrawRequests();
    if (r.preparing) return 0;
    std::vector<Preparation> now = std::move(r.preparations);
    r.preparations.clear();
    r.preparing = true;
    struct Done {
        RedrawRequests& r;
        ~Done() { r.preparing = false; }
    } done{r};
    for (auto& p : now) p.work();
    return now.size();
}

void yv::ScreenUpdates::prepareAhead(const void* owner, std::function<void()> work) {
    auto& r = redrawRequests();
    if (r.collectors == 0 || !work) return;
    for (const auto& p : r.preparations)
        if (p.owner == owner) return;
    r.preparations.push_back({owner, std::move(work)});
}

double yv::ScreenUpdates::scale() {
    const double s = redrawRequests().scale;
    return s > 0 ? s : UIScreen::mainScreen()->scale();
}

void yv::ScreenUpdates::redrawAt(const yv::Canvas& canvas, const CGRect& userRect, double when) {
    auto& r = redrawRequests();
    if (r.collectors == 0 || r.preparing || !std::isfinite(when)) return;
    const PixelBox box = grownByPixel(PixelBox::around(userRect, canvas.deviceTransform())).roundedOut();
    if (box.empty()) return;
    for (const auto& p : r.pending)
        if (p.when == when && p.box.x0 == box.x0 && p.box.y0 == box.y0 && p.box.x1 == box.x1 && p.box.y1 == box.y1)
            return;
    r.pending.push_back({box, when});
}
