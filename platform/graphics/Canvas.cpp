#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/graphics/BoxBlur.h"
#include "platform/graphics/CanvasBands.h"
#include "platform/graphics/CanvasPictures.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/UIImage.h"

namespace {
bool isFinite(double v) { return std::isfinite(v); }
bool isFiniteRect(const CGRect& r) {
    return isFinite(r.origin.x) && isFinite(r.origin.y) && isFinite(r.size.width) && isFinite(r.size.height);
}

void roundedRectPath(cairo_t* cr, const CGRect& r, double radius) {
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    radius = std::min({std::max(0.0, radius), w / 2, h / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const UIColor& c, double opacity = 1) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * opacity);
}

const cairo_user_data_key_t kLargeSurfacePixels{};

struct LargeSurfacePixels {
    void* data;
    size_t bytes;
};

// A surface of w × h pixels, cleared, over memory of its own that is filled in huge pages where
// the system allows them (PixelMemory.h); null for a small surface or when that memory is
// refused. The memory goes with the surface's last reference.
cairo_surface_t* largeSurface(int w, int h) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    if (w <= 0 || h <= 0 || stride <= 0) return nullptr;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
    if (bytes < yv::PixelMemory::kLarge) return nullptr;
    void* data = yv::PixelMemory::allocate(bytes);
    if (!data) return nullptr;
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, w, h, stride);
    auto* owned = new LargeSurfacePixels{data, bytes};
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kLargeSurfacePixels, owned, [](void* p) {
            auto* pixels = static_cast<LargeSurfacePixels*>(p);
            yv::PixelMemory::release(pixels->data, pixels->bytes);
            delete pixels;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        yv::PixelMemory::release(data, bytes);
        delete owned;
        return nullptr;
    }
    return s;
}

std::atomic<bool> turnedThroughCoverage{true};
std::atomic<uint64_t> turnedThroughCoverageCount{0};
std::atomic<bool> throughClipCoverage{true};
std::atomic<uint64_t> throughClipCoverageCount{0};
// A mask at most this large (4 MB): a turned picture larger still is painted as before.
constexpr double kMostCoveragePixels = 1 << 22;

// A picture turned or skewed is painted, as anywhere, under a clip of its destination. Such a clip
// is no set of whole pixels, and Cairo composites the picture under it one row of pixels at a
// time, each composite setting up (and clearing) its buffers anew: a spark of 40 pixels, turned,
// took 40 composites, some 60 µs, and the acrostic's sparks 140 of them a frame. Here the
// coverage that clip gives each pixel, with the alpha, is filled into a mask first, as Cairo fills
// a path, and the picture composited through it at once: the same pixels (Cairo multiplies a
// clip's coverage and the alpha as it fills with that alpha), where the canvas's clip is whole
// pixels (else Cairo would have combined it with the destination's clip into one coverage) and
// the picture is painted over what is there (OVER).
struct CoverageBox {
    int x = 0, y = 0, width = 0, height = 0;  // device pixels: the only ones painted
    cairo_rectangle_t clip{};                 // the rectangle of the canvas's clip holding them
};

// Where a picture over `dest` (user space), turned or skewed by the context's matrix, is painted
// through its coverage; nothing where it is not (upright, another operator, a clip that is not
// whole pixels or that cuts the box, a box too large): Cairo's clip paints it then.
std::optional<CoverageBox> turnedCoverageBox(cairo_t* cr, const CGRect& dest) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if ((m.xy == 0 && m.yx == 0) || !turnedThroughCoverage.load(std::memory_order_relaxed) ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return std::nullopt;
    cairo_rectangle_list_t* clip = yv::CanvasBands::clipRectangles(cr);
    if (!clip) return std::nullopt;
    // The destination's box in device pixels. Cairo places the source's pixels from the middle of
    // the box it composites (its fixed-point steps are exact there alone), so the mask's box must
    // be the box Cairo's clip composites: the destination's path rounded out as Cairo makes it (its
    // corners in 24.8 fixed point, each side added to the corner before), whole within one
    // rectangle of the canvas's clip (where the clip cuts it, Cairo composites a box of its own
    // making).
    const auto fixed = [](double v) { return std::nearbyint(v * 256); };
    double cornerX = dest.origin.x, cornerY = dest.origin.y;
    cairo_user_to_device(cr, &cornerX, &cornerY);
    double fx = fixed(cornerX), fy = fixed(cornerY);
    double x0 = fx, y0 = fy, x1 = fx, y1 = fy;
    const double sides[][2] = {{dest.size.width, 0}, {0, dest.size.height}, {-dest.size.width, 0}};
    for (const auto& side : sides) {
        double dx = side[0], dy = side[1];
        cairo_user_to_device_distance(cr, &dx, &dy);
        fx += fixed(dx), fy += fixed(dy);
        x0 = std::min(x0, fx), y0 = std::min(y0, fy), x1 = std::max(x1, fx), y1 = std::max(y1, fy);
    }
    const bool placed = isFinite(x0) && isFinite(y0) && isFinite(x1) && isFinite(y1) &&
                        std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}) < (1 << 30);
    x0 = std::floor(x0 / 256), y0 = std::floor(y0 / 256), x1 = std::ceil(x1 / 256), y1 = std::ceil(y1 / 256);
    std::optional<CoverageBox> box;
    for (int i = 0; placed && !box && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& b = clip->rectangles[i];
        if (x0 >= b.x && y0 >= b.y && x1 <= b.x + b.width && y1 <= b.y + b.height &&
            (x1 - x0) * (y1 - y0) <= kMostCoveragePixels)
            box = CoverageBox{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                              static_cast<int>(y1 - y0), b};
    }
    cairo_rectangle_list_destroy(clip);
    return box;
}

