#include "platform/graphics/CanvasGroups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/PixelMemory.h"

namespace {
using Box = yv::CanvasGroups::Box;

// A group at least this large is one of our own.
constexpr size_t kOwnGroupBytes = yv::PixelMemory::kLarge;

void giveBack(void* pixels, size_t bytes) { yv::PixelMemory::release(pixels, bytes); }

// The tiles of kTile × kTile pixels of the box (x, y, w, h) that the boxes `drawn` (device pixels)
// touch, as runs along each row of tiles, each cut to the box; empty when they cover half the box
// or more (clearing and compositing the whole box is then as cheap). An emitter's particles over a
// whole screen touch a tenth of it.
constexpr int kTile = 32;
std::vector<Box> drawnTiles(const std::vector<CGRect>& drawn, int x, int y, int w, int h) {
    const int across = (w + kTile - 1) / kTile, down = (h + kTile - 1) / kTile;
    std::vector<uint8_t> touched(static_cast<size_t>(across) * down);
    for (const CGRect& r : drawn) {
        if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
            !std::isfinite(r.size.height))
            return {};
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

}  // namespace

void yv::CanvasGroups::clipToBoxes(cairo_t* cr, const std::vector<Box>& boxes, int dx, int dy) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const Box& b : boxes) cairo_rectangle(cr, b.x0 + dx, b.y0 + dy, b.x1 - b.x0, b.y1 - b.y0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

yv::CanvasGroups::~CanvasGroups() {
    for (const auto& k : spares_) giveBack(k.pixels, k.bytes);
}

bool yv::CanvasGroups::push(cairo_t*& cr, int width, int height, const std::vector<CGRect>* drawn) {
    if (!makesOwn_ || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Most groups are small: the clip's extents tell so without listing the clip.
    double ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
    cairo_clip_extents(cr, &ex0, &ey0, &ex1, &ey1);
    const double most = std::max(0.0, std::ceil(std::min<double>(ex1, width)) - std::floor(std::max(ex0, 0.0))) *
                        std::max(0.0, std::ceil(std::min<double>(ey1, height)) - std::floor(std::max(ey0, 0.0))) * 4;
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
    auto fitting = spares_.end();
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
        if (it->bytes >= bytes && (fitting == spares_.end() || it->bytes < fitting->bytes)) fitting = it;
    std::vector<Box> drawnRuns = drawn ? drawnTiles(*drawn, x0, y0, w, h) : std::vector<Box>{};
    if (fitting != spares_.end()) {
        pixels = fitting->pixels;
        allocated = fitting->bytes;
        spares_.erase(fitting);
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
    groups_.push_back({cr, group, pixels, allocated, x0, y0, w, h, stride, std::move(drawnRuns)});
    ++made_;
    cr = g;
    return true;
}

cairo_pattern_t* yv::CanvasGroups::pop(cairo_t*& cr) {
    const OwnGroup& o = groups_.back();
    cairo_destroy(cr);
    cr = o.parent;
    cairo_surface_flush(o.surface);
    cairo_pattern_t* content = cairo_pattern_create_for_surface(o.surface);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_pattern_set_matrix(content, &m);
    return content;
}

void yv::CanvasGroups::finish() {
    OwnGroup o = groups_.back();
    groups_.pop_back();
    cairo_surface_finish(o.surface);
    cairo_surface_destroy(o.surface);
    spares_.push_back({o.pixels, o.bytes, true});
}

const std::vector<yv::CanvasGroups::Box>* yv::CanvasGroups::poppedDrawn() const {
    return !groups_.empty() && !groups_.back().drawn.empty() ? &groups_.back().drawn : nullptr;
}

void yv::CanvasGroups::clearAroundPoppedDrawn() {
    if (!poppedDrawn()) return;
    OwnGroup& o = groups_.back();
    fillBoxes(static_cast<unsigned char*>(o.pixels), o.stride, o.x, o.y, o.width, o.height, o.drawn, true);
    cairo_surface_mark_dirty(o.surface);
    o.drawn.clear();
}

void yv::CanvasGroups::drop(cairo_t*& cr) {
    while (!groups_.empty()) {
        cairo_destroy(cr);
        cr = groups_.back().parent;
        cairo_surface_destroy(groups_.back().surface);
        giveBack(groups_.back().pixels, groups_.back().bytes);
        groups_.pop_back();
    }
}

void yv::CanvasGroups::frameStarts() {
    std::erase_if(spares_, [](Spare& k) {
        if (!std::exchange(k.used, false)) {
            giveBack(k.pixels, k.bytes);
            return true;
        }
        return false;
    });
}
