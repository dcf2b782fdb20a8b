#include "platform/uikit/ScreenFrames.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/foundation/Snapshot.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
// More boxes than this are joined, those that grow least first.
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
    bool preparing = false;                           // what preparations draw is off screen: it asks for no redraw
    double scale = 0;                                 // the density of the frames being collected for (0: none)
    yv::PixelBox screen = yv::PixelBox::unlimited();  // their canvas, in device pixels
    // What the frames being drawn hide (null: nothing known yet).
    const yv::ScreenFrames::Occlusion* occlusion = nullptr;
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

double boxArea(const yv::PixelBox& b) { return b.empty() ? 0 : (b.x1 - b.x0) * (b.y1 - b.y0); }

// Overlapping boxes become one; of too many, the two whose joint box adds the fewest pixels are
// joined, until few enough are left. Scattered small changes (a snowfall's flakes) stay small
// boxes instead of the box around them all, which could be the whole screen.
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
        if (merged || boxes.size() <= kMostChangedBoxes) continue;
        size_t bi = 0, bj = 1;
        double least = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                yv::PixelBox joint = boxes[i];
                joint.unite(boxes[j]);
                const double added = boxArea(joint) - boxArea(boxes[i]) - boxArea(boxes[j]);
                if (added < least) least = added, bi = i, bj = j;
            }
        boxes[bi].unite(boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<long>(bj));
        merged = true;  // the joint box may now overlap others
    }
    return boxes;
}
}  // namespace

// ---- what the opaque views hide ----

class yv::ScreenFrames::Occlusion : public uikit_internal::FrameCovers {
public:
    void take(double now, const CGAffineTransform& toDevice) override {
        // Numbered across every frames' walks, so that a layer's memo from another walk is told.
        static uint64_t walks = 0;
        walk_ = ++walks;
        covers_.clear();
        next_ = 0;
        unchecked_ = 0;
        spoiled_ = false;
        for (auto& w : UIApplication::sharedApplication()->windows())
            walk(*w->layer(), w.get(), toDevice, PixelBox::unlimited(), true, now);
    }
    // Whether `box` (device pixels), drawn by `layer` or what it holds, lies wholly under a cover
    // drawn after them.
    bool hides(const CALayer* layer, const PixelBox& box) const {
        if (!layer || box.empty() || covers_.empty()) return false;
        const CALayer::RenderMemo& memo = layer->renderMemo();
        if (memo.coverWalk != walk_) return false;
        return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
            return c.order > memo.lastDrawn && c.box.x0 <= box.x0 && c.box.y0 <= box.y0 && c.box.x1 >= box.x1 &&
                   c.box.y1 >= box.y1;
        });
    }

    void drawn(const CALayer& layer, const UIView* view, const CALayerPresentation& p,
               const CGAffineTransform& toDevice, bool covering) const override {
        Cover* c = coverOf(layer);
        if (!c || c->checked) return;
        c->checked = true;
        --unchecked_;
        const CGRect opaque = covering ? uikit_internal::opaquelyPaintedRect(layer, view, p) : CGRectNull;
        if (CGRectIsNull(opaque)) {
            spoiled_ = true;
            return;
        }
        const PixelBox box = PixelBox::around(opaque, toDevice);
        if (box.x0 > c->box.x0 || box.y0 > c->box.y0 || box.x1 < c->box.x1 || box.y1 < c->box.y1) spoiled_ = true;
    }
    void leftOut(const CALayer& layer) const override {
        const CALayer::RenderMemo& memo = layer.renderMemo();
        if (memo.coverWalk != walk_) return;
        // Every cover of its subtree: their orders run from its own to its last.
        for (auto it = firstFrom(memo.ownOrder); it != covers_.end() && it->order <= memo.lastDrawn; ++it)
            if (!it->checked) {
                it->checked = true;
                --unchecked_;
            }
    }
    bool hidesSubtree(const CALayer& layer, const PixelBox& box) const override { return hides(&layer, box); }
    bool spoiled() const override { return spoiled_ || unchecked_ > 0; }

    void paintedOverBackground(const CALayer& layer, const PixelBox& box, std::vector<CGRect>& boxes) const override {
        const CALayer::RenderMemo& memo = layer.renderMemo();
        if (memo.coverWalk != walk_ || box.empty()) return;
        for (auto it = firstFrom(memo.ownOrder + 1); it != covers_.end(); ++it)
            if (it->box.intersects(box)) boxes.push_back(it->box.intersection(box).rect());
    }

