#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"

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

// Paints `src` (pixels, scale `pixelsPerPoint`) into dest, stretched or tiled.
void paintPatch(cairo_t* cr, cairo_surface_t* src, int srcW, int srcH, const CGRect& dest, bool tile,
                double pixelsPerPoint, double alpha, cairo_filter_t filter = CAIRO_FILTER_GOOD) {
    if (dest.size.width <= 0 || dest.size.height <= 0 || srcW <= 0 || srcH <= 0) return;
    if (!tile) {
        // Pixels that land one to one on whole device pixels (a picture prepared at the size it is
        // shown): the picture's own extent is the destination, so neither the clip nor the padded
        // edge changes a pixel, and without them Cairo copies the pixels straight (a fifth of the
        // work of the clipped, padded paint).
        cairo_matrix_t toSource, device;
        cairo_matrix_init_scale(&toSource, srcW / dest.size.width, srcH / dest.size.height);
        cairo_matrix_translate(&toSource, -dest.origin.x, -dest.origin.y);
        cairo_get_matrix(cr, &device);
        if (cairo_matrix_invert(&device) == CAIRO_STATUS_SUCCESS) {
            cairo_matrix_t deviceToSource;
            cairo_matrix_multiply(&deviceToSource, &device, &toSource);
            const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
            if (deviceToSource.xy == 0 && deviceToSource.yx == 0 && std::fabs(deviceToSource.xx - 1) < 1e-12 &&
                std::fabs(deviceToSource.yy - 1) < 1e-12 && whole(deviceToSource.x0) && whole(deviceToSource.y0)) {
                cairo_save(cr);
                cairo_identity_matrix(cr);
                cairo_set_source_surface(cr, src, -std::round(deviceToSource.x0), -std::round(deviceToSource.y0));
                cairo_paint_with_alpha(cr, alpha);
                cairo_restore(cr);
                return;
            }
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(src);
    cairo_matrix_t m;
    if (tile) {
        cairo_matrix_init_scale(&m, pixelsPerPoint, pixelsPerPoint);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    } else {
        cairo_matrix_init_scale(&m, srcW / dest.size.width, srcH / dest.size.height);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    }
    cairo_matrix_translate(&m, -dest.origin.x, -dest.origin.y);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_filter(pat, filter);
    cairo_set_source(cr, pat);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pat);
    cairo_restore(cr);
}

// Three box blurs of the alpha channel approximate a Gaussian of deviation `sigma` pixels.
void blurA8(cairo_surface_t* s, double sigma) {
    if (sigma < 0.5) return;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<unsigned char> tmp(std::max(w, h));
    auto pass = [&](unsigned char* base, int n, int step) {
        int sum = 0, win = 2 * r + 1;
        auto at = [&](int i) { return i < 0 || i >= n ? 0 : base[static_cast<size_t>(i) * step]; };
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < n; ++i) {
            tmp[i] = static_cast<unsigned char>(sum / win);
            sum += at(i + r + 1) - at(i - r);
        }
        for (int i = 0; i < n; ++i) base[static_cast<size_t>(i) * step] = tmp[i];
    };
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < h; ++y) pass(d + static_cast<size_t>(y) * stride, w, 1);
        for (int x = 0; x < w; ++x) pass(d + x, h, stride);
    }
    cairo_surface_mark_dirty(s);
}