// Paints `pat` (placed in the context's user space) over `dest` through the coverage mask of
// `box` (turnedCoverageBox's for the context as it is); false when no mask could be made.
bool paintThroughCoverage(cairo_t* cr, cairo_pattern_t* pat, const CGRect& dest, double alpha, const CoverageBox& box) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return false;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_surface_set_device_offset(mask, -box.x, -box.y);
    cairo_t* coverage = cairo_create(mask);
    cairo_set_matrix(coverage, &m);
    cairo_set_antialias(coverage, cairo_get_antialias(cr));
    cairo_set_tolerance(coverage, cairo_get_tolerance(cr));
    cairo_rectangle(coverage, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
    cairo_set_source_rgba(coverage, 0, 0, 0, alpha);
    cairo_fill(coverage);
    cairo_destroy(coverage);
    cairo_save(cr);
    cairo_set_source(cr, pat);  // in user space, as the picture is placed
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
    turnedThroughCoverageCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Paints a turned picture through its coverage where that applies (turnedCoverageBox); false
// where it does not, having painted nothing: the caller paints as before.
bool paintTurnedThroughCoverage(cairo_t* cr, cairo_pattern_t* pat, const CGRect& dest, double alpha) {
    const auto box = turnedCoverageBox(cr, dest);
    return box && paintThroughCoverage(cr, pat, dest, alpha, *box);
}

// Paints `src` (pixels, scale `pixelsPerPoint`) into dest, stretched or tiled, with the context's
// operator.
// Whether `src` can be painted in bands (CanvasBands), each band from a surface of its own over the
// same pixels (`sameSource`), which every band only reads.
bool sharable(cairo_surface_t* src) {
    if (cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_surface_flush(src);
    return cairo_image_surface_get_data(src) != nullptr;
}

// The transform from the context's device space to a source placed by `toSource` (user space to
// its pixels); false when the context's matrix cannot be inverted.
bool deviceToSourceOf(cairo_t* cr, const cairo_matrix_t& toSource, cairo_matrix_t& deviceToSource) {
    cairo_matrix_t device;
    cairo_get_matrix(cr, &device);
    if (cairo_matrix_invert(&device) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_multiply(&deviceToSource, &device, &toSource);
    return true;
}

// Whether a pattern of matrix `toSource` (user space to its pixels) paints the same pixels in bands
// as at once. Cairo hands pixman the device-to-source transform in fixed point, relative to the
// middle of what it composites, and the rounding of its translation moves with that middle unless
// the scales are powers of two (one to one, twice, half: exact in fixed point whatever the
// shift). A picture enlarged by other ratios (a photo at 2.75 times its pixels) came out with a
// sixth of its pixels one off in a channel in bands.
bool exactInBands(cairo_t* cr, const cairo_matrix_t& toSource) {
    cairo_matrix_t deviceToSource;
    if (!deviceToSourceOf(cr, toSource, deviceToSource)) return false;
    const auto powerOfTwo = [](double v) {
        int e = 0;
        return v > 0 && std::frexp(v, &e) == 0.5 && e >= -3 && e <= 5;
    };
    return deviceToSource.xy == 0 && deviceToSource.yx == 0 && powerOfTwo(deviceToSource.xx) &&
           powerOfTwo(deviceToSource.yy);
}

// Whether a pattern of matrix `toSource` enlarges its picture upright by other ratios than powers
// of two with the bilinear filter (Cairo's good one, enlarging): in bands its pixels may come out
// one or two off in a channel here and there against painting it at once (exactInBands), a shift
// of hundredths of a pixel between bands that no eye sees. A window's frames take that for the
// milliseconds the photo on the crop screen, enlarged 2.75 times over the whole screen, costs one
// thread every frame; every other drawing paints it at once.
bool enlargedNearlyInBands(cairo_t* cr, const cairo_matrix_t& toSource, cairo_filter_t filter) {
    if (filter != CAIRO_FILTER_GOOD && filter != CAIRO_FILTER_BILINEAR) return false;
    cairo_matrix_t deviceToSource;
    if (!deviceToSourceOf(cr, toSource, deviceToSource)) return false;
    return deviceToSource.xy == 0 && deviceToSource.yx == 0 && deviceToSource.xx > 0 && deviceToSource.xx <= 1 &&
           deviceToSource.yy > 0 && deviceToSource.yy <= 1;
}

// Up to this many source pixels a device pixel (shown at 0.8 of its pixels or larger) Cairo's good
// filter samples as its bilinear one does (below 0.75 it averages a box of pixels).
// `CairoCanvas.GoodFilterIsBilinearFromFourFifthsUp` holds Cairo to it.
constexpr double kGoodIsBilinearUpTo = 1.25;

// Where a picture of srcW × srcH pixels over `dest` lies in device pixels (its top-left corner)
// when it lands one to one on whole device pixels; else nothing.
std::optional<CGPoint> oneToOneAt(cairo_t* cr, int srcW, int srcH, const CGRect& dest) {
    cairo_matrix_t toSource, deviceToSource;
    cairo_matrix_init_scale(&toSource, srcW / dest.size.width, srcH / dest.size.height);
    cairo_matrix_translate(&toSource, -dest.origin.x, -dest.origin.y);
    if (!deviceToSourceOf(cr, toSource, deviceToSource)) return std::nullopt;
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    if (deviceToSource.xy != 0 || deviceToSource.yx != 0 || std::fabs(deviceToSource.xx - 1) >= 1e-12 ||
        std::fabs(deviceToSource.yy - 1) >= 1e-12 || !whole(deviceToSource.x0) || !whole(deviceToSource.y0))
        return std::nullopt;
    return CGPoint{-std::round(deviceToSource.x0), -std::round(deviceToSource.y0)};
}

cairo_surface_t* sameSource(cairo_surface_t* src) {
    return cairo_image_surface_create_for_data(cairo_image_surface_get_data(src), cairo_image_surface_get_format(src),
                                               cairo_image_surface_get_width(src), cairo_image_surface_get_height(src),
                                               cairo_image_surface_get_stride(src));
}

// The pattern painting `src` (pixels, scale `pixelsPerPoint`) over dest, stretched or tiled, in the
// context's user space: the filter is `filter`, but the bilinear one where Cairo's good filter is it
// (the same pixels, a fifth less work). `scaled`: whether the pixels are scaled as they are painted.
cairo_pattern_t* patchPattern(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest, bool tile,
                              double pixelsPerPoint, cairo_filter_t& filter, bool* scaled) {
    cairo_matrix_t m;
    if (tile)
        cairo_matrix_init_scale(&m, pixelsPerPoint, pixelsPerPoint);
    else
        cairo_matrix_init_scale(&m, srcW / dest.size.width, srcH / dest.size.height);
    cairo_matrix_translate(&m, -dest.origin.x, -dest.origin.y);
    cairo_matrix_t deviceToSource;
    const bool known = deviceToSourceOf(cr, m, deviceToSource);
    // Cairo's good filter at these scales is its bilinear one reached through its general
    // convolution: the same pixels, a fifth more work.
    if (filter == CAIRO_FILTER_GOOD && known && deviceToSource.xy == 0 && deviceToSource.yx == 0 &&
        std::fabs(deviceToSource.xx) <= kGoodIsBilinearUpTo && std::fabs(deviceToSource.yy) <= kGoodIsBilinearUpTo)
        filter = CAIRO_FILTER_BILINEAR;
    // A picture scaled as it is painted costs some four times a plain composite's work a pixel.
    if (scaled)
        *scaled = !known || deviceToSource.xy != 0 || deviceToSource.yx != 0 ||
                  std::fabs(std::fabs(deviceToSource.xx) - 1) > 1e-12 ||
                  std::fabs(std::fabs(deviceToSource.yy) - 1) > 1e-12;
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(src);
    cairo_pattern_set_extend(pat, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_filter(pat, filter);
    return pat;
}

void paintPatchAs(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest, bool tile,
                  double pixelsPerPoint, double alpha, cairo_filter_t filter, bool nearlyInBands) {
    if (!tile) {
        // Pixels that land one to one on whole device pixels (a picture prepared at the size it is
        // shown): the picture's own extent is the destination, so neither the clip nor the padded
        // edge changes a pixel, and without them Cairo copies the pixels straight (a fifth of the
        // work of the clipped, padded paint).
        if (const auto at = oneToOneAt(cr, srcW, srcH, dest)) {
            const double sx = at->x, sy = at->y;
            const auto setUp = [&](cairo_t* c) {
                cairo_identity_matrix(c);
                cairo_surface_t* own = sameSource(src);
                cairo_set_source_surface(c, own, sx, sy);
                cairo_surface_destroy(own);
            };
            if (sharable(src) && yv::CanvasBands::paint(cr, alpha, sx, sy, sx + srcW, sy + srcH, setUp)) return;
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, src, sx, sy);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
            return;
        }
    }
    bool scaled = false;
    cairo_pattern_t* pat = patchPattern(cr, src, srcW, srcH, dest, tile, pixelsPerPoint, filter, &scaled);
    cairo_matrix_t m;
    cairo_pattern_get_matrix(pat, &m);
    if (sharable(src) && (exactInBands(cr, m) || (nearlyInBands && !tile && enlargedNearlyInBands(cr, m, filter)))) {
        double x0 = dest.origin.x, y0 = dest.origin.y, x1 = dest.origin.x + dest.size.width,
               y1 = dest.origin.y + dest.size.height;
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        const auto setUp = [&](cairo_t* c) {
            cairo_rectangle(c, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
            cairo_clip(c);
            cairo_surface_t* own = sameSource(src);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(own);
            cairo_surface_destroy(own);
            cairo_pattern_set_extend(p, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_matrix(p, &m);
            cairo_pattern_set_filter(p, filter);
            cairo_set_source(c, p);
            cairo_pattern_destroy(p);
        };
        // (Upright only: the box's corners are its extremes then.)
        if (yv::CanvasBands::paint(cr, alpha, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                                   setUp, scaled ? 4 : 1)) {
            cairo_pattern_destroy(pat);
            return;
        }
    }
    if (tile || !paintTurnedThroughCoverage(cr, pat, dest, alpha)) {
        cairo_save(cr);
        cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
        cairo_clip(cr);
        cairo_set_source(cr, pat);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(pat);
}

// Whether the context's clip is a region of whole pixels.
bool clipIsWholePixels(cairo_t* cr) {
    cairo_rectangle_list_t* boxes = yv::CanvasBands::clipRectangles(cr);
    if (!boxes) return false;
    cairo_rectangle_list_destroy(boxes);
    return true;
}

// Whether an opaque patch over `dest` may be painted as a copy: with OVER at full alpha each of its
// pixels (alpha 255) replaces the one under it, exactly what SOURCE writes, so where both touch the
// same pixels (upright, `dest` on whole device pixels, the clip a region of whole pixels) SOURCE
// clipped to `dest` paints the same without reading the destination: a full screen's picture at
// zoom 2 copied one to one in 2.7 ms instead of 3.3, repeated from half its pixels in 4.3 instead
// of 6.8.
bool paintsAsCopy(cairo_t* cr, const CGRect& dest, double alpha) {
    if (alpha < 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return false;
    double x0 = dest.origin.x, y0 = dest.origin.y, x1 = dest.origin.x + dest.size.width,
           y1 = dest.origin.y + dest.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1)) return false;
    return clipIsWholePixels(cr);
}

// Writes a picture (srcW × srcH pixels) shown over `dest` at a whole multiple of its pixels, each
// repeated as the nearest filter repeats it there, straight into the target's pixels within the
// clip, for a patch painted as a copy (paintsAsCopy). Pixman's nearest filter steps through the
// source in fixed point, a pixel at a time: some 11 instructions a pixel, 31 million for a full
// screen's picture at zoom 2 drawn from half its pixels while its rendering is made. Here each
// row is made once and copied. False where it does not apply (Cairo paints the patch then).
bool copyRepeated(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32 ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    double x0 = dest.origin.x, y0 = dest.origin.y, x1 = dest.origin.x + dest.size.width,
           y1 = dest.origin.y + dest.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // Device pixels (paintsAsCopy found them whole).
    const long dx0 = std::lround(x0), dy0 = std::lround(y0), dx1 = std::lround(x1), dy1 = std::lround(y1);
    const long k = (dx1 - dx0) / srcW;
    if (k < 2 || dx1 - dx0 != k * srcW || dy1 - dy0 != k * srcH) return false;
    cairo_rectangle_list_t* clip = yv::CanvasBands::clipRectangles(cr);
    if (!clip) return false;
    cairo_surface_flush(src);
    cairo_surface_flush(target);
    const auto* srcData = cairo_image_surface_get_data(src);
    const int srcStride = cairo_image_surface_get_stride(src);
    auto* out = cairo_image_surface_get_data(target);
    const int outStride = cairo_image_surface_get_stride(target);
    const long tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // A device pixel (x, y) is the target's pixel (x + ox, y + oy).
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const long px = std::lround(ox), py = std::lround(oy);
    // The clip's rectangles within the destination and the target, in device pixels.
    struct Run {
        long left, right, top, bottom;
    };
    std::vector<Run> runs;
    double pixels = 0;
    long first = dy1, last = dy0;
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        const Run run{std::max({std::lround(r.x), dx0, -px}), std::min({std::lround(r.x + r.width), dx1, tw - px}),
                      std::max({std::lround(r.y), dy0, -py}), std::min({std::lround(r.y + r.height), dy1, th - py})};
        if (run.left >= run.right || run.top >= run.bottom) continue;
        runs.push_back(run);
        pixels += double(run.right - run.left) * (run.bottom - run.top);
        first = std::min(first, run.top), last = std::max(last, run.bottom);
    }
    // Device rows [from, to): one source row at a time, each pixel repeated k times across the
    // destination's width, then copied into each row it shows in. Bands of rows apart share the
    // work out (CanvasBands), each with a row of its own.
    const auto copyRows = [&](long from, long to) {
        std::vector<uint32_t> row(static_cast<size_t>(dx1 - dx0));
        long madeFor = -1;
        for (const Run& run : runs) {
            for (long y = std::max(run.top, from); y < std::min(run.bottom, to); ++y) {
                if (const long sy = (y - dy0) / k; sy != madeFor) {
                    const auto* s = reinterpret_cast<const uint32_t*>(srcData + static_cast<size_t>(sy) * srcStride);
                    uint32_t* o = row.data();
                    if (k == 2) {
                        for (int x = 0; x < srcW; ++x) o[2 * x] = o[2 * x + 1] = s[x];
                    } else {
                        for (int x = 0; x < srcW; ++x)
                            for (long j = 0; j < k; ++j) *o++ = s[x];
                    }
                    madeFor = sy;
                }
                std::memcpy(out + static_cast<size_t>(y + py) * outStride + static_cast<size_t>(run.left + px) * 4,
                            row.data() + (run.left - dx0), static_cast<size_t>(run.right - run.left) * 4);
            }
        }
    };
    if (yv::CanvasBands::worthSharing(pixels))
        yv::CanvasBands::forRows(first, last, copyRows);
    else if (last > first)
        copyRows(first, last);
    cairo_rectangle_list_destroy(clip);
    cairo_surface_mark_dirty(target);
    return true;
}

// Paints a popped group's pattern at `alpha` in bands (CanvasBands) where it can: its surface is
// placed by its device offset and its matrix is the context's, so it lies one to one on the
// device's pixels. False where it does not apply: the caller paints it.
bool paintGroupInBands(cairo_t* cr, cairo_pattern_t* content, double alpha) {
    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(content, &group) != CAIRO_STATUS_SUCCESS || !sharable(group) ||
        cairo_image_surface_get_format(group) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_matrix_t toSource;
    cairo_pattern_get_matrix(content, &toSource);
    if (!exactInBands(cr, toSource)) return false;
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(group, &dx, &dy);
    const cairo_extend_t extend = cairo_pattern_get_extend(content);
    const cairo_filter_t filter = cairo_pattern_get_filter(content);
    const auto setUp = [&](cairo_t* c) {
        cairo_surface_t* own = sameSource(group);
        cairo_surface_set_device_offset(own, dx, dy);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(own);
        cairo_surface_destroy(own);
        cairo_pattern_set_matrix(p, &toSource);
        cairo_pattern_set_extend(p, extend);
        cairo_pattern_set_filter(p, filter);
        cairo_set_source(c, p);
        cairo_pattern_destroy(p);
    };
    const double w = cairo_image_surface_get_width(group), h = cairo_image_surface_get_height(group);
    // (Past its pixels a group is transparent: nothing is painted there.)
    return extend == CAIRO_EXTEND_NONE && yv::CanvasBands::paint(cr, alpha, -dx, -dy, w - dx, h - dy, setUp);
}

// Under a clip that is not a region of whole pixels (a rounded view's corners, an avatar's circle)
// Cairo composites a picture span by span, setting its pattern up again for each run of pixels of
// each row: an avatar of 160 x 160 device pixels scaled from its 192 cost some 2.3 million
// instructions so, against 0.7 under a rectangle. Here the clip's coverage is painted once into an
// alpha group (a solid paint, cheap span by span), the picture is painted at full alpha into a
// group under the clip's box of whole pixels alone, and that group is composited through the
// coverage, at about half the work. A picture drawn one to one gives the same pixels (over
// transparent pixels at full alpha it is its own pixels, then each is weighed by the clip's
// coverage as Cairo weighs it); a scaled one (the pixels a frame blends while its copy is made)
// may take its samples a rounding step apart, as Cairo's fixed point places them from the middle
// of the box it composites (as it places them from each run's middle under the clip), so only
// pictures landing one to one are painted so, but in a window's frames (paintPatch). Only for
// OVER at full alpha, upright, and a small box (an avatar's): the two groups are made and cleared
// whole, which for a large picture with rounded corners (a card's photo, 5 million instructions a
// frame on the robot's home) costs more than Cairo's runs, long ones there. False elsewhere,
// having painted nothing.
constexpr double kMostClipCoveragePixels = 1 << 15;

bool paintedThroughClipCoverage(cairo_t* cr, const CGRect& dest, double alpha, yv::FunctionRef<void()> paint) {
    // (Not in a group, where the coverage came out one off in a channel at a few pixels: the
    // frame's own pixels, placed at no offset, only.)
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(cairo_get_group_target(cr), &ox, &oy);
    if (cairo_get_group_target(cr) != cairo_get_target(cr) || ox != 0 || oy != 0) return false;
    if (!throughClipCoverage.load(std::memory_order_relaxed) || alpha < 1 ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || clipIsWholePixels(cr))
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return false;
    // The device box both the clip and the destination lie in, rounded out to whole pixels.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    double dx0 = dest.origin.x, dy0 = dest.origin.y, dx1 = dest.origin.x + dest.size.width,
           dy1 = dest.origin.y + dest.size.height;
    const double x0 = std::max(std::min(cx0, cx1), std::min(dx0, dx1)),
                 y0 = std::max(std::min(cy0, cy1), std::min(dy0, dy1)),
                 x1 = std::min(std::max(cx0, cx1), std::max(dx0, dx1)),
                 y1 = std::min(std::max(cy0, cy1), std::max(dy0, dy1));
    if (!(x1 > x0) || !(y1 > y0)) return false;
    double bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
    cairo_user_to_device(cr, &bx0, &by0);
    cairo_user_to_device(cr, &bx1, &by1);
    const double left = std::floor(std::min(bx0, bx1)), top = std::floor(std::min(by0, by1)),
                 right = std::ceil(std::max(bx0, bx1)), bottom = std::ceil(std::max(by0, by1));
    if ((right - left) * (bottom - top) > kMostClipCoveragePixels) return false;
    const auto clipToBox = [&] {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_restore(cr);
        cairo_clip(cr);
    };
    // Both groups take the box alone: a group is as large as the clip's extents, and the rounded
    // clip may be a whole card's with a small picture in it.
    cairo_save(cr);
    clipToBox();
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    cairo_reset_clip(cr);
    clipToBox();
    cairo_push_group(cr);
    paint();
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, coverage);
    cairo_restore(cr);
    cairo_pattern_destroy(coverage);
    throughClipCoverageCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Paints `src` (pixels, scale `pixelsPerPoint`) into dest, stretched or tiled; `opaque`: every pixel
// of `src` has full alpha; `windowsFrame`: drawn in a window's frame, where a picture enlarged by
// any ratio may be painted in bands (enlargedNearlyInBands), and a scaled one under a rounded clip
// through the clip's coverage though its samples may move by a rounding step (an avatar of 192
// pixels shown at 160, a picture standing in while its copy is scaled).
void paintPatch(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest, bool tile,
                double pixelsPerPoint, double alpha, cairo_filter_t filter = CAIRO_FILTER_GOOD, bool opaque = false,
                bool windowsFrame = false) {
    if (dest.size.width <= 0 || dest.size.height <= 0 || srcW <= 0 || srcH <= 0) return;
    const bool copy = opaque && !tile && paintsAsCopy(cr, dest, alpha);
    if (copy && filter == CAIRO_FILTER_NEAREST && copyRepeated(cr, src, srcW, srcH, dest)) return;
    if (!copy && !tile && (windowsFrame || oneToOneAt(cr, srcW, srcH, dest)) &&
        paintedThroughClipCoverage(cr, dest, alpha, [&] {
            paintPatchAs(cr, src, srcW, srcH, dest, tile, pixelsPerPoint, alpha, filter, windowsFrame);
        }))
        return;
    if (copy) {
        cairo_save(cr);
        cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    paintPatchAs(cr, src, srcW, srcH, dest, tile, pixelsPerPoint, alpha, filter, windowsFrame);
    if (copy) cairo_restore(cr);
}

// A turned picture's pixel through its coverage mask costs some thirty times a plain composite's:
// the bilinear samples of a turned source, the mask, the blend (CanvasBands::worthSharing).
constexpr double kTurnedCostPerPixel = 32;
std::atomic<uint64_t> turnedSharedCount{0};

// The patches CairoCanvas::drawImages draws, kept until they are all known and then painted
// (`paint`) with the pixels and in the order of painting each as it came (paintPatch). Those
// painted through their coverage (turnedCoverageBox: each writes only its box of whole pixels) are
// shared out by bands of rows, each band painting in order those lying within its rows, on the
// band painters' threads; the rest (another path, or a box across two bands) are painted here
// afterwards, in order, together with every later one that shares a pixel with one of them. Two
// patches sharing a pixel are so always painted in their order, and each the way it would be alone.
}  // namespace

class yv::PatchBatch {
public:
    PatchBatch() = default;
    PatchBatch(const PatchBatch&) = delete;
    PatchBatch& operator=(const PatchBatch&) = delete;
    ~PatchBatch() { clear(); }

    // Keeps a patch painted as paintPatch would paint it under the context as it is now (its
    // matrix; the clip and the rest stay as they are until `paint`). A patch wholly outside the
    // clip paints nothing and is not kept.
    void add(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest, bool tile,
             double pixelsPerPoint, double alpha, cairo_filter_t filter, bool opaque, bool windowsFrame) {
        if (dest.size.width <= 0 || dest.size.height <= 0 || srcW <= 0 || srcH <= 0) return;
        Item item;
        item.src = cairo_surface_reference(src);
        item.srcW = srcW, item.srcH = srcH, item.dest = dest, item.tile = tile;
        item.pixelsPerPoint = pixelsPerPoint, item.alpha = alpha, item.filter = filter;
        item.opaque = opaque, item.windowsFrame = windowsFrame;
        cairo_get_matrix(cr, &item.ctm);
        item.antialias = cairo_get_antialias(cr);
        item.tolerance = cairo_get_tolerance(cr);
        // The device pixels it may touch: its destination rounded out (a pixel more, for the
        // filters' reach), within the clip's extents.
        const cairo_matrix_t& m = item.ctm;
        const yv::PixelBox near = yv::PixelBox::around(dest, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}).roundedOut();
        yv::PixelBox clip;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &clip.x0, &clip.y0, &clip.x1, &clip.y1);
        cairo_restore(cr);
        // (Nothing to go by, a destination out of reach: the whole clip.)
        item.box =
            near.empty() ? clip : yv::PixelBox{near.x0 - 1, near.y0 - 1, near.x1 + 1, near.y1 + 1}.intersection(clip);
        if (item.box.empty()) {
            cairo_surface_destroy(item.src);
            return;
        }
        // Painted through its coverage where paintPatch would (turned: neither a copy, nor one to
        // one, nor in bands, nor under a clip that is not whole pixels).
        if (!tile && sharable(src)) {
            if (const auto coverage = turnedCoverageBox(cr, dest)) {
                item.coverage = *coverage;
                item.box = {double(coverage->x), double(coverage->y), double(coverage->x + coverage->width),
                            double(coverage->y + coverage->height)};
            }
        }
        items_.push_back(item);
    }

    // Paints what was kept, into the context's target, and forgets it.
    void paint(cairo_t* cr) {
        if (items_.empty()) return;
        std::vector<char> here(items_.size(), 1);
        std::vector<double> cuts;
        if (shareOut(cr, cuts, here)) {
            cairo_surface_t* target = cairo_get_group_target(cr);
            cairo_surface_flush(target);
            const auto part = [&](int i) { paintPart(target, cuts[i], cuts[i + 1], here); };
            yv::CanvasBands::forParts(static_cast<int>(cuts.size()) - 1, part);
            cairo_surface_mark_dirty(target);
        }
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!here[i]) continue;
            const Item& item = items_[i];
            cairo_save(cr);
            cairo_set_matrix(cr, &item.ctm);
            paintPatch(cr, item.src, item.srcW, item.srcH, item.dest, item.tile, item.pixelsPerPoint, item.alpha,
                       item.filter, item.opaque, item.windowsFrame);
            cairo_restore(cr);
        }
        clear();
    }

private:
    struct Item {
        cairo_surface_t* src = nullptr;  // a reference of our own
        int srcW = 0, srcH = 0;
        CGRect dest{};
        bool tile = false;
        double pixelsPerPoint = 1, alpha = 1;
        cairo_filter_t filter = CAIRO_FILTER_GOOD;
        bool opaque = false, windowsFrame = false;
        cairo_matrix_t ctm{};
        cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
        double tolerance = 0.1;
        yv::PixelBox box;                     // device pixels it may touch
        std::optional<CoverageBox> coverage;  // painted through its coverage there
    };
    std::vector<Item> items_;

    void clear() {
        for (auto& item : items_) cairo_surface_destroy(item.src);
        items_.clear();
    }

    // Whether the batch is shared out, and how: the rows where its bands meet (`cuts`, first and
    // last included), and which items are painted here after them (`here`).
    bool shareOut(cairo_t* cr, std::vector<double>& cuts, std::vector<char>& here) const {
        double pixels = 0, top = HUGE_VAL, bottom = -HUGE_VAL;
        size_t turned = 0;
        for (const auto& item : items_) {
            if (!item.coverage) continue;
            ++turned;
            pixels += double(item.coverage->width) * item.coverage->height;
            top = std::min(top, item.box.y0), bottom = std::max(bottom, item.box.y1);
        }
        if (turned < 4 || !yv::CanvasBands::worthSharing(pixels * kTurnedCostPerPixel)) return false;
        // (At least two patches a band: a few large ones are cut across less.)
        const int parts = std::min<int>(
            {yv::CanvasBands::partsWorthMaking(), static_cast<int>(turned / 2), static_cast<int>((bottom - top) / 16)});
        if (parts < 2) return false;
        cairo_surface_t* target = cairo_get_group_target(cr);
        double sx = 1, sy = 1;
        cairo_surface_get_device_scale(target, &sx, &sy);
        if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || sx != 1 || sy != 1)
            return false;
        // Each row's work (the pixels composited in it) and how many boxes a cut above it would
        // split: the cuts go near even shares of the work, where they split the fewest boxes.
        const long first = std::lround(top), rows = std::lround(bottom) - first;
        std::vector<double> work(rows + 1, 0);
        std::vector<int> across(rows + 1, 0);
        for (const auto& item : items_) {
            if (!item.coverage) continue;
            const long y0 = std::lround(item.box.y0) - first, y1 = std::lround(item.box.y1) - first;
            work[y0] += item.coverage->width, work[y1] -= item.coverage->width;
            if (y1 - y0 > 1) ++across[y0 + 1], --across[y1];
        }
        for (long r = 1; r <= rows; ++r) work[r] += work[r - 1], across[r] += across[r - 1];
        cuts.assign(1, double(first));
        double done = 0;
        long r = 0;
        const long reach = std::max<long>(8, rows / (4 * parts));
        for (int k = 1; k < parts; ++k) {
            const double share = pixels * k / parts;
            while (r < rows && done + work[r] < share) done += work[r++];
            long best = -1;
            for (long c = std::max<long>(r - reach, std::lround(cuts.back()) - first + 1);
                 c <= std::min<long>(r + reach, rows - 1); ++c)
                if (best < 0 || across[c] < across[best] ||
                    (across[c] == across[best] && std::labs(c - r) < std::labs(best - r)))
                    best = c;
            if (best > 0) cuts.push_back(double(first + best));
        }
        cuts.push_back(double(first + rows));
        if (cuts.size() < 3) return false;
        // Painted here: what is not painted through its coverage, what a cut splits, and every
        // later item sharing a pixel with one of those (it must be painted after it).
        std::vector<size_t> later;
        std::vector<char> after(items_.size(), 1);
        size_t shared = 0;
        double sharedPixels = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            const auto band = std::upper_bound(cuts.begin(), cuts.end(), item.box.y0) - cuts.begin();
            bool mine = item.coverage && band > 0 && band < static_cast<long>(cuts.size()) && item.box.y1 <= cuts[band];
            for (size_t j = 0; mine && j < later.size(); ++j) mine = !items_[later[j]].box.intersects(item.box);
            if (!mine) {
                later.push_back(i);
                continue;
            }
            after[i] = 0;
            ++shared;
            sharedPixels += double(item.coverage->width) * item.coverage->height;
        }
        if (shared < 4 || !yv::CanvasBands::worthSharing(sharedPixels * kTurnedCostPerPixel)) return false;
        here = std::move(after);
        return true;
    }

    // Paints, on this thread, the items shared out that lie within the rows [top, bottom), in their
    // order, through a context of its own over the target's pixels (the same device space).
    void paintPart(cairo_surface_t* target, double top, double bottom, const std::vector<char>& here) const {
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        cairo_surface_t* pixels = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(target), CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target),
            cairo_image_surface_get_height(target), cairo_image_surface_get_stride(target));
        cairo_surface_set_device_offset(pixels, ox, oy);
        cairo_t* c = cairo_create(pixels);
        // Each source once, as a surface of this thread's own over its pixels.
        std::vector<std::pair<cairo_surface_t*, cairo_surface_t*>> own;
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (here[i] || item.box.y0 < top || item.box.y0 >= bottom) continue;
            auto found = std::find_if(own.begin(), own.end(), [&](const auto& o) { return o.first == item.src; });
            if (found == own.end()) found = own.insert(own.end(), {item.src, sameSource(item.src)});
            cairo_save(c);
            const cairo_rectangle_t& clip = item.coverage->clip;
            cairo_rectangle(c, clip.x, clip.y, clip.width, clip.height);
            cairo_clip(c);
            cairo_set_matrix(c, &item.ctm);
            cairo_set_antialias(c, item.antialias);
            cairo_set_tolerance(c, item.tolerance);
            cairo_filter_t filter = item.filter;
            cairo_pattern_t* pat = patchPattern(c, found->second, item.srcW, item.srcH, item.dest, false,
                                                item.pixelsPerPoint, filter, nullptr);
            paintThroughCoverage(c, pat, item.dest, item.alpha, *item.coverage);
            cairo_pattern_destroy(pat);
            cairo_restore(c);
            turnedSharedCount.fetch_add(1, std::memory_order_relaxed);
        }
        for (auto& o : own) cairo_surface_destroy(o.second);
        cairo_destroy(c);
        cairo_surface_destroy(pixels);
    }
};