private:
    struct Cover {
        PixelBox box;
        uint64_t order;
        mutable bool checked = false;  // drawn as walked, or left out under a cover
    };
    // The layer's cover in this walk, or null.
    Cover* coverOf(const CALayer& layer) const {
        const CALayer::RenderMemo& memo = layer.renderMemo();
        if (memo.coverWalk != walk_) return nullptr;
        auto it = firstFrom(memo.ownOrder);
        return it != covers_.end() && it->order == memo.ownOrder ? const_cast<Cover*>(&*it) : nullptr;
    }
    // The first cover drawn at `order` or after (they are kept in walking order).
    std::vector<Cover>::const_iterator firstFrom(uint64_t order) const {
        return std::lower_bound(covers_.begin(), covers_.end(), order,
                                [](const Cover& c, uint64_t o) { return c.order < o; });
    }
    // In the order the renderer draws (uikit_internal::renderViewTree): a layer, its standalone
    // sublayers, then its view's subviews. `covering`: no layer above is below full opacity,
    // animating, turned, masked or clipping to a rounded shape, so this one may hide what is under
    // it.
    void walk(const CALayer& layer, UIView* view, const CGAffineTransform& above, PixelBox clip, bool covering,
              double now) {
        if (layer.isHidden()) return;
        const CALayerPresentation p = layer.presentation(now);
        if (p.opacity <= 0) return;
        const uint64_t order = ++next_;
        const CGAffineTransform m = CGAffineTransformConcat(uikit_internal::placement(p), above);
        const bool upright = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9;
        covering = covering && upright && p.opacity >= 1 && !layer.isAnimatingAt(now);
        const PixelBox box = PixelBox::around(p.bounds, m);
        if (const CGRect opaque = covering ? uikit_internal::opaquelyPaintedRect(layer, view, p) : CGRectNull;
            !CGRectIsNull(opaque)) {
            const PixelBox seen = PixelBox::around(opaque, m).intersection(clip);
            const PixelBox inner{std::ceil(seen.x0), std::ceil(seen.y0), std::floor(seen.x1), std::floor(seen.y1)};
            if (!inner.empty()) {
                covers_.push_back({inner, order});
                ++unchecked_;
            }
        }
        if (layer.masksToBounds()) {
            clip = clip.intersection(box);
            covering = covering && p.cornerRadius <= 0;
        }
        // A mask's shape clips everything the layer holds: what lies in it paints only that shape.
        covering = covering && !layer.mask();
        for (auto& sub : layer.sublayers()) walk(*sub, nullptr, m, clip, covering, now);
        if (view) {
            yv::SnapshotOf<UIView> subviews(view->subviews());
            for (auto& sub : subviews) walk(*sub->layer(), sub.get(), m, clip, covering, now);
        }
        CALayer::RenderMemo& memo = layer.renderMemo();
        memo.coverWalk = walk_;
        memo.ownOrder = order;
        memo.lastDrawn = next_;
    }

    std::vector<Cover> covers_;  // in walking order; kept from walk to walk: a warm frame allocates nothing here
    mutable size_t unchecked_ = 0;
    mutable bool spoiled_ = false;
    uint64_t walk_ = 0;
    uint64_t next_ = 0;
};

std::unique_ptr<uikit_internal::FrameCovers> uikit_internal::makeFrameCovers() {
    return std::make_unique<yv::ScreenFrames::Occlusion>();
}

