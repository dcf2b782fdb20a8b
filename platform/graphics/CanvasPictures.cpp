#include "platform/graphics/CanvasPictures.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"

namespace {
using yv::PictureKey;
using yv::CanvasPictures::Filter;
using yv::CanvasPictures::Patch;
using Paint = yv::FunctionRef<void(const Patch&)>;

bool finiteDest(const CGRect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

yv::PictureCache& pictureCache() { return yv::PictureCache::shared(); }

// A surface of its own holding a part of a pixel array of `stride` pixels a row.
cairo_surface_t* surfaceOf(const uint32_t* px, int stride, int x, int y, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int sstride = cairo_image_surface_get_stride(s);
    for (int row = 0; row < h; ++row)
        std::memcpy(data + static_cast<size_t>(row) * sstride, &px[static_cast<size_t>(y + row) * stride + x], w * 4u);
    cairo_surface_mark_dirty(s);
    return s;
}

// The picture's pixels as shown (turned when its orientation asks), as a surface: the picture's
// own pixels, read in place, when shown as stored.
cairo_surface_t* shownPixels(const UIImage& image, int& W, int& H) {
    W = image.pixelWidth(), H = image.pixelHeight();
    if (image.imageOrientation() == UIImageOrientation::Up) {
        const uint32_t* px = image.pixels().data();
        if (W <= 0 || H <= 0 || !px) return nullptr;
        // Cairo only reads from this surface.
        return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(px)),
                                                   CAIRO_FORMAT_ARGB32, W, H, W * 4);
    }
    const PictureKey key{image.pixelsId(), PictureKey::Turned, static_cast<int>(image.imageOrientation())};
    if (cairo_surface_t* kept = pictureCache().find(key)) {
        W = cairo_image_surface_get_width(kept), H = cairo_image_surface_get_height(kept);
        return kept;
    }
    std::vector<uint32_t> turned = image.orientedPixels(&W, &H);
    if (W <= 0 || H <= 0 || turned.empty()) return nullptr;
    return pictureCache().keep(key, surfaceOf(turned.data(), W, 0, 0, W, H));
}