namespace {

cairo_filter_t cairoFilter(yv::CanvasPictures::Filter f) {
    switch (f) {
        case yv::CanvasPictures::Filter::Nearest:
            return CAIRO_FILTER_NEAREST;
        case yv::CanvasPictures::Filter::Bilinear:
            return CAIRO_FILTER_BILINEAR;
        case yv::CanvasPictures::Filter::Good:
            break;
    }
    return CAIRO_FILTER_GOOD;
}

// Three box blurs of the alpha channel approximate a Gaussian of deviation `sigma` pixels.
void blurA8(cairo_surface_t* s, double sigma) {
    if (sigma < 0.5) return;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    using namespace yv::BoxBlur;
    std::vector<uint32_t> scratch;
    for (int k = 0; k < 3; ++k) {
        rows(d, w, h, stride, {r, r}, Edge::Zero, Rounding::Down, scratch);
        columns(d, w, h, stride, {r, r}, Edge::Zero, Rounding::Down, scratch);
    }
    cairo_surface_mark_dirty(s);
}

// Paints, in the colour c, the blurred alpha of a popped group moved by `offset` (user space).
// The work happens in device pixels: the group surface is already there, and only the box of
// its drawn pixels (plus the blur's reach) is copied, so a small label under a screen-wide clip
// costs a small mask.
// The deviation, in device pixels, of the blur of a layer's shadow of `radius` (user space): the
// radius is about two deviations of the blur, as in drawShadow.
double groupShadowSigma(cairo_t* cr, double radius) {
    double rx = isFinite(radius) ? std::max(0.0, radius) : 0, ry = 0;
    cairo_user_to_device_distance(cr, &rx, &ry);
    return std::hypot(rx, ry) / 2;
}

// Whether a group's shadow of `radius` is blurred (else it is the group's alpha moved).
bool groupShadowBlurs(cairo_t* cr, double radius) { return groupShadowSigma(cr, radius) >= 0.5; }

void paintGroupShadow(cairo_t* cr, cairo_pattern_t* group, const UIColor& c, CGSize offset, double radius) {
    cairo_surface_t* src = nullptr;
    if (c.alpha <= 0 || !isFinite(offset.width) || !isFinite(offset.height) ||
        cairo_pattern_get_surface(group, &src) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return;
    const double sigma = groupShadowSigma(cr, radius);
    if (!groupShadowBlurs(cr, radius)) {
        // Too small to blur (blurA8): the shadow is the group's own alpha moved by the offset, so
        // the group serves as the mask as it is, with no search for its drawn box and no copy of
        // its alpha (a snow emitter's shadow, over the whole screen, spent some 3 ms a frame on
        // them at zoom 2).
        cairo_save(cr);
        cairo_translate(cr, offset.width, offset.height);
        setColor(cr, c);
        cairo_mask(cr, group);
        cairo_restore(cr);
        return;
    }
    cairo_surface_flush(src);
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    const int stride = cairo_image_surface_get_stride(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = y;
            }
    }
    if (right < 0) return;
    const int pad = static_cast<int>(std::ceil(sigma * 3));
    const int mw = right - left + 1 + 2 * pad, mh = bottom - top + 1 + 2 * pad;
    if (double(mw) * mh > 64e6) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    cairo_surface_flush(mask);
    unsigned char* m = cairo_image_surface_get_data(mask);
    const int mstride = cairo_image_surface_get_stride(mask);
    for (int y = top; y <= bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* out = m + static_cast<size_t>(y - top + pad) * mstride + pad;
        for (int x = left; x <= right; ++x) out[x - left] = static_cast<unsigned char>(row[x] >> 24);
    }
    cairo_surface_mark_dirty(mask);
    blurA8(mask, sigma);
    double ox = offset.width, oy = offset.height;
    cairo_user_to_device_distance(cr, &ox, &oy);
    // Group pixel (x, y) lies at device (x - device offset); device space is shared by all groups.
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(src, &dx, &dy);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    setColor(cr, c);
    cairo_mask_surface(cr, mask, left - pad - dx + ox, top - pad - dy + oy);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
}  // namespace

namespace {
// A box of whole device pixels.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The tiles of kTile × kTile pixels of the box (x, y, w, h) that the boxes `drawn` (device pixels)
// touch, as runs along each row of tiles, each cut to the box; empty when they cover half the box
// or more (clearing and compositing the whole box is then as cheap). An emitter's particles over a
// whole screen touch a tenth of it.
constexpr int kTile = 32;
std::vector<Box> drawnTiles(const std::vector<CGRect>& drawn, int x, int y, int w, int h) {
    const int across = (w + kTile - 1) / kTile, down = (h + kTile - 1) / kTile;
    std::vector<uint8_t> touched(static_cast<size_t>(across) * down);
    for (const CGRect& r : drawn) {
        if (!isFiniteRect(r)) return {};
        const double rx0 = std::max<double>(std::floor(r.origin.x) - x, 0),
                     ry0 = std::max<double>(std::floor(r.origin.y) - y, 0),
                     rx1 = std::min<double>(std::ceil(r.origin.x + r.size.width) - x, w),
                     ry1 = std::min<double>(std::ceil(r.origin.y + r.size.height) - y, h);
        if (rx1 <= rx0 || ry1 <= ry0) continue;
        for (int ty = static_cast<int>(ry0) / kTile; ty <= (static_cast<int>(ry1) - 1) / kTile; ++ty)
            for (int tx = static_cast<int>(rx0) / kTile; tx <= (static_cast<int>(rx1) - 1) / kTile; ++tx)
                touched[static_cast<size_t>(ty) * across + tx] = 1;
    }
    std::vector<Box> runs;
    double area = 0;
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            if (!touched[static_cast<size_t>(ty) * across + tx]) continue;
            int end = tx;
            while (end + 1 < across && touched[static_cast<size_t>(ty) * across + end + 1]) ++end;
            const Box b{x + tx * kTile, y + ty * kTile, x + std::min((end + 1) * kTile, w),
                        y + std::min((ty + 1) * kTile, h)};
            area += double(b.x1 - b.x0) * (b.y1 - b.y0);
            runs.push_back(b);
            tx = end;
        }
    if (runs.empty()) runs.push_back({x, y, x, y});  // nothing drawn: nothing to clear or composite
    return area * 2 < double(w) * h ? runs : std::vector<Box>{};
}

// Sets the values of the boxes (moved by dx, dy) in the group's pixels, or of everything else.
void fillBoxes(unsigned char* pixels, int stride, int x, int y, int w, int h, const std::vector<Box>& boxes,
               bool outside) {
    const auto clear = [&](int row, int from, int to) {
        if (to > from)
            std::memset(pixels + static_cast<size_t>(row - y) * stride + size_t(from - x) * 4, 0,
                        size_t(to - from) * 4);
    };
    if (!outside) {
        for (const Box& b : boxes)
            for (int row = b.y0; row < b.y1; ++row) clear(row, b.x0, b.x1);
        return;
    }
    // The runs come by rows of tiles, left to right: what lies between them in each row is cleared.
    size_t i = 0;
    for (int row = y; row < y + h; ++row) {
        while (i < boxes.size() && boxes[i].y1 <= row) ++i;
        int from = x;
        for (size_t j = i; j < boxes.size() && boxes[j].y0 <= row; ++j) {
            clear(row, from, boxes[j].x0);
            from = boxes[j].x1;
        }
        clear(row, from, x + w);
    }
}

// Narrows the clip to the boxes moved by (dx, dy) device pixels; the transform is kept.
void clipToBoxes(cairo_t* cr, const std::vector<Box>& boxes, int dx, int dy) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const Box& b : boxes) cairo_rectangle(cr, b.x0 + dx, b.y0 + dy, b.x1 - b.x0, b.y1 - b.y0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}
}  // namespace

