#include "platform/graphics/PatchPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/foundation/FunctionRef.h"
#include "platform/graphics/CanvasBands.h"

namespace {
using yv::PatchPainter::CoverageBox;
using yv::PatchPainter::Patch;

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

// Where a picture over `dest` (user space), turned or skewed by the context's matrix, is painted
// through its coverage; nothing where it is not (upright, another operator, a clip that is not
// whole pixels or that cuts the box, a box too large): Cairo's clip paints it then.
std::optional<CoverageBox> turnedCoverageBox(cairo_t* cr, const CGRect& dest) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if ((m.xy == 0 && m.yx == 0) || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return std::nullopt;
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
    const bool placed = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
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
bool paintThroughMask(cairo_t* cr, cairo_pattern_t* pat, const CGRect& dest, double alpha, const CoverageBox& box) {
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
    return true;
}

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

// The matrix placing a patch's pixels (srcW × srcH, scale `pixelsPerPoint` where tiled) over `dest`
// in user space: its pattern's.
cairo_matrix_t placing(int srcW, int srcH, const CGRect& dest, bool tile, double pixelsPerPoint) {
    cairo_matrix_t m;
    if (tile)
        cairo_matrix_init_scale(&m, pixelsPerPoint, pixelsPerPoint);
    else
        cairo_matrix_init_scale(&m, srcW / dest.size.width, srcH / dest.size.height);
    cairo_matrix_translate(&m, -dest.origin.x, -dest.origin.y);
    return m;
}

// The pattern painting `src` (pixels, scale `pixelsPerPoint`) over dest, stretched or tiled, in the
// context's user space: the filter is `filter`, but the bilinear one where Cairo's good filter is it
// (the same pixels, a fifth less work). `scaled`: whether the pixels are scaled as they are painted.
cairo_pattern_t* patchPattern(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest, bool tile,
                              double pixelsPerPoint, cairo_filter_t& filter, bool* scaled) {
    const cairo_matrix_t m = placing(srcW, srcH, dest, tile, pixelsPerPoint);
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

// Where a patch painted as a copy (paintsAsCopy) at a whole multiple of its pixels lies in device
// pixels, and that multiple, when its rows can be repeated straight into the target's pixels
// (copyRepeated): upright and not mirrored, both it and the target 32-bit images.
struct Repeat {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0, k = 0;
};
std::optional<Repeat> repeatOf(cairo_t* cr, const Patch& p) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return std::nullopt;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(p.surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(p.surface) != CAIRO_FORMAT_ARGB32 ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    const CGRect& dest = p.dest;
    double x0 = dest.origin.x, y0 = dest.origin.y, x1 = dest.origin.x + dest.size.width,
           y1 = dest.origin.y + dest.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // Device pixels (paintsAsCopy found them whole).
    const Repeat r{std::lround(x0), std::lround(y0), std::lround(x1), std::lround(y1),
                   (std::lround(x1) - std::lround(x0)) / p.width};
    if (r.k < 2 || r.x1 - r.x0 != r.k * p.width || r.y1 - r.y0 != r.k * p.height) return std::nullopt;
    return r;
}

// Writes a picture (srcW × srcH pixels) shown over `dest` at a whole multiple of its pixels, each
// repeated as the nearest filter repeats it there, straight into the target's pixels within the
// clip, for a patch painted as a copy (paintsAsCopy). Pixman's nearest filter steps through the
// source in fixed point, a pixel at a time: some 11 instructions a pixel, 31 million for a full
// screen's picture at zoom 2 drawn from half its pixels while its rendering is made. Here each
// row is made once and copied. Where repeatOf finds it applies.
void copyRepeated(cairo_t* cr, const Patch& p) {
    const auto repeat = repeatOf(cr, p);
    cairo_rectangle_list_t* clip = repeat ? yv::CanvasBands::clipRectangles(cr) : nullptr;
    if (!clip) return;
    cairo_surface_t* src = p.surface;
    cairo_surface_t* target = cairo_get_group_target(cr);
    const int srcW = p.width;
    const long dx0 = repeat->x0, dy0 = repeat->y0, dx1 = repeat->x1, dy1 = repeat->y1, k = repeat->k;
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
    if (yv::CanvasBands::worthSharing(p.bands, pixels))
        yv::CanvasBands::forRows(first, last, copyRows);
    else if (last > first)
        copyRows(first, last);
    cairo_rectangle_list_destroy(clip);
    cairo_surface_mark_dirty(target);
}

// Paints a popped group's pattern at `alpha` in bands (CanvasBands) where it can: its surface is
// placed by its device offset and its matrix is the context's, so it lies one to one on the
// device's pixels. False where it does not apply: the caller paints it.
bool groupInBands(cairo_t* cr, cairo_pattern_t* content, double alpha, const yv::CanvasBands::Sharing& bands) {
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
    return extend == CAIRO_EXTEND_NONE && yv::CanvasBands::paint(cr, bands, alpha, -dx, -dy, w - dx, h - dy, setUp);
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
// pictures landing one to one are painted so, but in a window's frames (choose). Only for
// OVER at full alpha, upright, and a small box (an avatar's): the two groups are made and cleared
// whole, which for a large picture with rounded corners (a card's photo, 5 million instructions a
// frame on the robot's home) costs more than Cairo's runs, long ones there. Nothing elsewhere.
constexpr double kMostClipCoveragePixels = 1 << 15;

// The box of whole device pixels a patch over `dest` at `alpha` is painted in through the clip's
// coverage, when it is.
std::optional<std::array<double, 4>> clipCoverageBox(cairo_t* cr, const CGRect& dest, double alpha) {
    // (Not in a group, where the coverage came out one off in a channel at a few pixels: the
    // frame's own pixels, placed at no offset, only.)
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(cairo_get_group_target(cr), &ox, &oy);
    if (cairo_get_group_target(cr) != cairo_get_target(cr) || ox != 0 || oy != 0) return std::nullopt;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // (Turned ones first: the clip is listed last.)
    if (m.xy != 0 || m.yx != 0 || alpha < 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || clipIsWholePixels(cr))
        return std::nullopt;
    // The device box both the clip and the destination lie in, rounded out to whole pixels.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    double dx0 = dest.origin.x, dy0 = dest.origin.y, dx1 = dest.origin.x + dest.size.width,
           dy1 = dest.origin.y + dest.size.height;
    const double x0 = std::max(std::min(cx0, cx1), std::min(dx0, dx1)),
                 y0 = std::max(std::min(cy0, cy1), std::min(dy0, dy1)),
                 x1 = std::min(std::max(cx0, cx1), std::max(dx0, dx1)),
                 y1 = std::min(std::max(cy0, cy1), std::max(dy0, dy1));
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    double bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
    cairo_user_to_device(cr, &bx0, &by0);
    cairo_user_to_device(cr, &bx1, &by1);
    const double left = std::floor(std::min(bx0, bx1)), top = std::floor(std::min(by0, by1)),
                 right = std::ceil(std::max(bx0, bx1)), bottom = std::ceil(std::max(by0, by1));
    if ((right - left) * (bottom - top) > kMostClipCoveragePixels) return std::nullopt;
    return std::array<double, 4>{left, top, right, bottom};
}

// Paints through the clip's coverage in `box` (clipCoverageBox's): `paint` paints the patch into
// a group of the box.
void paintThroughClipCoverage(cairo_t* cr, const double box[4], yv::FunctionRef<void()> paint) {
    const double left = box[0], top = box[1], right = box[2], bottom = box[3];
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
}

// How the pixels themselves are placed, within whatever a path does around them.
enum class Way { OneToOne, InBands, ThroughCoverage, Clipped };

Way wayOf(yv::PatchPath path) {
    using yv::PatchPath;
    switch (path) {
        case PatchPath::OneToOne:
        case PatchPath::CopyOneToOne:
        case PatchPath::ClipCoverageOneToOne:
            return Way::OneToOne;
        case PatchPath::InBands:
        case PatchPath::CopyInBands:
        case PatchPath::ClipCoverageInBands:
            return Way::InBands;
        case PatchPath::ThroughCoverage:
            return Way::ThroughCoverage;
        default:
            return Way::Clipped;
    }
}

// The pattern under a clip of its destination, painted at once.
void paintClipped(cairo_t* cr, cairo_pattern_t* pat, const CGRect& dest, double alpha) {
    cairo_save(cr);
    cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
    cairo_clip(cr);
    cairo_set_source(cr, pat);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Paints the patch's pixels by `way` with the context's operator and clip.
void paintByWay(cairo_t* cr, const Patch& p, Way way, const yv::PatchPainter::Place& place) {
    cairo_surface_t* src = p.surface;
    const CGRect& dest = p.dest;
    if (way == Way::OneToOne) {
        // The picture's own extent is the destination, so neither the clip nor the padded edge
        // changes a pixel, and without them Cairo copies the pixels straight (a fifth of the work
        // of the clipped, padded paint).
        const double sx = place.oneToOneAt.x, sy = place.oneToOneAt.y;
        const auto setUp = [&](cairo_t* c) {
            cairo_identity_matrix(c);
            cairo_surface_t* own = sameSource(src);
            cairo_set_source_surface(c, own, sx, sy);
            cairo_surface_destroy(own);
        };
        if (sharable(src) && yv::CanvasBands::paint(cr, p.bands, p.alpha, sx, sy, sx + p.width, sy + p.height, setUp))
            return;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, src, sx, sy);
        cairo_paint_with_alpha(cr, p.alpha);
        cairo_restore(cr);
        return;
    }
    cairo_filter_t filter = p.filter;
    bool scaled = false;
    cairo_pattern_t* pat = patchPattern(cr, src, p.width, p.height, dest, p.tile, p.pixelsPerPoint, filter, &scaled);
    if (way == Way::InBands) {
        cairo_matrix_t m;
        cairo_pattern_get_matrix(pat, &m);
        double x0 = dest.origin.x, y0 = dest.origin.y, x1 = dest.origin.x + dest.size.width,
               y1 = dest.origin.y + dest.size.height;
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        const auto setUp = [&](cairo_t* c) {
            cairo_rectangle(c, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
            cairo_clip(c);
            cairo_surface_t* own = sameSource(src);
            cairo_pattern_t* band = cairo_pattern_create_for_surface(own);
            cairo_surface_destroy(own);
            cairo_pattern_set_extend(band, p.tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_matrix(band, &m);
            cairo_pattern_set_filter(band, filter);
            cairo_set_source(c, band);
            cairo_pattern_destroy(band);
        };
        // (Upright only: the box's corners are its extremes then.) Too small to share: at once.
        if (!yv::CanvasBands::paint(cr, p.bands, p.alpha, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                    std::max(y0, y1), setUp, scaled ? 4 : 1))
            paintClipped(cr, pat, dest, p.alpha);
    } else if (way == Way::ThroughCoverage) {
        // (No mask made: as Cairo paints it.)
        if (!place.coverage || !paintThroughMask(cr, pat, dest, p.alpha, *place.coverage))
            paintClipped(cr, pat, dest, p.alpha);
    } else {
        paintClipped(cr, pat, dest, p.alpha);
    }
    cairo_pattern_destroy(pat);
}
}  // namespace

const char* yv::nameOf(PatchPath path) {
    static constexpr const char* kNames[] = {"Nothing",
                                             "RowsRepeated",
                                             "OneToOne",
                                             "InBands",
                                             "ThroughCoverage",
                                             "Clipped",
                                             "CopyOneToOne",
                                             "CopyInBands",
                                             "CopyClipped",
                                             "ClipCoverageOneToOne",
                                             "ClipCoverageInBands",
                                             "ClipCoverageClipped"};
    static_assert(std::size(kNames) == kPatchPaths);
    const auto i = static_cast<size_t>(path);
    return i < kPatchPaths ? kNames[i] : "?";
}

// The one place that decides. In this order: nothing to paint; a copy (SOURCE for OVER) where
// an opaque patch replaces the pixels under it, its rows repeated straight where it is a whole
// multiple of its pixels with the nearest filter; through the clip's coverage under a clip that is
// not whole pixels (one to one, or any in a window's frame); then how the pixels are placed: one
// to one, in bands (exact, or nearly in a window's frame), through their coverage (turned, over a
// clip of whole pixels), else Cairo's clip. A copy and the clip's coverage place the pixels under
// the context as it is but for their operator and clip, and neither ever turns them, so the ways
// that follow them are the same questions on the same matrix.
yv::PatchPath yv::PatchPainter::choose(cairo_t* cr, const Patch& p, Place* place) {
    if (p.dest.size.width <= 0 || p.dest.size.height <= 0 || p.width <= 0 || p.height <= 0 || !p.surface)
        return PatchPath::Nothing;
    const bool copy = p.opaque && !p.tile && paintsAsCopy(cr, p.dest, p.alpha);
    if (copy && p.filter == CAIRO_FILTER_NEAREST && repeatOf(cr, p)) return PatchPath::RowsRepeated;
    const auto at = p.tile ? std::nullopt : oneToOneAt(cr, p.width, p.height, p.dest);
    std::optional<std::array<double, 4>> clipBox;
    if (!copy && !p.tile && (p.windowsFrame || at)) clipBox = clipCoverageBox(cr, p.dest, p.alpha);
    Way way = Way::Clipped;
    if (at) {
        way = Way::OneToOne;
        if (place) place->oneToOneAt = *at;
    } else if (const cairo_matrix_t m = placing(p.width, p.height, p.dest, p.tile, p.pixelsPerPoint);
               sharable(p.surface) &&
               (exactInBands(cr, m) || (p.windowsFrame && !p.tile && enlargedNearlyInBands(cr, m, p.filter)))) {
        way = Way::InBands;
    } else if (!copy && !clipBox && !p.tile) {
        if (auto coverage = turnedCoverageBox(cr, p.dest)) {
            way = Way::ThroughCoverage;
            if (place) place->coverage = coverage;
        }
    }
    if (clipBox && place) std::copy(clipBox->begin(), clipBox->end(), place->box);
    static constexpr PatchPath kPaths[][3] = {
        // over, as a copy, through the clip's coverage
        {PatchPath::OneToOne, PatchPath::CopyOneToOne, PatchPath::ClipCoverageOneToOne},
        {PatchPath::InBands, PatchPath::CopyInBands, PatchPath::ClipCoverageInBands},
        {PatchPath::ThroughCoverage, PatchPath::ThroughCoverage, PatchPath::ThroughCoverage},
        {PatchPath::Clipped, PatchPath::CopyClipped, PatchPath::ClipCoverageClipped},
    };
    return kPaths[static_cast<int>(way)][copy ? 1 : clipBox ? 2 : 0];
}

void yv::PatchPainter::paint(cairo_t* cr, const Patch& p, PatchPath path, const Place& place, Counts* counts) {
    if (counts) ++counts->painted[static_cast<size_t>(path)];
    switch (path) {
        case PatchPath::Nothing:
            return;
        case PatchPath::RowsRepeated:
            copyRepeated(cr, p);
            return;
        case PatchPath::CopyOneToOne:
        case PatchPath::CopyInBands:
        case PatchPath::CopyClipped:
            cairo_save(cr);
            cairo_rectangle(cr, p.dest.origin.x, p.dest.origin.y, p.dest.size.width, p.dest.size.height);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            paintByWay(cr, p, wayOf(path), place);
            cairo_restore(cr);
            return;
        case PatchPath::ClipCoverageOneToOne:
        case PatchPath::ClipCoverageInBands:
        case PatchPath::ClipCoverageClipped:
            paintThroughClipCoverage(cr, place.box, [&] { paintByWay(cr, p, wayOf(path), place); });
            return;
        default:
            paintByWay(cr, p, wayOf(path), place);
    }
}

void yv::PatchPainter::paint(cairo_t* cr, const Patch& p, Counts* counts) {
    Place place;
    const PatchPath path = choose(cr, p, &place);
    paint(cr, p, path, place, counts);
}

bool yv::PatchPainter::sharable(cairo_surface_t* surface) { return ::sharable(surface); }

cairo_surface_t* yv::PatchPainter::sameSource(cairo_surface_t* surface) { return ::sameSource(surface); }

void yv::PatchPainter::paintThroughCoverage(cairo_t* cr, const Patch& p, cairo_surface_t* source,
                                            const CoverageBox& box) {
    cairo_filter_t filter = p.filter;
    cairo_pattern_t* pat =
        patchPattern(cr, source, p.width, p.height, p.dest, false, p.pixelsPerPoint, filter, nullptr);
    paintThroughMask(cr, pat, p.dest, p.alpha, box);
    cairo_pattern_destroy(pat);
}

bool yv::PatchPainter::paintGroupInBands(cairo_t* cr, cairo_pattern_t* content, double alpha,
                                         const CanvasBands::Sharing& bands) {
    return groupInBands(cr, content, alpha, bands);
}