// `shown` (W × H pixels) scaled to w × h pixels with Cairo's good filter (a new surface).
cairo_surface_t* scaledCopy(cairo_surface_t* shown, int W, int H, int w, int h) {
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(scaled);
    cairo_scale(cr, double(w) / W, double(h) / H);
    cairo_set_source_surface(cr, shown, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(scaled);
    return scaled;
}

// `shown` (W × H pixels) scaled to w × h pixels, kept under `key`.
cairo_surface_t* scaledSurface(const PictureKey& key, cairo_surface_t* shown, int W, int H, int w, int h) {
    if (cairo_surface_t* kept = pictureCache().find(key)) return kept;
    return pictureCache().keep(key, scaledCopy(shown, W, H, w, h));
}

PictureKey scaledKey(const UIImage& image, int w, int h) {
    return {image.pixelsId(), PictureKey::Scaled, static_cast<int>(image.imageOrientation()), 0, 0, w, h};
}

// The picture scaled to w × h pixels, kept.
cairo_surface_t* scaledPixels(const UIImage& image, cairo_surface_t* shown, int W, int H, int w, int h) {
    return scaledSurface(scaledKey(image, w, h), shown, W, H, w, h);
}

// ---------- large pictures scaled ahead ----------

// Scaling a picture of W × H pixels to w × h with the good filter reads every pixel of the larger
// of the two, about a millisecond for this many: three photos of 600 × 400 pixels in one list cost
// a first frame 8 ms, and a full screen's picture enlarged twice at zoom 2, 7 ms. In a window's
// frames (setScalesLargePicturesAhead) such a picture is scaled on the renderer's threads
// instead, and until its copy is kept the frame draws its own pixels with a cheap filter: the
// nearest pixel at twice or four times its pixels (each pixel repeated, as the window's zoom
// shows a picture at the device's scale), else the nearest four blended. Elsewhere (tests, the
// tour, screenshots) it is scaled as it is drawn, so what they draw never depends on timing.
constexpr double kScaledAheadPixels = 1 << 17;
constexpr double kScaledInFramePixels = kScaledAheadPixels / 4;
std::atomic<bool> scalesAhead{false};

bool scaledAhead(int W, int H, int w, int h) {
    return scalesAhead.load(std::memory_order_relaxed) && std::max(double(W) * H, double(w) * h) >= kScaledAheadPixels;
}

// Smaller pictures add up: a first visit of a list of photos or avatars shown smaller than their
// pixels scaled seventeen of them on the drawing thread in one frame (the answer tab at zoom 2).
// In a window's frames the drawing thread scales at most a quarter of a large picture's pixels a
// frame (`scaledInFrame`, null outside a frame); the pictures past that are scaled ahead too,
// their own pixels blended meanwhile, and the next frame draws their copies. A whole large
// picture's worth was half of the question screen's first frame at zoom 2 (22 of 44 million
// instructions, some 8 ms here), and as much of the comments'; a quarter is an avatar or two.
bool scaledAheadPastFrameBudget(int W, int H, int w, int h, double* scaledInFrame) {
    if (!scalesAhead.load(std::memory_order_relaxed)) return false;
    const double work = std::max(double(W) * H, double(w) * h);
    if (work >= kScaledAheadPixels) return true;
    if (!scaledInFrame) return false;
    if (*scaledInFrame + work > kScaledInFramePixels) return true;
    *scaledInFrame += work;
    return false;
}

// Only a picture covering this many device pixels or more is looked at for its opacity (a pass
// over its pixels, once): below that, a copy saves too little.
constexpr double kOpaqueCopyPixels = 1 << 16;

bool opaquePatch(const UIImage& image, int w, int h) { return double(w) * h >= kOpaqueCopyPixels && image.isOpaque(); }

// Asks the renderer's threads for `shown` (the picture's W × H pixels as shown) scaled to w × h
// pixels, kept under `key`.
void scaleAhead(const UIImage& image, cairo_surface_t* shown, int W, int H, const PictureKey& key, int w, int h) {
    // An upright picture is shown from its own pixels, which the job holds while it scales; a
    // turned one from a surface kept of its own, held with the job.
    std::shared_ptr<cairo_surface_t> turned;
    if (image.imageOrientation() != UIImageOrientation::Up)
        turned.reset(cairo_surface_reference(shown), cairo_surface_destroy);
    yv::DrawingRenderer::requestScaled(
        image, key, [turned, W, H, w, h](const yv::PicturePixels& pixels) -> cairo_surface_t* {
            unsigned char* data = nullptr;
            int stride = W * 4;
            if (turned) {
                data = cairo_image_surface_get_data(turned.get());
                stride = cairo_image_surface_get_stride(turned.get());
            } else if (pixels.argb.size() >= size_t(W) * H) {
                data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.argb.data()));
            }
            if (!data) return nullptr;
            // A surface of this thread's own over the same pixels, which Cairo only reads.
            cairo_surface_t* source = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, W, H, stride);
            cairo_surface_t* scaled = scaledCopy(source, W, H, w, h);
            cairo_surface_destroy(source);
            return scaled;
        });
}

// Whether a picture of W × H pixels drawn over dw × dh device pixels is better scaled once and
// kept: shown at clearly fewer pixels (and no more in either direction), and big enough for
// scaling to cost.
bool shownSmallerThanItsPixels(double dw, double dh, int W, int H) {
    return (dw < W * 0.75 || dh < H * 0.75) && dw <= W && dh <= H && double(W) * H >= 64 * 64;
}

// A picture shown larger than its pixels is blended from its neighbouring pixels as it is drawn,
// every frame: a full-screen picture of the device's pixels in a window at zoom 2 took some 7 ms
// a frame, where copying the same pixels takes about 1. So one shown at twice (or four times)
// its pixels on whole device pixels is scaled once to them and kept, from the second time it is
// drawn at that size: a picture whose size changes from frame to frame (an animated frame, a
// photo being zoomed) is never seen twice at one size and is not kept. The copy is the pixels
// the blending draws (the same samples, the same filter), drawn one to one. Up to 16 MB a copy:
// a full screen at zoom 2 (11.6 MB). The copies have bytes of their own in the picture cache, so
// they never push out the renderings the same screen draws.
constexpr double kMostEnlargedBytes = 16 << 20;

constexpr size_t kMostSightings = 64;

