#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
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
#include "platform/graphics/CanvasGroups.h"
#include "platform/graphics/CanvasPictures.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/PatchBatch.h"
#include "platform/graphics/PatchPainter.h"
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

}  // namespace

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

struct yv::CairoCanvas::Impl {
    explicit Impl(const yv::CanvasOptions& options)
        : copiesOpaquePictures(options.copiesOpaquePictures), groups(options.makesLargeGroups) {
        bands.on = options.paintsInBands;
        if (options.leastPixelsInBands > 0) bands.leastPixels = options.leastPixelsInBands;
        bands.shared = &compositesShared;
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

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
    // The patches of pictures painted, by path.
    yv::PatchPainter::Counts patchCounts;
    // CanvasOptions: opaque patches painted as copies; how composites are shared out by bands of
    // rows, counted in compositesShared.
    bool copiesOpaquePictures = true;
    uint64_t compositesShared = 0;
    yv::CanvasBands::Sharing bands;
    // Pixels fillRectBeneath left out so far.
    uint64_t pixelsLeftOut = 0;

    // Groups of our own ('o', and 'O' cut to a box, CanvasGroups): `cr` is the innermost one's
    // context while it is open.
    yv::CanvasGroups groups;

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
        if (!yv::CanvasBands::paint(c, bands, 1, 0, 0, width, height, setUp)) {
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
    // Whether the group popGroup ended last was an own group.
    bool poppedOwn = false;
    const std::vector<yv::CanvasGroups::Box>* poppedDrawn() const { return poppedOwn ? groups.poppedDrawn() : nullptr; }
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

yv::CairoCanvas::CairoCanvas(double widthPoints, double heightPoints, double scale, const CanvasOptions& options)
    : impl_(std::make_unique<Impl>(options)) {
    if (!(scale > 0) || !isFinite(scale)) scale = 1;
    impl_->scale = scale;
    impl_->width = isFinite(widthPoints) ? std::max(0, static_cast<int>(std::ceil(widthPoints * scale - 1e-9))) : 0;
    impl_->height = isFinite(heightPoints) ? std::max(0, static_cast<int>(std::ceil(heightPoints * scale - 1e-9))) : 0;
    impl_->surface = largeSurface(impl_->width, impl_->height);
    if (!impl_->surface) impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, impl_->width, impl_->height);
    impl_->startContext();
}

yv::CairoCanvas::CairoCanvas(uint32_t* pixels, int pixelWidth, int pixelHeight, int strideBytes, double scale,
                             const CanvasOptions& options)
    : impl_(std::make_unique<Impl>(options)) {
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
    impl_->groups.drop(impl_->cr);
    cairo_destroy(impl_->cr);
    cairo_surface_destroy(impl_->surface);
}

void yv::CairoCanvas::beginFrame(const std::vector<CGRect>& devicePixels, const UIColor& background) {
    // A context is a small object; making a new one drops every state of the last frame at once.
    impl_->groups.drop(impl_->cr);
    impl_->groups.frameStarts();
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

uint64_t yv::CairoCanvas::largeGroupsMade() const { return impl_->groups.made(); }

uint64_t yv::CairoCanvas::compositesShared() const { return impl_->compositesShared; }

uint64_t yv::CairoCanvas::patchesPainted(PatchPath path) const {
    const auto i = static_cast<size_t>(path);
    return i < kPatchPaths ? impl_->patchCounts.painted[i] : 0;
}

uint64_t yv::CairoCanvas::patchesSharedOut() const { return impl_->patchCounts.sharedOut; }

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

bool yv::CairoCanvas::clipsWholePixels() const {
    cairo_rectangle_list_t* boxes = CanvasBands::clipRectangles(impl_->cr);
    if (boxes) cairo_rectangle_list_destroy(boxes);
    return boxes != nullptr;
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
    if (impl_->groups.push(impl_->cr, impl_->width, impl_->height)) {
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
    if (impl_->groups.push(impl_->cr, impl_->width, impl_->height, drawn)) {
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
        content = groups.pop(cr);
    else
        return nullptr;
    if (kind == 'G' || kind == 'O') cairo_restore(cr);
    stack.pop_back();
    poppedOwn = kind == 'o' || kind == 'O';
    return content;
}

void yv::CairoCanvas::Impl::finishPoppedGroup(cairo_pattern_t* content) {
    cairo_pattern_destroy(content);
    if (std::exchange(poppedOwn, false)) groups.finish();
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
            CanvasGroups::clipToBoxes(impl_->cr, *drawn, 0, 0);
        }
        const double a = std::clamp(alpha, 0.0, 1.0) * impl_->opacity;
        if (!PatchPainter::paintGroupInBands(impl_->cr, content, a, impl_->bands)) {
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
            impl_->groups.clearAroundPoppedDrawn();
            drawn = nullptr;
        }
        if (drawn) {
            cairo_save(cr);
            CanvasGroups::clipToBoxes(cr, *drawn, static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy)));
        }
        paintGroupShadow(cr, content, shadow, offset, radius);
        if (drawn) {
            cairo_restore(cr);
            cairo_save(cr);
            CanvasGroups::clipToBoxes(cr, *drawn, 0, 0);
        }
        if (!PatchPainter::paintGroupInBands(cr, content, impl_->opacity, impl_->bands)) {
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
void fillShape(cairo_t* cr, const CGRect& r, const UIColor& c, double cornerRadius, double opacity,
               const yv::CanvasBands::Sharing& bands) {
    const double radius = isFinite(cornerRadius) ? cornerRadius : 0;
    double x0 = r.origin.x, y0 = r.origin.y, x1 = r.origin.x + r.size.width, y1 = r.origin.y + r.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const auto setUp = [&](cairo_t* band) {
        roundedRectPath(band, r, radius);
        setColor(band, c, opacity);
    };
    if (yv::CanvasBands::fill(cr, bands, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), setUp))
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

uint64_t yv::CairoCanvas::pixelsLeftOut() const { return impl_->pixelsLeftOut; }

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
        fillShape(cr, r, c, cornerRadius, impl_->opacity, impl_->bands);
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
        fillShape(cr, r, c, cornerRadius, impl_->opacity, impl_->bands);
        return;
    }
    double kept = 0;
    for (const PixelBox& part : parts) kept += (part.x1 - part.x0) * (part.y1 - part.y0);
    impl_->pixelsLeftOut += static_cast<uint64_t>((whole.x1 - whole.x0) * (whole.y1 - whole.y0) - kept);
    for (const PixelBox& part : parts) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0);
        cairo_clip(cr);
        cairo_set_matrix(cr, &m);
        fillShape(cr, r, c, cornerRadius, impl_->opacity, impl_->bands);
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
    PatchBatch batch(impl_->bands);
    for (const auto& picture : pictures) {
        if (!picture.image) continue;
        save();
        concat(picture.transform);
        drawImageInto(*picture.image, picture.dest, picture.alpha, &batch);
        restore();
    }
    batch.paint(impl_->cr, &impl_->patchCounts);
}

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
                             const PatchPainter::Patch patch{
                                 p.surface,
                                 p.width,
                                 p.height,
                                 p.dest,
                                 p.tile,
                                 p.pixelsPerPoint,
                                 alpha,
                                 impl_->sampledLinearly > 0 && p.filter == CanvasPictures::Filter::Good
                                     ? CAIRO_FILTER_BILINEAR
                                     : cairoFilter(p.filter),
                                 p.opaque && impl_->copiesOpaquePictures,
                                 windowsFrame,
                                 impl_->bands};
                             if (batch)
                                 batch->add(cr, patch);
                             else
                                 PatchPainter::paint(cr, patch, &impl_->patchCounts);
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