namespace {
// The device pixels an animating layer shows at the time of its chain: what it draws itself and
// what its subtree drew in the last whole frame.
yv::PixelBox shownBox(CALayer& layer, const DrawnChain& chain, const CGAffineTransform& toDevice) {
    CGRect r = ownLook(layer, chain[0].second);
    if (!CGRectIsNull(layer.renderMemo().ink)) r = CGRectUnion(r, layer.renderMemo().ink);
    for (const auto& link : chain) r = CGRectApplyAffineTransform(r, uikit_internal::placement(link.second));
    return grownByPixel(yv::PixelBox::around(r, toDevice));
}

// Whether the animating layer, shown through `chain`, lies under an opaque cover.
bool hidden(const yv::ScreenFrames::Occlusion* occlusion, CALayer& layer, const DrawnChain& chain,
            const CGAffineTransform& toDevice) {
    return occlusion && occlusion->hides(&layer, shownBox(layer, chain, toDevice));
}
}  // namespace

yv::ScreenFrames::ScreenFrames(std::shared_ptr<CairoCanvas> canvas, UIColor background)
    : canvas_(std::move(canvas)), background_(background) {
    canvas_->setTracksInk(true);
    ++redrawRequests().collectors;
    redrawRequests().scale = canvas_->scale();
    redrawRequests().screen = {0, 0, double(canvas_->pixelWidth()), double(canvas_->pixelHeight())};
}

yv::ScreenFrames::~ScreenFrames() {
    auto& r = redrawRequests();
    if (r.occlusion == occlusion_.get()) r.occlusion = nullptr;
    if (--r.collectors == 0) {
        r.pending.clear();
        r.preparations.clear();
        r.scale = 0;
        r.screen = PixelBox::unlimited();
    }
}

std::vector<CGRect> yv::ScreenFrames::drawWhole(double now) {
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto& w : windows) w->layoutIfNeeded();
    // What the opaque views hide, known before drawing so that what asks to be drawn again there
    // is not asked for.
    if (!occlusion_) occlusion_ = std::make_unique<Occlusion>();
    occlusion_->take(now, CGAffineTransformMakeScale(canvas_->scale(), canvas_->scale()));
    redrawRequests().occlusion = occlusion_.get();
    // What asks to be drawn again asks anew as it is drawn.
    redrawRequests().pending.clear();
    canvas_->beginFrame({}, background_);
    ++frame_;
    uikit_internal::RenderPass pass;
    pass.now = now;
    pass.frame = frame_;
    pass.covers = occlusion_.get();
    for (auto& w : windows) uikit_internal::renderViewTree(*w, *canvas_, pass);
    if (occlusion_->spoiled()) {
        // Drawn again, whole: some background was left out under a cover that did not paint it.
        redrawRequests().pending.clear();
        canvas_->beginFrame({}, background_);
        pass.covers = nullptr;
        for (auto& w : windows) uikit_internal::renderViewTree(*w, *canvas_, pass);
    }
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
        // Where it is hidden it need not be drawn again.
        for (auto* chain : {&before, &after})
            if (*chain && hidden(occlusion_.get(), *layer, **chain, toDevice)) chain->reset();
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
    const double scale = canvas_->scale();
    const CGAffineTransform toDevice = CGAffineTransformMakeScale(scale, scale);
    for (CALayer* layer : CALayer::layersHoldingAnimations()) {
        if (!layer->isAnimatingAt(now)) continue;
        const auto chain = chainOnScreen(layer, now);
        if (chain && !hidden(occlusion_.get(), *layer, *chain, toDevice)) {
            next = std::max(now, lastFrameTime_ + kFrameInterval);
            break;
        }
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

bool yv::ScreenUpdates::redrawAt(const yv::Canvas& canvas, const CGRect& userRect, double when) {
    auto& r = redrawRequests();
    if (r.collectors == 0 || r.preparing || !std::isfinite(when)) return false;
    const PixelBox box =
        grownByPixel(PixelBox::around(userRect, canvas.deviceTransform())).roundedOut().intersection(r.screen);
    if (box.empty()) return false;
    // A view hidden under an opaque one rests until it shows again.
    if (r.occlusion && r.occlusion->hides(uikit_internal::layerBeingDrawn(), box)) return false;
    for (const auto& p : r.pending)
        if (p.when == when && p.box.x0 == box.x0 && p.box.y0 == box.y0 && p.box.x1 == box.x1 && p.box.y1 == box.y1)
            return true;
    r.pending.push_back({box, when});
    return true;
}