// Whether `key` was drawn before among the last few enlarged pictures not kept; notes it if not.
bool seenEnlargedBefore(const PictureKey& key) {
    // The latest first, kMostSightings at most.
    static auto* sightings = new yv::Locked<std::deque<PictureKey>>();  // lives for the whole process
    return sightings->withLocked([&](std::deque<PictureKey>& recent) {
        if (auto it = std::find(recent.begin(), recent.end(), key); it != recent.end()) {
            recent.erase(it);
            return true;
        }
        recent.push_front(key);
        if (recent.size() > kMostSightings) recent.pop_back();
        return false;
    });
}

// The picture (W × H pixels, as `shown`) scaled to the w × h device pixels `dest` covers under `m`
// and kept, when it is shown larger than its pixels on whole device pixels, upright and
// unflipped, and seen at that size before; else null (then it is drawn from its own pixels, by
// the nearest pixel when `meanwhile` is set: its copy is being made ahead).
cairo_surface_t* enlargedPixels(const UIImage& image, cairo_surface_t* shown, int W, int H, const CGRect& dest,
                                const CGAffineTransform& m, double* scaledInFrame, int& w, int& h, bool& meanwhile) {
    if (m.c != 0 || m.b != 0 || m.a <= 0 || m.d <= 0) return nullptr;
    const double x0 = dest.origin.x * m.a + m.tx, y0 = dest.origin.y * m.d + m.ty;
    const double dw = dest.size.width * m.a, dh = dest.size.height * m.d;
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    if (!whole(x0) || !whole(y0) || !whole(dw) || !whole(dh)) return nullptr;
    w = static_cast<int>(std::lround(dw)), h = static_cast<int>(std::lround(dh));
    // Twice or four times its pixels along both sides: there the blending's steps through the
    // pixels are exact in Cairo's fixed point wherever the picture lies, so the copy drawn one to
    // one is the same pixels (at other ratios the steps' rounding depends on the place, and the
    // copy came out up to 2 off).
    const bool exactRatio = (w == 2 * W && h == 2 * H) || (w == 4 * W && h == 4 * H);
    if (!exactRatio || double(w) * h * 4 > kMostEnlargedBytes) return nullptr;
    const PictureKey key{
        image.pixelsId(), PictureKey::Enlarged, static_cast<int>(image.imageOrientation()), 0, 0, w, h};
    if (cairo_surface_t* kept = pictureCache().find(key)) return kept;
    if (scaledAhead(W, H, w, h)) {
        scaleAhead(image, shown, W, H, key, w, h);
        meanwhile = true;
        return nullptr;
    }
    if (!seenEnlargedBefore(key)) return nullptr;
    if (scaledAheadPastFrameBudget(W, H, w, h, scaledInFrame)) {
        scaleAhead(image, shown, W, H, key, w, h);
        meanwhile = true;
        return nullptr;
    }
    return scaledSurface(key, shown, W, H, w, h);
}

// ---------- pictures drawn larger than their pixels ----------

using EnlargedObserver = std::shared_ptr<const std::function<void(const yv::CairoCanvas::EnlargedPicture&)>>;
yv::Locked<EnlargedObserver>& enlargedObserver() {
    static auto* observer = new yv::Locked<EnlargedObserver>();  // lives for the whole process
    return *observer;
}

// Whether every row (alongX) or every column of the picture is one colour: stretched along that
// direction it shows the same, however far.
bool uniformAlong(const UIImage& image, bool alongX) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const auto& px = image.pixels();
    if (w <= 0 || h <= 0 || px.size() < size_t(w) * h) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * w + x] != (alongX ? px[size_t(y) * w] : px[x])) return false;
    return true;
}

// Tells the observer about a picture of W × H pixels shown over dw × dh device pixels when that is
// more than a pixel larger along a side whose rows or columns are not one colour.
void noteIfEnlarged(const UIImage& image, int W, int H, double dw, double dh) {
    const bool wider = dw > W + 1, taller = dh > H + 1;
    if (!wider && !taller) return;
    const EnlargedObserver observer = enlargedObserver().withLocked([](const EnlargedObserver& o) { return o; });
    if (!observer || !*observer) return;
    if ((!wider || uniformAlong(image, true)) && (!taller || uniformAlong(image, false))) return;
    (*observer)({image.name(), W, H, dw, dh});
}

