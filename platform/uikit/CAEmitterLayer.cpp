#include "platform/uikit/CAEmitterLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAEmitterCell.h"
#include "platform/uikit/ScreenFrames.h"

// A stretch of time with constant birth rates and emitter geometry. Particle k of cell i is
// born at start + k / rate[i] while that lies before `end`.
struct CAEmitterLayer::Segment {
    uint64_t id = 0;
    double start = 0;
    double end = std::numeric_limits<double>::infinity();
    std::vector<double> rates;
    CGPoint position;
    CGSize size;
    std::string shape, mode;
};

namespace {
// splitmix64: a small, well-mixed generator; one per particle, seeded from its identity, so
// a particle's values do not depend on how many others were drawn before it.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double spread() { return unit() * 2 - 1; }                             // [-1, 1)
};

uint64_t particleSeed(uint32_t seed, size_t cell, uint64_t segment, uint64_t k) {
    Random r(seed);
    uint64_t h = r.next() ^ (cell * 0x100000001B3ULL);
    h = Random(h ^ (segment << 32)).next() ^ k;
    return Random(h).next();
}

// Where on the emitter shape a particle starts.
CGPoint startPoint(const std::string& shape, const std::string& mode, CGPoint c, CGSize s, Random& r) {
    const bool outline = mode == kCAEmitterLayerOutline;
    if (shape == kCAEmitterLayerLine) return {c.x + (r.unit() - 0.5) * s.width, c.y};
    if (shape == kCAEmitterLayerCircle) {
        double radius = s.width / 2;
        double theta = r.unit() * 2 * M_PI;
        double d = outline ? radius : radius * std::sqrt(r.unit());
        return {c.x + d * std::cos(theta), c.y + d * std::sin(theta)};
    }
    if (shape == kCAEmitterLayerRectangle) {
        if (!outline) return {c.x + (r.unit() - 0.5) * s.width, c.y + (r.unit() - 0.5) * s.height};
        double perimeter = 2 * (s.width + s.height);
        double t = r.unit() * perimeter;
        double x0 = c.x - s.width / 2, y0 = c.y - s.height / 2;
        if (t < s.width) return {x0 + t, y0};
        t -= s.width;
        if (t < s.height) return {x0 + s.width, y0 + t};
        t -= s.height;
        if (t < s.width) return {x0 + s.width - t, y0 + s.height};
        return {x0, y0 + s.height - (t - s.width)};
    }
    return c;
}
}  // namespace

std::shared_ptr<CAEmitterLayer> CAEmitterLayer::layer() { return std::make_shared<CAEmitterLayer>(); }
CAEmitterLayer::CAEmitterLayer() = default;
CAEmitterLayer::~CAEmitterLayer() = default;

void CAEmitterLayer::setEmitterCells(std::vector<std::shared_ptr<CAEmitterCell>> cells) {
    cells_ = std::move(cells);
    auto me = self<CAEmitterLayer>();
    for (auto& c : cells_)
        if (c) c->setEmitterLayer({}, me);
    restartEmission();
}

void CAEmitterLayer::setBirthRate(float rate) {
    if (rate == birthRate_) return;
    birthRate_ = rate;
    restartEmission();
}

void CAEmitterLayer::setEmitterPosition(CGPoint p) {
    position_ = p;
    restartEmission();
}
void CAEmitterLayer::setEmitterSize(CGSize s) {
    size_ = s;
    restartEmission();
}
void CAEmitterLayer::setEmitterShape(const std::string& shape) {
    shape_ = shape;
    restartEmission();
}
void CAEmitterLayer::setEmitterMode(const std::string& mode) {
    mode_ = mode;
    restartEmission();
}

void CAEmitterLayer::cellBirthRateChanged(yv::Badge<CAEmitterCell>) { restartEmission(); }

// Ends the running stretch now and starts a new one with the present rates and geometry.
// Stretches whose particles have all died are dropped.
void CAEmitterLayer::restartEmission() {
    const double now = yv::RunLoop::main().now();
    if (!segments_.empty() && segments_.back().end > now) segments_.back().end = now;
    double longest = 0;
    for (auto& c : cells_)
        if (c) longest = std::max(longest, double(c->lifetime) + std::fabs(double(c->lifetimeRange)));
    longest *= std::max(0.0f, lifetime);
    std::erase_if(segments_, [&](const Segment& s) { return s.end + longest < now; });

    Segment s;
    s.start = now;
    bool any = false;
    for (auto& c : cells_) {
        double rate = c && c->enabled ? double(birthRate_) * c->birthRate() : 0;
        s.rates.push_back(std::max(0.0, rate));
        any = any || rate > 0;
    }
    if (!any) return;
    s.id = nextSegmentId_++;
    s.position = position_;
    s.size = size_;
    s.shape = shape_;
    s.mode = mode_;
    segments_.push_back(std::move(s));
}