struct yv::CairoCanvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double scale = 2;
    int width = 0, height = 0;
    // What each open save or group was, so unbalanced calls are ignored instead of breaking
    // the Cairo context (its errors are permanent): 's' a save, 'g' a group, 'G' a group cut
    // to a box (a save with the box's clip, then the group).
    std::vector<char> stack;
    // Depth at which a degenerate transform made everything invisible; -1 when none.
    int hiddenFrom = -1;
    // The product of the open opacity scopes, and the scopes' own values.
    double opacity = 1;
    std::vector<double> opacities;
    // Ink tracking: a measuring canvas that follows every call, and where each open beginInk
    // started in its marks.
    bool tracksInk = false;
    std::unique_ptr<yv::InkCanvas> ink;
    // Open beginEnlargingAllowed and beginSampledLinearly scopes.
    int enlargingAllowed = 0;
    int sampledLinearly = 0;
    // Between beginFrame and endFrame (a window's partial frames end at the next one): the pixels
    // of the pictures scaled on the drawing thread during the frame (CanvasPictures::show).
    bool inFrame = false;
    double scaledInFrame = 0;
    std::vector<size_t> inkStarts;

    // Groups of our own ('o', and 'O' cut to a box), drawn through a context of their own on
    // pixels from PixelMemory; `cr` is the innermost one's context while it is open.
    struct OwnGroup {
        cairo_t* parent = nullptr;  // the context drawing goes back to
        cairo_surface_t* surface = nullptr;
        void* pixels = nullptr;
        size_t bytes = 0;
        int x = 0, y = 0, width = 0, height = 0, stride = 0;  // its box in device pixels
        // Where it draws, in device pixels, when that is a small part of its box (see
        // drawnTiles); empty: anywhere in it. Only those pixels are cleared and composited.
        std::vector<Box> drawn;
    };
    std::vector<OwnGroup> ownGroups;
    // The pixels of own groups that ended, for the next ones that fit (nested groups take one
    // each); those no group took during a whole frame are given back.
    struct Spare {
        void* pixels = nullptr;
        size_t bytes = 0;
        bool used = false;  // since the last frame started
    };
    std::vector<Spare> spares;

    // A whole frame's clearing waits for the frame's first drawing: when that is an opaque fill
    // over every pixel (a screen's background), the clearing would only be painted over, and is
    // left out (a whole pass over the frame's pixels). Anything else, and any reading of the
    // pixels, clears first, on the surface itself (whatever group is open).
    mutable bool clearPending = false;
    std::vector<yv::PixelBox> fillParts, fillPartsLeft;  // fillRectBeneath's, kept
    UIColor clearColor;
    void clearNow() const {
        if (!clearPending) return;
        clearPending = false;
        cairo_t* c = cairo_create(surface);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        // (A frame at zoom 2 in bands of rows: the clip says where they may go.)
        cairo_rectangle(c, 0, 0, width, height);
        cairo_clip(c);
        const auto setUp = [&](cairo_t* band) { setColor(band, clearColor); };
        if (!yv::CanvasBands::paint(c, 1, 0, 0, width, height, setUp)) {
            setColor(c, clearColor);
            cairo_paint(c);
        }
        cairo_destroy(c);
    }
    // Whether painting `r` (no rounding) opaquely sets every pixel of the frame: at full opacity,
    // upright, into the surface (no open group), with the frame's clip alone.
    bool coversFrame(const CGRect& r) const {
        if (opacity < 1) return false;
        if (std::find_if(stack.begin(), stack.end(), [](char k) { return k != 's'; }) != stack.end()) return false;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        if (m.xy != 0 || m.yx != 0) return false;
        const auto covers = [&](double x0, double y0, double x1, double y1) {
            cairo_user_to_device(cr, &x0, &y0);
            cairo_user_to_device(cr, &x1, &y1);
            return std::min(x0, x1) <= 0 && std::min(y0, y1) <= 0 && std::max(x0, x1) >= width &&
                   std::max(y0, y1) >= height;
        };
        if (!covers(r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height)) return false;
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        const bool whole =
            clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 &&
            covers(clip->rectangles[0].x, clip->rectangles[0].y, clip->rectangles[0].x + clip->rectangles[0].width,
                   clip->rectangles[0].y + clip->rectangles[0].height);
        cairo_rectangle_list_destroy(clip);
        return whole;
    }
    bool drawing() const {
        if (hiddenFrom >= 0) return false;
        clearNow();
        return true;
    }
    static inline std::atomic<bool> ownGroupsOn{true};
    static inline std::atomic<uint64_t> ownGroupsMade{0};
    // A group at least this large is one of our own (see pushOwnGroup).
    static constexpr size_t kOwnGroupBytes = yv::PixelMemory::kLarge;

    // Cairo makes a group's pixels with the C library's allocator: a group the size of half the
    // screen or more (a layer below full opacity, a screen fading in) is a block of its own,
    // mapped in anew in every frame that draws it, one page fault per 4 kB (at 4 pixels a point,
    // a thousand for the acrostic screens' groups; microseconds each, many more in a virtual
    // machine). Such a group is drawn here through a context of its own on pixels from
    // PixelMemory (2 MB pages where the system allows them), kept for the next such group. It is
    // what cairo_push_group makes: a surface the size of the clip's extents, placed by its
    // device offset, drawn with the same clip, transform and settings; so it is only taken when
    // the clip is a region of whole pixels (as good as every group of a frame), which can be
    // carried over exactly. Returns false when Cairo's own group should be used.
    bool pushOwnGroup(const std::vector<CGRect>* drawn = nullptr) {
        if (!ownGroupsOn.load(std::memory_order_relaxed) || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // Most groups are small: the clip's extents tell so without listing the clip.
        double ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
        cairo_clip_extents(cr, &ex0, &ey0, &ex1, &ey1);
        const double most = std::max(0.0, std::ceil(std::min<double>(ex1, width)) - std::floor(std::max(ex0, 0.0))) *
                            std::max(0.0, std::ceil(std::min<double>(ey1, height)) - std::floor(std::max(ey0, 0.0))) *
                            4;
        cairo_rectangle_list_t* boxes = most >= kOwnGroupBytes ? cairo_copy_clip_rectangle_list(cr) : nullptr;
        cairo_restore(cr);
        if (!boxes) return false;
        int x0 = width, y0 = height, x1 = 0, y1 = 0;
        const bool region = boxes->status == CAIRO_STATUS_SUCCESS;
        if (region) {
            for (int i = 0; i < boxes->num_rectangles; ++i) {
                const cairo_rectangle_t& b = boxes->rectangles[i];
                x0 = std::min(x0, static_cast<int>(std::floor(b.x)));
                y0 = std::min(y0, static_cast<int>(std::floor(b.y)));
                x1 = std::max(x1, static_cast<int>(std::ceil(b.x + b.width)));
                y1 = std::max(y1, static_cast<int>(std::ceil(b.y + b.height)));
            }
        }
        // Within this canvas's own pixels only: a nested group's clip lies inside its parent's.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
        const int w = x1 - x0, h = y1 - y0;
        const int stride = w > 0 ? cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) : 0;
        const size_t bytes = w > 0 && h > 0 && stride > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(h) : 0;
        if (!region || bytes < kOwnGroupBytes) {
            cairo_rectangle_list_destroy(boxes);
            return false;
        }
        void* pixels = nullptr;
        size_t allocated = 0;
        auto fitting = spares.end();
        for (auto it = spares.begin(); it != spares.end(); ++it)
            if (it->bytes >= bytes && (fitting == spares.end() || it->bytes < fitting->bytes)) fitting = it;
        std::vector<Box> drawnRuns = drawn ? drawnTiles(*drawn, x0, y0, w, h) : std::vector<Box>{};
        if (fitting != spares.end()) {
            pixels = fitting->pixels;
            allocated = fitting->bytes;
            spares.erase(fitting);
            if (drawnRuns.empty())
                std::memset(pixels, 0, bytes);
            else
                fillBoxes(static_cast<unsigned char*>(pixels), stride, x0, y0, w, h, drawnRuns, false);
        } else {
            // As large as the canvas's own pixels, so that it serves any later group: a group's box
            // follows what it draws (snow drifting, sparks flying), and a box grown by a row would
            // otherwise take new memory, mapped in page by page as it is drawn on. Pages no group
            // draws on are never mapped in.
            allocated = std::max(bytes, static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) *
                                            static_cast<size_t>(height));
            pixels = yv::PixelMemory::allocate(allocated);
        }
        cairo_surface_t* group = pixels ? cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                                              CAIRO_FORMAT_ARGB32, w, h, stride)
                                        : nullptr;
        if (!group || cairo_surface_status(group) != CAIRO_STATUS_SUCCESS) {
            if (group) cairo_surface_destroy(group);
            if (pixels) giveBack(pixels, allocated);
            cairo_rectangle_list_destroy(boxes);
            return false;
        }
        cairo_surface_set_device_offset(group, -x0, -y0);
        cairo_t* g = cairo_create(group);
        cairo_new_path(g);
        for (int i = 0; i < boxes->num_rectangles; ++i) {
            const cairo_rectangle_t& b = boxes->rectangles[i];
            cairo_rectangle(g, b.x, b.y, b.width, b.height);
        }
        cairo_clip(g);
        cairo_rectangle_list_destroy(boxes);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(g, &m);
        cairo_set_operator(g, cairo_get_operator(cr));
        cairo_set_antialias(g, cairo_get_antialias(cr));
        cairo_set_tolerance(g, cairo_get_tolerance(cr));
        cairo_set_fill_rule(g, cairo_get_fill_rule(cr));
        cairo_set_line_width(g, cairo_get_line_width(cr));
        cairo_set_line_cap(g, cairo_get_line_cap(cr));
        cairo_set_line_join(g, cairo_get_line_join(cr));
        cairo_set_miter_limit(g, cairo_get_miter_limit(cr));
        cairo_font_options_t* fonts = cairo_font_options_create();
        cairo_get_font_options(cr, fonts);
        cairo_set_font_options(g, fonts);
        cairo_font_options_destroy(fonts);
        ownGroups.push_back({cr, group, pixels, allocated, x0, y0, w, h, stride, std::move(drawnRuns)});
        ownGroupsMade.fetch_add(1, std::memory_order_relaxed);
        cr = g;
        return true;
    }

    // Ends the innermost own group: drawing goes back to its parent's context, and the pattern
    // returned shows the group's pixels where they were drawn, as cairo_pop_group's does (its
    // matrix is the parent's transform). The group's pixels stay until endOwnGroup.
    cairo_pattern_t* popOwnGroup() {
        const OwnGroup& o = ownGroups.back();
        cairo_destroy(cr);
        cr = o.parent;
        cairo_surface_flush(o.surface);
        cairo_pattern_t* content = cairo_pattern_create_for_surface(o.surface);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_pattern_set_matrix(content, &m);
        return content;
    }

    // After the pattern popOwnGroup returned has been used and destroyed.
    void endOwnGroup() {
        OwnGroup o = ownGroups.back();
        ownGroups.pop_back();
        cairo_surface_finish(o.surface);
        cairo_surface_destroy(o.surface);
        spares.push_back({o.pixels, o.bytes, true});
    }

    // Every own group still open (a frame left unfinished): its context and pixels go.
    void dropOwnGroups() {
        while (!ownGroups.empty()) {
            cairo_destroy(cr);
            cr = ownGroups.back().parent;
            cairo_surface_destroy(ownGroups.back().surface);
            giveBack(ownGroups.back().pixels, ownGroups.back().bytes);
            ownGroups.pop_back();
        }
    }

    // At a frame's start: spare pixels no group took during the last frame go.
    void frameStarts() {
        std::erase_if(spares, [](Spare& k) {
            if (!std::exchange(k.used, false)) {
                giveBack(k.pixels, k.bytes);
                return true;
            }
            return false;
        });
    }

    static void giveBack(void* pixels, size_t bytes) { yv::PixelMemory::release(pixels, bytes); }

    // Whether the group popGroup ended last was an own group.
    bool poppedOwn = false;
    // Where the group popGroup ended last drew, when only those of its pixels were cleared; else
    // null (it is transparent wherever it did not draw).
    const std::vector<Box>* poppedDrawn() const {
        return poppedOwn && !ownGroups.back().drawn.empty() ? &ownGroups.back().drawn : nullptr;
    }
    // Clears the rest of the popped group's pixels (a shadow that blurs reads every one of them).
    void clearAroundPoppedDrawn() {
        if (!poppedDrawn()) return;
        OwnGroup& o = ownGroups.back();
        fillBoxes(static_cast<unsigned char*>(o.pixels), o.stride, o.x, o.y, o.width, o.height, o.drawn, true);
        cairo_surface_mark_dirty(o.surface);
        o.drawn.clear();
    }
    cairo_pattern_t* popGroup();
    void finishPoppedGroup(cairo_pattern_t* content);

    void startContext() {
        cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        stack.clear();
        hiddenFrom = -1;
        opacity = 1;
        opacities.clear();
        inkStarts.clear();
        enlargingAllowed = 0;
        sampledLinearly = 0;
        if (!tracksInk)
            ink.reset();
        else if (ink)
            ink->restart(CGAffineTransformMakeScale(scale, scale), yv::PixelBox::unlimited(), false);
        else
            ink = std::make_unique<yv::InkCanvas>(CGAffineTransformMakeScale(scale, scale), yv::PixelBox::unlimited(),
                                                  false);
    }
};