// ---------- resizable pictures ----------

// Paints a resizable picture's nine parts over dest: the corners keep their size, the edges
// stretch (or tile) along one side and the middle along both; caps that do not fit the
// destination shrink in proportion. `shown` holds the picture's pixels as shown (W × H), at
// `scaleX` × `scaleY` pixels a point; `rendered` is 0 for the picture's own pixels, else the
// size of a drawing rendered at another density (part of the keys its parts are kept under).
void paintNineParts(Paint paint, const UIImage& image, cairo_surface_t* shown, int W, int H, double scaleX,
                    double scaleY, int renderedW, int renderedH, const CGRect& dest, const CGAffineTransform& m,
                    bool checkEnlarged) {
    cairo_surface_flush(shown);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shown));
    const int shownStride = cairo_image_surface_get_stride(shown) / 4;
    const UIEdgeInsets in = image.capInsets();
    auto split = [](double total, double lo, double hi, double pixels, double scale, double out[4], int src[4]) {
        double loPx = std::clamp(std::round(lo * scale), 0.0, pixels),
               hiPx = std::clamp(std::round(hi * scale), 0.0, pixels - loPx);
        src[0] = 0;
        src[1] = static_cast<int>(loPx);
        src[2] = static_cast<int>(pixels - hiPx);
        src[3] = static_cast<int>(pixels);
        double loPt = loPx / scale, hiPt = hiPx / scale;
        if (loPt + hiPt > total && loPt + hiPt > 0) {
            double f = total / (loPt + hiPt);
            loPt *= f;
            hiPt *= f;
        }
        out[0] = 0;
        out[1] = loPt;
        out[2] = total - hiPt;
        out[3] = total;
    };
    double dx[4], dy[4];
    int sx[4], sy[4];
    split(dest.size.width, in.left, in.right, W, scaleX, dx, sx);
    split(dest.size.height, in.top, in.bottom, H, scaleY, dy, sy);
    const bool tileMiddle = image.resizingMode() == UIImageResizingMode::Tile;
    const bool upright = m.c == 0 && m.b == 0;
    // The caps larger than their pixels (caps that do not fit shrink; the stretched or tiled
    // middle does not count along the side it stretches along).
    bool enlargedX = false, enlargedY = false;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            int sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            CGRect d{{dest.origin.x + dx[i], dest.origin.y + dy[j]}, {dx[i + 1] - dx[i], dy[j + 1] - dy[j]}};
            if (sw <= 0 || sh <= 0 || d.size.width <= 1e-9 || d.size.height <= 1e-9) continue;
            PictureKey key{
                image.pixelsId(), PictureKey::Part, static_cast<int>(image.imageOrientation()), sx[i], sy[j], sw, sh};
            key.renderedW = renderedW;
            key.renderedH = renderedH;
            cairo_surface_t* part = pictureCache().find(key);
            if (!part) part = pictureCache().keep(key, surfaceOf(px, shownStride, sx[i], sy[j], sw, sh));
            // As on the platform, a middle of one pixel stretches even in tile mode.
            bool tile = tileMiddle && (i == 1 || j == 1) && (i != 1 || sw > 1) && (j != 1 || sh > 1);
            const double dw = std::fabs(d.size.width * m.a), dh = std::fabs(d.size.height * m.d);
            // (A cap is a few pixels: larger by a twentieth counts, where a whole picture may be
            // a pixel larger by rounding.)
            enlargedX = enlargedX || (i != 1 && dw > sw * 1.05 + 0.01);
            enlargedY = enlargedY || (j != 1 && dh > sh * 1.05 + 0.01);
            if (!tile && upright && shownSmallerThanItsPixels(dw, dh, sw, sh)) {
                const int w = std::max(1, static_cast<int>(std::lround(dw))),
                          h = std::max(1, static_cast<int>(std::lround(dh)));
                PictureKey scaledKey = key;
                scaledKey.kind = PictureKey::PartScaled;
                scaledKey.shownW = w;
                scaledKey.shownH = h;
                cairo_surface_t* scaled = scaledSurface(scaledKey, part, sw, sh, w, h);
                cairo_surface_destroy(part);
                paint({scaled, w, h, d, false, scaleX});
                cairo_surface_destroy(scaled);
                continue;
            }
            paint({part, sw, sh, d, tile, scaleX});
            cairo_surface_destroy(part);
        }
    }
    if (upright && renderedW == 0 && checkEnlarged && (enlargedX || enlargedY)) {
        const double kx = std::fabs(m.a), ky = std::fabs(m.d);
        noteIfEnlarged(image, W, H, enlargedX ? W * kx / scaleX : W, enlargedY ? H * ky / scaleY : H);
    }
}