// Paints, in the colour c, the blurred alpha of a popped group moved by `offset` (user space).
// The work happens in device pixels: the group surface is already there, and only the box of
// its drawn pixels (plus the blur's reach) is copied, so a small label under a screen-wide clip
// costs a small mask.
void paintGroupShadow(cairo_t* cr, cairo_pattern_t* group, const UIColor& c, CGSize offset, double radius) {
    cairo_surface_t* src = nullptr;
    if (c.alpha <= 0 || !isFinite(offset.width) || !isFinite(offset.height) ||
        cairo_pattern_get_surface(group, &src) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return;
    double rx = isFinite(radius) ? std::max(0.0, radius) : 0, ry = 0;
    cairo_user_to_device_distance(cr, &rx, &ry);
    // The layer's shadow radius is about two deviations of the blur, as in drawShadow.
    const double sigma = std::hypot(rx, ry) / 2;
    if (sigma < 0.5) {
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
    // Open beginEnlargingAllowed scopes.
    int enlargingAllowed = 0;
    std::vector<size_t> inkStarts;

    // Groups of our own ('o', and 'O' cut to a box), drawn through a context of their own on
    // pixels from PixelMemory; `cr` is the innermost one's context while it is open.
    struct OwnGroup {
        cairo_t* parent = nullptr;  // the context drawing goes back to
        cairo_surface_t* surface = nullptr;
        void* pixels = nullptr;
        size_t bytes = 0;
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
    UIColor clearColor;
    void clearNow() const {
        if (!clearPending) return;
        clearPending = false;
        cairo_t* c = cairo_create(surface);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        setColor(c, clearColor);
        cairo_paint(c);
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
    bool pushOwnGroup() {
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
        if (fitting != spares.end()) {
            pixels = fitting->pixels;
            allocated = fitting->bytes;
            spares.erase(fitting);
            std::memset(pixels, 0, bytes);
        } else {
            pixels = yv::PixelMemory::allocate(bytes);
            allocated = bytes;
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
        ownGroups.push_back({cr, group, pixels, allocated});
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

bool yv::CairoCanvas::clipsWholePixels() const {
    // Cairo lists the clip as rectangles only when it is a region of whole pixels.
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* boxes = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    const bool whole = boxes->status == CAIRO_STATUS_SUCCESS;
    cairo_rectangle_list_destroy(boxes);
    return whole;
}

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
    if (impl_->pushOwnGroup()) {
        impl_->stack.push_back('O');
        return;
    }
    cairo_push_group(cr);
    impl_->stack.push_back('G');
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
        cairo_set_source(impl_->cr, content);
        cairo_paint_with_alpha(impl_->cr, std::clamp(alpha, 0.0, 1.0) * impl_->opacity);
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
        paintGroupShadow(impl_->cr, content, shadow, offset, radius);
        cairo_set_source(impl_->cr, content);
        cairo_paint_with_alpha(impl_->cr, impl_->opacity);
    }
    cairo_set_source_rgb(impl_->cr, 0, 0, 0);
    impl_->finishPoppedGroup(content);
}

void yv::CairoCanvas::fillRect(const CGRect& r, const UIColor& c, double cornerRadius) {
    if (impl_->ink) impl_->ink->fillRect(r, c, cornerRadius);
    if (impl_->hiddenFrom >= 0 || !isFiniteRect(r)) return;
    if (impl_->clearPending && !(cornerRadius > 0) && c.alpha >= 1 && impl_->coversFrame(r))
        impl_->clearPending = false;
    if (!impl_->drawing()) return;
    cairo_new_path(impl_->cr);
    roundedRectPath(impl_->cr, r, isFinite(cornerRadius) ? cornerRadius : 0);
    setColor(impl_->cr, c, impl_->opacity);
    cairo_fill(impl_->cr);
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

namespace {
using yv::PictureKey;

yv::PictureCache& pictureCache() { return yv::PictureCache::shared(); }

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
std::atomic<bool> scalesAhead{false};

bool scaledAhead(int W, int H, int w, int h) {
    return scalesAhead.load(std::memory_order_relaxed) && std::max(double(W) * H, double(w) * h) >= kScaledAheadPixels;
}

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

struct EnlargedSightings {
    std::mutex mu;
    std::deque<PictureKey> recent;  // the latest first, kMostSightings at most
};
constexpr size_t kMostSightings = 64;

// Whether `key` was drawn before among the last few enlarged pictures not kept; notes it if not.
bool seenEnlargedBefore(const PictureKey& key) {
    static auto* sightings = new EnlargedSightings();  // lives for the whole process
    std::lock_guard lk(sightings->mu);
    auto& recent = sightings->recent;
    if (auto it = std::find(recent.begin(), recent.end(), key); it != recent.end()) {
        recent.erase(it);
        return true;
    }
    recent.push_front(key);
    if (recent.size() > kMostSightings) recent.pop_back();
    return false;
}

// The picture (W × H pixels, as `shown`) scaled to the w × h device pixels `dest` covers under `m`
// and kept, when it is shown larger than its pixels on whole device pixels, upright and
// unflipped, and seen at that size before; else null (then it is drawn from its own pixels, by
// the nearest pixel when `meanwhile` is set: its copy is being made ahead).
cairo_surface_t* enlargedPixels(const UIImage& image, cairo_surface_t* shown, int W, int H, const CGRect& dest,
                                const cairo_matrix_t& m, int& w, int& h, bool& meanwhile) {
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return nullptr;
    const double x0 = dest.origin.x * m.xx + m.x0, y0 = dest.origin.y * m.yy + m.y0;
    const double dw = dest.size.width * m.xx, dh = dest.size.height * m.yy;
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
    return scaledSurface(key, shown, W, H, w, h);
}

// ---------- pictures drawn larger than their pixels ----------

struct EnlargedPictures {
    std::mutex mu;
    std::shared_ptr<const std::function<void(const yv::CairoCanvas::EnlargedPicture&)>> observer;
};
EnlargedPictures& enlargedPictures() {
    static auto* e = new EnlargedPictures();  // lives for the whole process
    return *e;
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
    std::shared_ptr<const std::function<void(const yv::CairoCanvas::EnlargedPicture&)>> observer;
    {
        auto& e = enlargedPictures();
        std::lock_guard lk(e.mu);
        observer = e.observer;
    }
    if (!observer || !*observer) return;
    if ((!wider || uniformAlong(image, true)) && (!taller || uniformAlong(image, false))) return;
    (*observer)({image.name(), W, H, dw, dh});
}
}  // namespace

void yv::CairoCanvas::setEnlargedPictureObserver(std::function<void(const EnlargedPicture&)> observer) {
    auto& e = enlargedPictures();
    std::lock_guard lk(e.mu);
    e.observer =
        observer ? std::make_shared<const std::function<void(const EnlargedPicture&)>>(std::move(observer)) : nullptr;
}

uint64_t yv::CairoCanvas::picturesPrepared() { return pictureCache().made(); }

void yv::CairoCanvas::setScalesLargePicturesAhead(bool ahead) { scalesAhead.store(ahead, std::memory_order_relaxed); }

void yv::CairoCanvas::preparePicture(const UIImage& image, const CGRect& dest, const CGAffineTransform& m) {
    if (image.isResizable() || !isFiniteRect(dest) || m.b != 0 || m.c != 0) return;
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

namespace {
// Paints a resizable picture's nine parts over dest: the corners keep their size, the edges
// stretch (or tile) along one side and the middle along both; caps that do not fit the
// destination shrink in proportion. `shown` holds the picture's pixels as shown (W × H), at
// `scaleX` × `scaleY` pixels a point; `rendered` is 0 for the picture's own pixels, else the
// size of a drawing rendered at another density (part of the keys its parts are kept under).
void paintNineParts(cairo_t* cr, const UIImage& image, cairo_surface_t* shown, int W, int H, double scaleX,
                    double scaleY, int renderedW, int renderedH, const CGRect& dest, double alpha, bool checkEnlarged) {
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
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool upright = m.xy == 0 && m.yx == 0;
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
            const double dw = std::fabs(d.size.width * m.xx), dh = std::fabs(d.size.height * m.yy);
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
                paintPatch(cr, scaled, w, h, d, false, scaleX, alpha);
                cairo_surface_destroy(scaled);
                continue;
            }
            paintPatch(cr, part, sw, sh, d, tile, scaleX, alpha);
            cairo_surface_destroy(part);
        }
    }
    if (upright && renderedW == 0 && checkEnlarged && (enlargedX || enlargedY)) {
        const double kx = std::fabs(m.xx), ky = std::fabs(m.yy);
        noteIfEnlarged(image, W, H, enlargedX ? W * kx / scaleX : W, enlargedY ? H * ky / scaleY : H);
    }
}

// Draws a picture drawn from a document from a rendering of the pixels it covers at the canvas's
// density (`density` pixels a point; a resizable one at that density, then cut into its parts),
// as DrawingRenderer chooses. A view's transform scales what is drawn, as it scales a picture of
// pixels: an animation that grows a picture asks for no renderings. False when its own pixels
// serve, when it is turned or skewed, or when no rendering is at hand yet: the caller draws its
// pixels then.
bool paintDrawing(cairo_t* cr, const UIImage& image, const CGRect& dest, double alpha, double density) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return false;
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
            paintPatch(cr, own, image.pixelWidth(), image.pixelHeight(), dest, false, image.scale(), alpha,
                       CAIRO_FILTER_NEAREST);
            cairo_surface_destroy(own);
            return true;
        }
        if (!choice.surface) return false;
        paintPatch(cr, choice.surface, choice.width, choice.height, dest, false, image.scale(), alpha);
        cairo_surface_destroy(choice.surface);
        return true;
    }
    const CGSize size = image.size();
    const int W = yv::VectorPictures::pixelsFor(size.width, density),
              H = yv::VectorPictures::pixelsFor(size.height, density);
    const auto choice = yv::DrawingRenderer::choose(image, W, H);
    if (!choice.surface) return false;
    paintNineParts(cr, image, choice.surface, choice.width, choice.height, choice.width / size.width,
                   choice.height / size.height, choice.width, choice.height, dest, alpha, false);
    cairo_surface_destroy(choice.surface);
    return true;
}
}  // namespace

void yv::CairoCanvas::drawImage(const UIImage& image, const CGRect& destIn, double alpha) {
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
    if (image.vectorDrawing() && paintDrawing(cr, image, dest, alpha, impl_->scale)) return;
    int W = 0, H = 0;
    cairo_surface_t* shown = shownPixels(image, W, H);
    if (!shown) return;
    const double s = image.scale();

    if (!image.isResizable()) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        const double dw = std::fabs(dest.size.width * m.xx), dh = std::fabs(dest.size.height * m.yy);
        // (A picture drawn from a document drawn from its pixels is not: it is asked for at the
        // pixels it covers, and the renderer hears that.)
        if (m.xy == 0 && m.yx == 0 && impl_->enlargingAllowed == 0 && !image.vectorDrawing())
            noteIfEnlarged(image, W, H, dw, dh);
        // Shown upright at fewer pixels than it has: drawn from its pixels at that size.
        if (m.xy == 0 && m.yx == 0 && shownSmallerThanItsPixels(dw, dh, W, H)) {
            const int w = std::max(1, static_cast<int>(std::lround(dw))),
                      h = std::max(1, static_cast<int>(std::lround(dh)));
            const PictureKey key = scaledKey(image, w, h);
            cairo_surface_t* scaled = pictureCache().find(key);
            if (!scaled && scaledAhead(W, H, w, h)) {
                scaleAhead(image, shown, W, H, key, w, h);
                paintPatch(cr, shown, W, H, dest, false, s, alpha, CAIRO_FILTER_BILINEAR);
                cairo_surface_destroy(shown);
                return;
            }
            if (!scaled) scaled = scaledSurface(key, shown, W, H, w, h);
            cairo_surface_destroy(shown);
            paintPatch(cr, scaled, w, h, dest, false, s, alpha);
            cairo_surface_destroy(scaled);
            return;
        }
        // Shown larger on whole device pixels: a copy kept at that size serves (not a picture
        // drawn from a document: its rendering at that size is coming).
        int w = 0, h = 0;
        bool meanwhile = false;
        cairo_surface_t* enlarged =
            image.vectorDrawing() ? nullptr : enlargedPixels(image, shown, W, H, dest, m, w, h, meanwhile);
        if (enlarged) {
            cairo_surface_destroy(shown);
            paintPatch(cr, enlarged, w, h, dest, false, s, alpha);
            cairo_surface_destroy(enlarged);
            return;
        }
        paintPatch(cr, shown, W, H, dest, false, s, alpha, meanwhile ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_surface_destroy(shown);
        return;
    }
    paintNineParts(cr, image, shown, W, H, s, s, 0, 0, dest, alpha,
                   impl_->enlargingAllowed == 0 && !image.vectorDrawing());
    cairo_surface_destroy(shown);
}

void yv::CairoCanvas::beginEnlargingAllowed() { ++impl_->enlargingAllowed; }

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

void yv::CairoCanvas::endFrame() { impl_->clearNow(); }

const uint32_t* yv::CairoCanvas::pixelData() const {
    impl_->clearNow();
    cairo_surface_flush(impl_->surface);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(impl_->surface));
}