yv::CairoCanvas::CairoCanvas(double widthPoints, double heightPoints, double scale) : impl_(std::make_unique<Impl>()) {
    if (!(scale > 0) || !isFinite(scale)) scale = 1;
    impl_->scale = scale;
    impl_->width = isFinite(widthPoints) ? std::max(0, static_cast<int>(std::ceil(widthPoints * scale - 1e-9))) : 0;
    impl_->height = isFinite(heightPoints) ? std::max(0, static_cast<int>(std::ceil(heightPoints * scale - 1e-9))) : 0;
    impl_->surface = largeSurface(impl_->width, impl_->height);
    if (!impl_->surface) impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, impl_->width, impl_->height);
    impl_->startContext();
}

yv::CairoCanvas::CairoCanvas(uint32_t* pixels, int pixelWidth, int pixelHeight, int strideBytes, double scale)
    : impl_(std::make_unique<Impl>()) {
    if (!(scale > 0) || !isFinite(scale)) scale = 1;
    impl_->scale = scale;
    const bool usable = pixels && pixelWidth > 0 && pixelHeight > 0 && strideBytes >= pixelWidth * 4;
    impl_->width = usable ? pixelWidth : 0;
    impl_->height = usable ? pixelHeight : 0;
    impl_->surface =
        usable ? cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                     pixelWidth, pixelHeight, strideBytes)
               : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    impl_->startContext();
}