// Draws a picture drawn from a document from a rendering of the pixels it covers at the canvas's
// density (`density` pixels a point; a resizable one at that density, then cut into its parts),
// as DrawingRenderer chooses. A view's transform scales what is drawn, as it scales a picture of
// pixels: an animation that grows a picture asks for no renderings. False when its own pixels
// serve, when it is turned or skewed, or when no rendering is at hand yet: the caller draws its
// pixels then.
bool paintDrawing(Paint paint, const UIImage& image, const CGRect& dest, const CGAffineTransform& m, double density) {
    if (m.c != 0 || m.b != 0) return false;
    if (!image.isResizable()) {
        const int w = std::max(1, static_cast<int>(std::lround(dest.size.width * density))),
                  h = std::max(1, static_cast<int>(std::lround(dest.size.height * density)));
        const auto choice = yv::DrawingRenderer::choose(image, w, h);
        if (choice.meanwhile && image.imageOrientation() == UIImageOrientation::Up && image.pixelWidth() > 0 &&
            image.pixelHeight() > 0 && w % image.pixelWidth() == 0 && h % image.pixelHeight() == 0 &&
            w / image.pixelWidth() == h / image.pixelHeight()) {
            // At a whole multiple of its pixels (a window at zoom 2 or 3) each pixel is repeated
            // until the rendering comes: the device-scale picture magnified, at half the work of
            // blending neighbours.
            cairo_surface_t* own = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data())), CAIRO_FORMAT_ARGB32,
                image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
            paint({own, image.pixelWidth(), image.pixelHeight(), dest, false, image.scale(), Filter::Nearest,
                   opaquePatch(image, w, h)});
            cairo_surface_destroy(own);
            return true;
        }
        if (!choice.surface) return false;
        // (Its opacity was looked at where it was made.)
        paint({choice.surface, choice.width, choice.height, dest, false, image.scale(), Filter::Good,
               double(w) * h >= kOpaqueCopyPixels && yv::PictureCache::markedOpaque(choice.surface)});
        cairo_surface_destroy(choice.surface);
        return true;
    }
    const CGSize size = image.size();
    const int W = yv::VectorPictures::pixelsFor(size.width, density),
              H = yv::VectorPictures::pixelsFor(size.height, density);
    const auto choice = yv::DrawingRenderer::choose(image, W, H);
    if (!choice.surface) return false;
    paintNineParts(paint, image, choice.surface, choice.width, choice.height, choice.width / size.width,
                   choice.height / size.height, choice.width, choice.height, dest, m, false);
    cairo_surface_destroy(choice.surface);
    return true;
}
}  // namespace