std::vector<CAEmitterParticle> CAEmitterLayer::particlesAtTime(double time) const {
    std::vector<CAEmitterParticle> out;
    for (size_t ci = 0; ci < cells_.size(); ++ci) {
        const auto& cell = cells_[ci];
        if (!cell) continue;
        const double maxLife = (double(cell->lifetime) + std::fabs(double(cell->lifetimeRange))) * lifetime;
        for (const auto& seg : segments_) {
            const double rate = ci < seg.rates.size() ? seg.rates[ci] : 0;
            if (rate <= 0) continue;
            // Births within [max(start, time - maxLife), min(end, time)].
            double from = std::max(seg.start, time - maxLife), to = std::min(seg.end, time);
            if (to < from) continue;
            auto k0 = static_cast<uint64_t>(std::max(0.0, std::ceil((from - seg.start) * rate - 1e-9)));
            for (uint64_t k = k0;; ++k) {
                double born = seg.start + double(k) / rate;
                if (born > to || born >= seg.end) break;
                Random r(particleSeed(seed, ci, seg.id, k));
                CAEmitterParticle p;
                p.cellIndex = ci;
                p.birthTime = born;
                p.age = time - born;
                p.lifetime = std::max(0.0, double(cell->lifetime) + cell->lifetimeRange * r.spread()) * lifetime;
                CGPoint p0 = startPoint(seg.shape, seg.mode, seg.position, seg.size, r);
                double direction = cell->emissionLongitude + cell->emissionRange * (r.unit() - 0.5);
                double speed = (cell->velocity + cell->velocityRange * r.spread()) * velocity;
                double s0 = cell->scale + cell->scaleRange * r.spread();
                double spinRate = (cell->spin + cell->spinRange * r.spread()) * spin;
                double a0 = (cell->color ? cell->color->alpha : 1.0) + cell->alphaRange * r.spread();
                if (p.age >= p.lifetime) continue;
                const double t = p.age;
                p.position = {p0.x + speed * std::cos(direction) * t + cell->xAcceleration * t * t / 2,
                              p0.y + speed * std::sin(direction) * t + cell->yAcceleration * t * t / 2};
                p.scale = std::max(0.0, (s0 + cell->scaleSpeed * t) * scale);
                p.angle = spinRate * t;
                p.alpha = std::clamp(a0 + cell->alphaSpeed * t, 0.0, 1.0);
                out.push_back(p);
            }
        }
    }
    return out;
}

// Where a particle's picture lies, whatever its turn, with the layer's shadow of it.
CGRect CAEmitterLayer::particleArea(const CAEmitterParticle& p) const {
    const auto& cell = cells_[p.cellIndex];
    if (!cell || !cell->contents || p.alpha <= 0 || p.scale <= 0) return CGRectNull;
    CGSize size = cell->contents->size();
    const double reach = std::hypot(size.width, size.height) * p.scale / 2;
    const CGRect area{{p.position.x - reach, p.position.y - reach}, {2 * reach, 2 * reach}};
    if (!shadowColor() || shadowOpacity() <= 0) return area;
    const double blur = std::ceil(std::max(0.0, double(shadowRadius())) * 2) + 1;
    const CGSize offset = shadowOffset();
    return CGRectUnion(area, CGRectInset(CGRectOffset(area, offset.width, offset.height), -blur, -blur));
}

void CAEmitterLayer::drawInContext(yv::Canvas& ctx) {
    const double now = yv::RunLoop::main().now();
    // As the cells' minification filter is linear: a spark a third of its picture's size samples
    // its four nearest pixels, not a box of them, which cost each particle a kernel of its own.
    ctx.beginSampledLinearly();
    // All at once: a canvas may paint on several threads those that share no pixel.
    std::vector<yv::Canvas::PlacedPicture> pictures;
    const auto shown = particlesAtTime(now);
    for (const auto& p : shown) {
        const auto& cell = cells_[p.cellIndex];
        if (!cell->contents || p.alpha <= 0 || p.scale <= 0) continue;
        CGSize size = cell->contents->size();
        size.width *= p.scale;
        size.height *= p.scale;
        CGAffineTransform placed = CGAffineTransformMakeTranslation(p.position.x, p.position.y);
        if (p.angle != 0) placed = CGAffineTransformRotate(placed, p.angle);
        pictures.push_back({cell->contents.get(), placed, {{-size.width / 2, -size.height / 2}, size}, p.alpha});
    }
    ctx.drawImages(pictures);
    ctx.endSampledLinearly();
    // Particles move with the clock alone: the next frame draws again where each is and where
    // it will be, each in a box of its own (not the box around them all: a few flakes spread
    // over the page would have the whole page drawn every frame), for as long as any lives or
    // more are coming.
    const double next = now + yv::ScreenFrames::kFrameInterval;
    const auto coming = particlesAtTime(next);
    bool asked = false;
    for (const auto* particles : {&shown, &coming})
        for (const auto& p : *particles) {
            const CGRect area = particleArea(p);
            if (!CGRectIsNull(area)) asked = yv::ScreenUpdates::redrawAt(ctx, area, next) || asked;
        }
    const bool emitting = std::any_of(segments_.begin(), segments_.end(), [now](const Segment& s) {
        return s.end > now && std::any_of(s.rates.begin(), s.rates.end(), [](double r) { return r > 0; });
    });
    if (!emitting && shown.empty()) return;
    // Where particles may come: the layer's bounds, or with none its superlayer's. Counted as
    // drawn in the frame, so that partial frames do not leave the layer out where a particle
    // moves on to (what a whole frame drew is all they know of a layer). While none shows (flakes
    // born above the screen, sparks thrown off it and falling back), the frames go on there, and
    // the measure taken before a shadow is cast counts it too, or the layer would not be drawn.
    CGRect where = bounds();
    if (CGRectIsEmpty(where) && superlayer()) where = superlayer()->bounds();
    const CGRect whereOnDevice = CGRectApplyAffineTransform(where, ctx.deviceTransform());
    ctx.noteInk(whereOnDevice);
    if (asked || !yv::ScreenUpdates::redrawAt(ctx, where, next)) return;
    if (auto* measure = dynamic_cast<yv::InkCanvas*>(&ctx)) measure->markDevicePixels(yv::PixelBox::of(whereOnDevice));
}