yv::CairoCanvas::~CairoCanvas() {
    impl_->dropOwnGroups();
    for (const auto& k : impl_->spares) Impl::giveBack(k.pixels, k.bytes);
    cairo_destroy(impl_->cr);
    cairo_surface_destroy(impl_->surface);
}

void yv::CairoCanvas::beginFrame(const std::vector<CGRect>& devicePixels, const UIColor& background) {
    // A context is a small object; making a new one drops every state of the last frame at once.
    impl_->dropOwnGroups();
    impl_->frameStarts();
    impl_->inFrame = true;
    impl_->scaledInFrame = 0;
    cairo_destroy(impl_->cr);
    impl_->startContext();
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    impl_->clearNow();  // a frame left unfinished is cleared as it would have been
    if (devicePixels.empty()) {
        cairo_rectangle(cr, 0, 0, impl_->width, impl_->height);
    } else {
        for (const CGRect& r : devicePixels) {
            if (!isFiniteRect(r)) continue;
            CGRect s = CGRectStandardize(r);
            const double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
            cairo_rectangle(cr, x0, y0, std::ceil(s.origin.x + s.size.width) - x0,
                            std::ceil(s.origin.y + s.size.height) - y0);
        }
    }
    cairo_restore(cr);
    // Rectangles on whole pixels keep the clip a region: no antialiased mask.
    cairo_clip(cr);
    if (devicePixels.empty()) {
        impl_->clearColor = background;
        impl_->clearPending = true;
        return;
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setColor(cr, background);
    cairo_paint(cr);
    cairo_restore(cr);
}

uint64_t yv::CairoCanvas::largeGroupsMade() { return Impl::ownGroupsMade.load(std::memory_order_relaxed); }

void yv::CairoCanvas::setMakesLargeGroupsForTesting(bool on) { Impl::ownGroupsOn.store(on, std::memory_order_relaxed); }

uint64_t yv::CairoCanvas::turnedPicturesThroughCoverage() {
    return turnedThroughCoverageCount.load(std::memory_order_relaxed);
}

void yv::CairoCanvas::setPaintsTurnedPicturesThroughCoverageForTesting(bool on) {
    turnedThroughCoverage.store(on, std::memory_order_relaxed);
}

uint64_t yv::CairoCanvas::picturesThroughClipCoverage() {
    return throughClipCoverageCount.load(std::memory_order_relaxed);
}

void yv::CairoCanvas::setPaintsPicturesThroughClipCoverageForTesting(bool on) {
    throughClipCoverage.store(on, std::memory_order_relaxed);
}

void yv::CairoCanvas::setTracksInk(bool on) {
    if (impl_->tracksInk == on) return;
    impl_->tracksInk = on;
    impl_->inkStarts.clear();
    impl_->ink = on ? std::make_unique<yv::InkCanvas>(deviceTransform(), yv::PixelBox::unlimited(), false) : nullptr;
}

void yv::CairoCanvas::beginInk() {
    if (impl_->ink) impl_->inkStarts.push_back(impl_->ink->marks().size());
}

CGRect yv::CairoCanvas::endInk() {
    if (!impl_->ink || impl_->inkStarts.empty()) return CGRectNull;
    const size_t from = impl_->inkStarts.back();
    impl_->inkStarts.pop_back();
    const auto& marks = impl_->ink->marks();
    yv::PixelBox all;
    for (size_t i = from; i < marks.size(); ++i) all.unite(marks[i].box);
    return all.empty() ? CGRectNull : all.rect();
}

void yv::CairoCanvas::noteInk(const CGRect& devicePixels) {
    if (impl_->ink) impl_->ink->markDevicePixels(yv::PixelBox::of(devicePixels));
}

CGAffineTransform yv::CairoCanvas::deviceTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_->cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

CGRect yv::CairoCanvas::deviceClipBounds() const {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool yv::CairoCanvas::clipsWholePixels() const { return clipIsWholePixels(impl_->cr); }

void yv::CairoCanvas::beginOpacity(double alpha) {
    const double a = isFinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
    impl_->opacities.push_back(a);
    impl_->opacity *= a;
}

void yv::CairoCanvas::endOpacity() {
    if (impl_->opacities.empty()) return;
    impl_->opacities.pop_back();
    impl_->opacity = 1;
    for (double a : impl_->opacities) impl_->opacity *= a;
}

void yv::CairoCanvas::save() {
    if (impl_->ink) impl_->ink->save();
    cairo_save(impl_->cr);
    impl_->stack.push_back('s');
}

void yv::CairoCanvas::restore() {
    if (impl_->ink) impl_->ink->restore();
    if (impl_->stack.empty() || impl_->stack.back() != 's') return;
    cairo_restore(impl_->cr);
    impl_->stack.pop_back();
    if (impl_->hiddenFrom > static_cast<int>(impl_->stack.size())) impl_->hiddenFrom = -1;
}

void yv::CairoCanvas::translate(double dx, double dy) {
    if (impl_->ink) impl_->ink->translate(dx, dy);
    if (!isFinite(dx) || !isFinite(dy)) return;
    cairo_translate(impl_->cr, dx, dy);
}

void yv::CairoCanvas::concat(const CGAffineTransform& t) {
    if (impl_->ink) impl_->ink->concat(t);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    double det = t.a * t.d - t.b * t.c;
    bool usable = isFinite(t.a) && isFinite(t.b) && isFinite(t.c) && isFinite(t.d) && isFinite(t.tx) &&
                  isFinite(t.ty) && std::fabs(det) > 1e-12;
    if (!usable) {
        // A view scaled to nothing shows nothing until the state is restored.
        if (impl_->hiddenFrom < 0) impl_->hiddenFrom = static_cast<int>(impl_->stack.size());
        return;
    }
    cairo_transform(impl_->cr, &m);
}

void yv::CairoCanvas::clipToRect(const CGRect& r, double cornerRadius) {
    if (!isFiniteRect(r)) return;
    cairo_new_path(impl_->cr);
    roundedRectPath(impl_->cr, r, isFinite(cornerRadius) ? cornerRadius : 0);
    cairo_clip(impl_->cr);
}

void yv::CairoCanvas::beginGroup() {
    if (impl_->ink) impl_->ink->beginGroup();
    if (impl_->pushOwnGroup()) {
        impl_->stack.push_back('o');
        return;
    }
    cairo_push_group(impl_->cr);
    impl_->stack.push_back('g');
}

void yv::CairoCanvas::beginGroupWithin(const CGRect& devicePixels) {
    if (!isFiniteRect(devicePixels)) {
        beginGroup();
        return;
    }
    beginBoxedGroup(devicePixels, nullptr);
}

void yv::CairoCanvas::beginBoxedGroup(const CGRect& devicePixels, const std::vector<CGRect>* drawn) {
    if (impl_->ink) impl_->ink->beginGroupWithin(devicePixels);
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    CGRect s = CGRectStandardize(devicePixels);
    const double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, std::max(0.0, std::ceil(s.origin.x + s.size.width) - x0),
                    std::max(0.0, std::ceil(s.origin.y + s.size.height) - y0));
    cairo_restore(cr);
    cairo_clip(cr);
    // The group's pixels are the clip's: only the box.
    if (impl_->pushOwnGroup(drawn)) {
        impl_->stack.push_back('O');
        return;
    }
    cairo_push_group(cr);
    impl_->stack.push_back('G');
}

void yv::CairoCanvas::beginGroupWithinDrawn(const CGRect& devicePixels, const std::vector<CGRect>& drawn) {
    if (!isFiniteRect(devicePixels)) {
        beginGroup();
        return;
    }
    beginBoxedGroup(devicePixels, &drawn);
}

// Ends the group on top of the stack ('g', 'o', or 'G' and 'O' whose clip is dropped too),
// returning what it drew; null when no group is open. An own group's pixels stay until
// finishPoppedGroup, once the pattern has been used and destroyed.
cairo_pattern_t* yv::CairoCanvas::Impl::popGroup() {
    if (stack.empty()) return nullptr;
    const char kind = stack.back();
    cairo_pattern_t* content = nullptr;
    if (kind == 'g' || kind == 'G')
        content = cairo_pop_group(cr);
    else if (kind == 'o' || kind == 'O')
        content = popOwnGroup();
    else
        return nullptr;
    if (kind == 'G' || kind == 'O') cairo_restore(cr);
    stack.pop_back();
    poppedOwn = kind == 'o' || kind == 'O';
    return content;
}

void yv::CairoCanvas::Impl::finishPoppedGroup(cairo_pattern_t* content) {
    cairo_pattern_destroy(content);
    if (std::exchange(poppedOwn, false)) endOwnGroup();
}

void yv::CairoCanvas::endGroup(double alpha) {
    if (impl_->ink) impl_->ink->endGroup(alpha);
    cairo_pattern_t* content = impl_->popGroup();
    if (!content) return;
    if (impl_->hiddenFrom > static_cast<int>(impl_->stack.size())) impl_->hiddenFrom = -1;
    if (impl_->drawing() && isFinite(alpha)) {
        // Where it did not draw it is transparent, and would change nothing.
        const auto* drawn = impl_->poppedDrawn();
        if (drawn) {
            cairo_save(impl_->cr);
            clipToBoxes(impl_->cr, *drawn, 0, 0);
        }
        const double a = std::clamp(alpha, 0.0, 1.0) * impl_->opacity;
        if (!paintGroupInBands(impl_->cr, content, a)) {
            cairo_set_source(impl_->cr, content);
            cairo_paint_with_alpha(impl_->cr, a);
        }
        if (drawn) cairo_restore(impl_->cr);
    }
    cairo_set_source_rgb(impl_->cr, 0, 0, 0);
    impl_->finishPoppedGroup(content);
}

void yv::CairoCanvas::endGroupWithShadow(const UIColor& c, CGSize offset, double radius) {
    if (impl_->ink) impl_->ink->endGroupWithShadow(c, offset, radius);
    cairo_pattern_t* content = impl_->popGroup();
    if (!content) return;
    if (impl_->hiddenFrom > static_cast<int>(impl_->stack.size())) impl_->hiddenFrom = -1;
    if (impl_->drawing()) {
        UIColor shadow = c;
        shadow.alpha *= impl_->opacity;
        cairo_t* cr = impl_->cr;
        // Where the group did not draw it is transparent, and neither it nor its shadow changes a
        // pixel there: an unblurred shadow moved by whole pixels is painted where the group drew,
        // moved; any other reads every pixel of the group, which is cleared for it first.
        const auto* drawn = impl_->poppedDrawn();
        double ox = offset.width, oy = offset.height;
        cairo_user_to_device_distance(cr, &ox, &oy);
        const bool wholeMove = isFinite(ox) && isFinite(oy) && std::fabs(ox - std::round(ox)) < 1e-9 &&
                               std::fabs(oy - std::round(oy)) < 1e-9 && std::fabs(ox) < 1e6 && std::fabs(oy) < 1e6;
        if (drawn && !(wholeMove && !groupShadowBlurs(cr, radius))) {
            impl_->clearAroundPoppedDrawn();
            drawn = nullptr;
        }
        if (drawn) {
            cairo_save(cr);
            clipToBoxes(cr, *drawn, static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)));
        }
        paintGroupShadow(cr, content, shadow, offset, radius);
        if (drawn) {
            cairo_restore(cr);
            cairo_save(cr);
            clipToBoxes(cr, *drawn, 0, 0);
        }
        if (!paintGroupInBands(cr, content, impl_->opacity)) {
            cairo_set_source(cr, content);
            cairo_paint_with_alpha(cr, impl_->opacity);
        }
        if (drawn) cairo_restore(cr);
    }
    cairo_set_source_rgb(impl_->cr, 0, 0, 0);
    impl_->finishPoppedGroup(content);
}