yv::ImageComparison yv::compareImages(const UIImage& actual, const UIImage& expected, int channelTolerance,
                                      double maxBadFraction, const std::string& failureBase) {
    yv::ImageComparison result;
    int aw = 0, ah = 0, ew = 0, eh = 0;
    auto a = actual.orientedPixels(&aw, &ah);
    auto e = expected.orientedPixels(&ew, &eh);
    auto writeFailure = [&](const std::vector<uint8_t>& diff) {
        if (failureBase.empty()) return;
        writeFile(failureBase + ".actual.png", actual.pngData());
        if (!diff.empty()) writeFile(failureBase + ".diff.png", diff);
        result.message += "; wrote " + failureBase + ".actual.png" + (diff.empty() ? "" : " and .diff.png");
    };
    if (aw != ew || ah != eh) {
        result.message = "size differs: " + std::to_string(aw) + "x" + std::to_string(ah) + " pixels, expected " +
                         std::to_string(ew) + "x" + std::to_string(eh);
        writeFailure({});
        return result;
    }
    size_t total = a.size(), bad = 0;
    int worst = 0;
    std::vector<uint32_t> diff(total);
    for (size_t i = 0; i < total; ++i) {
        int d = 0;
        for (int shift = 0; shift < 32; shift += 8)
            d = std::max(d, std::abs(int((a[i] >> shift) & 0xFF) - int((e[i] >> shift) & 0xFF)));
        worst = std::max(worst, d);
        if (d > channelTolerance) {
            ++bad;
            diff[i] = 0xFFFF0000u;  // red
        } else {
            // The expected picture, faded, for orientation.
            uint32_t p = e[i];
            unsigned grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            grey = 255 - (255 - grey) / 4;
            diff[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    }
    result.badFraction = total ? double(bad) / double(total) : 0;
    result.same = result.badFraction <= maxBadFraction;
    char buf[200];
    std::snprintf(buf, sizeof buf, "%zu of %zu pixels (%.4f%%) differ by more than %d (largest difference %d)", bad,
                  total, result.badFraction * 100, channelTolerance, worst);
    result.message = buf;
    if (!result.same) {
        auto d = UIImage::imageWithPixels(aw, ah, std::move(diff));
        writeFailure(d ? d->pngData() : std::vector<uint8_t>{});
    }
    return result;
}