void yv::CanvasPictures::show(const UIImage& image, const CGRect& dest, const CGAffineTransform& m, double density,
                              bool reportsEnlarged, double* scaledInFrame, FunctionRef<void(const Patch&)> paint) {
    if (image.vectorDrawing() && paintDrawing(paint, image, dest, m, density)) return;
    int W = 0, H = 0;
    cairo_surface_t* shown = shownPixels(image, W, H);
    if (!shown) return;
    const double s = image.scale();

    if (!image.isResizable()) {
        const double dw = std::fabs(dest.size.width * m.a), dh = std::fabs(dest.size.height * m.d);
        // (A picture drawn from a document drawn from its pixels is not: it is asked for at the
        // pixels it covers, and the renderer hears that.)
        if (m.c == 0 && m.b == 0 && reportsEnlarged && !image.vectorDrawing()) noteIfEnlarged(image, W, H, dw, dh);
        // Shown upright at fewer pixels than it has: drawn from its pixels at that size.
        if (m.c == 0 && m.b == 0 && shownSmallerThanItsPixels(dw, dh, W, H)) {
            const int w = std::max(1, static_cast<int>(std::lround(dw))),
                      h = std::max(1, static_cast<int>(std::lround(dh)));
            const PictureKey key = scaledKey(image, w, h);
            cairo_surface_t* scaled = pictureCache().find(key);
            if (!scaled && scaledAheadPastFrameBudget(W, H, w, h, scaledInFrame)) {
                scaleAhead(image, shown, W, H, key, w, h);
                // (Not as a copy: pixman blends neighbours otherwise for SOURCE than for OVER here,
                // and the pixels came out different.)
                paint({shown, W, H, dest, false, s, Filter::Bilinear});
                cairo_surface_destroy(shown);
                return;
            }
            if (!scaled) scaled = scaledSurface(key, shown, W, H, w, h);
            cairo_surface_destroy(shown);
            paint({scaled, w, h, dest, false, s, Filter::Good, opaquePatch(image, w, h)});
            cairo_surface_destroy(scaled);
            return;
        }
        // Shown larger on whole device pixels: a copy kept at that size serves (not a picture
        // drawn from a document: its rendering at that size is coming).
        int w = 0, h = 0;
        bool meanwhile = false;
        cairo_surface_t* enlarged = image.vectorDrawing()
                                        ? nullptr
                                        : enlargedPixels(image, shown, W, H, dest, m, scaledInFrame, w, h, meanwhile);
        if (enlarged) {
            cairo_surface_destroy(shown);
            paint({enlarged, w, h, dest, false, s, Filter::Good, opaquePatch(image, w, h)});
            cairo_surface_destroy(enlarged);
            return;
        }
        paint({shown, W, H, dest, false, s, meanwhile ? Filter::Nearest : Filter::Good,
               opaquePatch(image, static_cast<int>(std::ceil(dw)), static_cast<int>(std::ceil(dh)))});
        cairo_surface_destroy(shown);
        return;
    }
    paintNineParts(paint, image, shown, W, H, s, s, 0, 0, dest, m, reportsEnlarged && !image.vectorDrawing());
    cairo_surface_destroy(shown);
}

void yv::CanvasPictures::setEnlargedPictureObserver(std::function<void(const CairoCanvas::EnlargedPicture&)> observer) {
    auto shared =
        observer ? std::make_shared<const std::function<void(const CairoCanvas::EnlargedPicture&)>>(std::move(observer))
                 : nullptr;
    enlargedObserver().withLocked([&](EnlargedObserver& o) { o = std::move(shared); });
}

uint64_t yv::CanvasPictures::prepared() { return pictureCache().made(); }

void yv::CanvasPictures::setScalesLargePicturesAhead(bool ahead) {
    scalesAhead.store(ahead, std::memory_order_relaxed);
}

bool yv::CanvasPictures::scalesLargePicturesAhead() { return scalesAhead.load(std::memory_order_relaxed); }

void yv::CanvasPictures::prepare(const UIImage& image, const CGRect& dest, const CGAffineTransform& m) {
    if (image.isResizable() || !finiteDest(dest) || m.b != 0 || m.c != 0) return;
    if (image.vectorDrawing()) {
        // A rendering that serves is at hand, or asked for; else its pixels serve, scaled as below.
        const int w = std::max(1, static_cast<int>(std::lround(std::fabs(dest.size.width * m.a)))),
                  h = std::max(1, static_cast<int>(std::lround(std::fabs(dest.size.height * m.d))));
        const auto choice = yv::DrawingRenderer::choose(image, w, h);
        if (choice.surface) {
            cairo_surface_destroy(choice.surface);
            return;
        }
    }
    int W = 0, H = 0;
    cairo_surface_t* shown = shownPixels(image, W, H);
    if (!shown) return;
    // As drawImage measures the pixels a picture covers.
    const double dw = std::fabs(dest.size.width * m.a), dh = std::fabs(dest.size.height * m.d);
    if (dw > 0 && dh > 0 && shownSmallerThanItsPixels(dw, dh, W, H))
        cairo_surface_destroy(scaledPixels(image, shown, W, H, std::max(1, static_cast<int>(std::lround(dw))),
                                           std::max(1, static_cast<int>(std::lround(dh)))));
    cairo_surface_destroy(shown);
}