namespace {
// A rounded rectangle's fill: a large one (a screen's or a list's background) in bands.
void fillShape(cairo_t* cr, const CGRect& r, const UIColor& c, double cornerRadius, double opacity) {
    const double radius = isFinite(cornerRadius) ? cornerRadius : 0;
    double x0 = r.origin.x, y0 = r.origin.y, x1 = r.origin.x + r.size.width, y1 = r.origin.y + r.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const auto setUp = [&](cairo_t* band) {
        roundedRectPath(band, r, radius);
        setColor(band, c, opacity);
    };
    if (yv::CanvasBands::fill(cr, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), setUp))
        return;
    cairo_new_path(cr);
    roundedRectPath(cr, r, radius);
    setColor(cr, c, opacity);
    cairo_fill(cr);
}
}  // namespace

void yv::CairoCanvas::fillRect(const CGRect& r, const UIColor& c, double cornerRadius) {
    static const std::vector<CGRect> nothingLater;
    fillRectBeneath(r, c, cornerRadius, nothingLater);
}

namespace {
std::atomic<uint64_t> leftOutPixels{0};
}

uint64_t yv::CairoCanvas::pixelsLeftOutForTesting() { return leftOutPixels.load(std::memory_order_relaxed); }

// The pixels left out lie under opaque paint to come, so a fill over the whole frame still stands
// for the frame's clearing. Each part left is filled under a clip of its whole pixels: the shape's
// edges get there the coverage they get filled at once.
void yv::CairoCanvas::fillRectBeneath(const CGRect& r, const UIColor& c, double cornerRadius,
                                      const std::vector<CGRect>& paintedLater) {
    if (impl_->ink) impl_->ink->fillRect(r, c, cornerRadius);
    if (impl_->hiddenFrom >= 0 || !isFiniteRect(r)) return;
    if (impl_->clearPending && !(cornerRadius > 0) && c.alpha >= 1 && impl_->coversFrame(r))
        impl_->clearPending = false;
    if (!impl_->drawing()) return;
    cairo_t* cr = impl_->cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (paintedLater.empty() || m.xy != 0 || m.yx != 0) {
        fillShape(cr, r, c, cornerRadius, impl_->opacity);
        return;
    }
    const PixelBox whole = PixelBox::around(r, deviceTransform()).roundedOut();
    // (Kept from fill to fill, as the canvas's own lists: a warm frame allocates nothing here.)
    std::vector<PixelBox>& parts = impl_->fillParts;
    std::vector<PixelBox>& left = impl_->fillPartsLeft;
    parts.assign(1, whole);
    for (const CGRect& later : paintedLater) {
        const PixelBox cut = PixelBox::of(later);
        left.clear();
        for (const PixelBox& part : parts) {
            if (!part.intersects(cut)) {
                left.push_back(part);
                continue;
            }
            // What of `part` lies outside `cut`: above, below, then beside it.
            const PixelBox in = part.intersection(cut);
            const PixelBox pieces[] = {{part.x0, part.y0, part.x1, in.y0},
                                       {part.x0, in.y1, part.x1, part.y1},
                                       {part.x0, in.y0, in.x0, in.y1},
                                       {in.x1, in.y0, part.x1, in.y1}};
            for (const PixelBox& piece : pieces)
                if (!piece.empty()) left.push_back(piece);
        }
        parts.swap(left);
    }
    if (parts.size() == 1 && parts[0].x0 == whole.x0 && parts[0].y0 == whole.y0 && parts[0].x1 == whole.x1 &&
        parts[0].y1 == whole.y1) {
        fillShape(cr, r, c, cornerRadius, impl_->opacity);
        return;
    }
    double kept = 0;
    for (const PixelBox& part : parts) kept += (part.x1 - part.x0) * (part.y1 - part.y0);
    leftOutPixels.fetch_add(static_cast<uint64_t>((whole.x1 - whole.x0) * (whole.y1 - whole.y0) - kept),
                            std::memory_order_relaxed);
    for (const PixelBox& part : parts) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0);
        cairo_clip(cr);
        cairo_set_matrix(cr, &m);
        fillShape(cr, r, c, cornerRadius, impl_->opacity);
        cairo_restore(cr);
    }
}

void yv::CairoCanvas::strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius) {
    if (impl_->ink) impl_->ink->strokeRect(r, c, lineWidth, cornerRadius);
    if (!impl_->drawing() || !isFiniteRect(r) || !(lineWidth > 0) || !isFinite(lineWidth)) return;
    cairo_new_path(impl_->cr);
    roundedRectPath(impl_->cr, r, isFinite(cornerRadius) ? cornerRadius : 0);
    setColor(impl_->cr, c, impl_->opacity);
    cairo_set_line_width(impl_->cr, lineWidth);
    cairo_stroke(impl_->cr);
}

void yv::CairoCanvas::fillEllipse(const CGRect& r, const UIColor& c) {
    if (impl_->ink) impl_->ink->fillEllipse(r, c);
    if (!impl_->drawing() || !isFiniteRect(r) || r.size.width == 0 || r.size.height == 0) return;
    cairo_t* cr = impl_->cr;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    cairo_scale(cr, std::fabs(r.size.width) / 2, std::fabs(r.size.height) / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, c, impl_->opacity);
    cairo_fill(cr);
}

void yv::CairoCanvas::drawLine(CGPoint from, CGPoint to, const UIColor& c, double lineWidth) {
    if (impl_->ink) impl_->ink->drawLine(from, to, c, lineWidth);
    if (!impl_->drawing() || !(lineWidth > 0) || !isFinite(lineWidth) || !isFinite(from.x) || !isFinite(from.y) ||
        !isFinite(to.x) || !isFinite(to.y))
        return;
    cairo_new_path(impl_->cr);
    cairo_move_to(impl_->cr, from.x, from.y);
    cairo_line_to(impl_->cr, to.x, to.y);
    setColor(impl_->cr, c, impl_->opacity);
    cairo_set_line_width(impl_->cr, lineWidth);
    cairo_stroke(impl_->cr);
}

namespace {
// A closed path through the points; false (and no path) for fewer than three finite points.
bool polygonPath(cairo_t* cr, const std::vector<CGPoint>& points) {
    cairo_new_path(cr);
    if (points.size() < 3) return false;
    for (const CGPoint& p : points)
        if (!isFinite(p.x) || !isFinite(p.y)) return false;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    return true;
}
}  // namespace

void yv::CairoCanvas::fillPolygon(const std::vector<CGPoint>& points, const UIColor& c) {
    if (impl_->ink) impl_->ink->fillPolygon(points, c);
    if (!impl_->drawing() || !polygonPath(impl_->cr, points)) return;
    setColor(impl_->cr, c, impl_->opacity);
    cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(impl_->cr);
}

void yv::CairoCanvas::strokePolygon(const std::vector<CGPoint>& points, const UIColor& c, double lineWidth) {
    if (impl_->ink) impl_->ink->strokePolygon(points, c, lineWidth);
    if (!impl_->drawing() || !(lineWidth > 0) || !isFinite(lineWidth) || !polygonPath(impl_->cr, points)) return;
    setColor(impl_->cr, c, impl_->opacity);
    cairo_set_line_width(impl_->cr, lineWidth);
    cairo_stroke(impl_->cr);
}

void yv::CairoCanvas::clipToPolygon(const std::vector<CGPoint>& points) {
    if (!polygonPath(impl_->cr, points)) {
        // No polygon: an empty clip, so nothing drawn under it shows.
        cairo_new_path(impl_->cr);
        cairo_rectangle(impl_->cr, 0, 0, 0, 0);
    }
    cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(impl_->cr);
}

void yv::CairoCanvas::setEnlargedPictureObserver(std::function<void(const EnlargedPicture&)> observer) {
    CanvasPictures::setEnlargedPictureObserver(std::move(observer));
}

uint64_t yv::CairoCanvas::picturesPrepared() { return CanvasPictures::prepared(); }

void yv::CairoCanvas::setScalesLargePicturesAhead(bool ahead) { CanvasPictures::setScalesLargePicturesAhead(ahead); }

void yv::CairoCanvas::preparePicture(const UIImage& image, const CGRect& dest, const CGAffineTransform& m) {
    CanvasPictures::prepare(image, dest, m);
}

void yv::CairoCanvas::drawImage(const UIImage& image, const CGRect& destIn, double alpha) {
    drawImageInto(image, destIn, alpha, nullptr);
}

void yv::CairoCanvas::drawImages(const std::vector<PlacedPicture>& pictures) {
    PatchBatch batch;
    for (const auto& picture : pictures) {
        if (!picture.image) continue;
        save();
        concat(picture.transform);
        drawImageInto(*picture.image, picture.dest, picture.alpha, &batch);
        restore();
    }
    batch.paint(impl_->cr);
}

uint64_t yv::CairoCanvas::turnedPicturesSharedOut() { return turnedSharedCount.load(std::memory_order_relaxed); }

void yv::CairoCanvas::drawImageInto(const UIImage& image, const CGRect& destIn, double alpha, PatchBatch* batch) {
    if (impl_->ink) impl_->ink->drawImage(image, destIn, alpha);
    // An opaque picture over every pixel (the launch picture) leaves a whole frame's clearing out,
    // as an opaque fill does (a drawing's renderings paint the shapes its own pixels show).
    if (impl_->clearPending && impl_->hiddenFrom < 0 && isFiniteRect(destIn) && alpha >= 1 && !image.isResizable() &&
        impl_->coversFrame(destIn) && image.isOpaque())
        impl_->clearPending = false;
    if (!impl_->drawing() || !isFiniteRect(destIn) || !isFinite(alpha) || alpha <= 0) return;
    CGRect dest = destIn;
    if (dest.size.width < 0) dest.origin.x += dest.size.width, dest.size.width = -dest.size.width;
    if (dest.size.height < 0) dest.origin.y += dest.size.height, dest.size.height = -dest.size.height;
    if (dest.size.width <= 0 || dest.size.height <= 0) return;
    alpha = std::min(alpha, 1.0) * impl_->opacity;
    cairo_t* cr = impl_->cr;
    const bool windowsFrame = impl_->inFrame && CanvasPictures::scalesLargePicturesAhead();
    CanvasPictures::show(image, dest, deviceTransform(), impl_->scale, impl_->enlargingAllowed == 0,
                         impl_->inFrame ? &impl_->scaledInFrame : nullptr, [&](const CanvasPictures::Patch& p) {
                             const cairo_filter_t filter =
                                 impl_->sampledLinearly > 0 && p.filter == CanvasPictures::Filter::Good
                                     ? CAIRO_FILTER_BILINEAR
                                     : cairoFilter(p.filter);
                             if (batch)
                                 batch->add(cr, p.surface, p.width, p.height, p.dest, p.tile, p.pixelsPerPoint, alpha,
                                            filter, p.opaque, windowsFrame);
                             else
                                 paintPatch(cr, p.surface, p.width, p.height, p.dest, p.tile, p.pixelsPerPoint, alpha,
                                            filter, p.opaque, windowsFrame);
                         });
}

void yv::Canvas::drawImages(const std::vector<PlacedPicture>& pictures) {
    for (const auto& picture : pictures) {
        if (!picture.image) continue;
        save();
        concat(picture.transform);
        drawImage(*picture.image, picture.dest, picture.alpha);
        restore();
    }
}

void yv::CairoCanvas::beginEnlargingAllowed() { ++impl_->enlargingAllowed; }

void yv::CairoCanvas::beginSampledLinearly() { ++impl_->sampledLinearly; }

void yv::CairoCanvas::endSampledLinearly() {
    if (impl_->sampledLinearly > 0) --impl_->sampledLinearly;
}

void yv::CairoCanvas::endEnlargingAllowed() {
    if (impl_->enlargingAllowed > 0) --impl_->enlargingAllowed;
}

void yv::CairoCanvas::drawText(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) {
    if (impl_->ink) impl_->ink->drawText(text, r, style);
    if (!impl_->drawing() || !isFiniteRect(r)) return;
    if (impl_->opacity >= 1) {
        yv::TextDrawing::draw(impl_->cr, text, r, style);
        return;
    }
    drawTextAtOpacity(text, r, style, nullptr);
}

void yv::CairoCanvas::drawLaidText(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style,
                                   const yv::LaidText& laid) {
    if (impl_->ink) impl_->ink->drawLaidText(text, r, style, laid);
    if (!impl_->drawing() || !isFiniteRect(r)) return;
    if (impl_->opacity >= 1) {
        yv::TextDrawing::draw(impl_->cr, laid, r, style);
        return;
    }
    drawTextAtOpacity(text, r, style, &laid);
}

void yv::CairoCanvas::drawTextAtOpacity(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style,
                                        const yv::LaidText* laid) {
    // The text's colours are part of its layout: under an opacity scope it goes through a
    // group the size of its glyphs.
    CGRect ink = laid ? yv::TextDrawing::inkBounds(*laid, r, style) : yv::TextDrawing::inkBounds(text, r, style);
    if (CGRectIsNull(ink) || impl_->opacity <= 0) return;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, ink.origin.x - 2, ink.origin.y - 2, ink.size.width + 4, ink.size.height + 4);
    cairo_clip(cr);
    cairo_push_group(cr);
    if (laid)
        yv::TextDrawing::draw(cr, *laid, r, style);
    else
        yv::TextDrawing::draw(cr, text, r, style);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, impl_->opacity);
    cairo_restore(cr);
}

void yv::CairoCanvas::drawShadow(const CGRect& r, const UIColor& c, CGSize offset, double radius, double cornerRadius) {
    if (impl_->ink) impl_->ink->drawShadow(r, c, offset, radius, cornerRadius);
    if (!impl_->drawing() || !isFiniteRect(r) || !isFinite(offset.width) || !isFinite(offset.height) || c.alpha <= 0)
        return;
    radius = isFinite(radius) ? std::max(0.0, radius) : 0;
    CGRect at{{r.origin.x + offset.width, r.origin.y + offset.height}, r.size};
    if (radius <= 0) {
        fillRect(at, c, cornerRadius);
        return;
    }
    UIColor tinted = c;
    tinted.alpha *= impl_->opacity;
    const double s = impl_->scale;
    const double pad = std::ceil(radius * 1.5);
    CGRect box = CGRect{{at.origin.x - pad, at.origin.y - pad},
                        {std::fabs(at.size.width) + 2 * pad, std::fabs(at.size.height) + 2 * pad}};
    int w = static_cast<int>(std::ceil(box.size.width * s)), h = static_cast<int>(std::ceil(box.size.height * s));
    if (w <= 0 || h <= 0 || double(w) * h > 64e6) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* mcr = cairo_create(mask);
    cairo_scale(mcr, s, s);
    roundedRectPath(mcr, CGRect{{pad, pad}, {std::fabs(at.size.width), std::fabs(at.size.height)}},
                    isFinite(cornerRadius) ? cornerRadius : 0);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    cairo_fill(mcr);
    cairo_destroy(mcr);
    // The layer's shadow radius is about two deviations of the blur.
    blurA8(mask, radius / 2 * s);
    cairo_surface_set_device_scale(mask, s, s);
    setColor(impl_->cr, tinted);
    cairo_mask_surface(impl_->cr, mask, std::min(at.origin.x, at.origin.x + at.size.width) - pad,
                       std::min(at.origin.y, at.origin.y + at.size.height) - pad);
    cairo_surface_destroy(mask);
}

bool yv::CairoCanvas::writePNG(const std::string& path) const {
    // Straight from the surface: the same bytes as snapshot()->pngData() without the two copies
    // of the frame those make (a screen picture at twice the size is 3 MB).
    if (impl_->width <= 0 || impl_->height <= 0) return false;
    impl_->clearNow();
    cairo_surface_flush(impl_->surface);
    std::vector<uint8_t> bytes;
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(impl_->surface, append, &bytes) != CAIRO_STATUS_SUCCESS) return false;
    return !bytes.empty() && writeFile(path, bytes);
}

std::shared_ptr<UIImage> yv::CairoCanvas::snapshot() const {
    if (impl_->width <= 0 || impl_->height <= 0) return nullptr;
    impl_->clearNow();
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    int stride = cairo_image_surface_get_stride(impl_->surface);
    std::vector<uint32_t> px(static_cast<size_t>(impl_->width) * impl_->height);
    for (int y = 0; y < impl_->height; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * impl_->width], data + static_cast<size_t>(y) * stride,
                    impl_->width * 4u);
    return UIImage::imageWithPixels(impl_->width, impl_->height, std::move(px), impl_->scale);
}

int yv::CairoCanvas::pixelWidth() const { return impl_->width; }
int yv::CairoCanvas::pixelStride() const { return cairo_image_surface_get_stride(impl_->surface); }
double yv::CairoCanvas::scale() const { return impl_->scale; }
int yv::CairoCanvas::pixelHeight() const { return impl_->height; }

void yv::CairoCanvas::endFrame() {
    impl_->clearNow();
    impl_->inFrame = false;
}

const uint32_t* yv::CairoCanvas::pixelData() const {
    impl_->clearNow();
    cairo_surface_flush(impl_->surface);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(impl_->surface));
}
