#pragma once
// The baseline of the side-by-side drawing benchmarks: the same screen drawn with Cairo and Pango
// directly, with the project's font setup (its private font map and context, so both sides
// shape the same glyphs) but no views, canvas or caches: every text is laid out once per frame,
// as a program drawing with Pango would.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/SideBySide.h"
#include "platform/graphics/FontSystem.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
#include "bench/support/AllocationCount.h"
#endif

namespace benchdirect {

struct RGB {
    double r = 0, g = 0, b = 0;
};

// A 640 × 1136 surface drawn in points at scale 2.
struct Frame {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    Frame() { cairo_scale(cr, 2, 2); }
    ~Frame() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

// An 80 × 80 pixel picture (a gradient, as the benchmarks' avatar).
inline cairo_surface_t* avatarSurface() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = 0xFF000000 | ((x * 3) << 16) | ((y * 3) << 8) | 0x80;
    cairo_surface_mark_dirty(s);
    return s;
}

inline void fill(cairo_t* cr, CGRect r, RGB c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(cr);
}

// The picture scaled into `r`, clipped to a rounded rectangle of `radius`.
inline void picture(cairo_t* cr, cairo_surface_t* image, CGRect r, double radius) {
    cairo_save(cr);
    if (radius > 0) {
        double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_clip(cr);
    }
    cairo_translate(cr, r.origin.x, r.origin.y);
    cairo_scale(cr, r.size.width / cairo_image_surface_get_width(image),
                r.size.height / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The text laid out in `r` (wrapped at its width, at most `lines` lines, the last cut with
// "…") and centred vertically, as a label shows it.
inline void text(cairo_t* cr, const std::string& s, const UIFont& font, CGRect r, int lines, RGB c) {
    std::lock_guard lk(yv::FontSystem::lock());
    PangoLayout* layout = pango_layout_new(yv::FontSystem::context());
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));
    PangoFontDescription* d = yv::FontSystem::describe(&font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_width(layout, static_cast<int>(r.size.width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout, -lines);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_move_to(cr, r.origin.x, r.origin.y + (r.size.height - h / double(PANGO_SCALE)) / 2);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

inline void line(cairo_t* cr, CGPoint a, CGPoint b, RGB c, double width) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

// Runs both sides in every iteration (bench/SideBySide.h): `project(picture)` draws a frame
// through the project, `direct(picture)` the same frame with Cairo and Pango directly; both get
// the avatar picture surface. Reports the CPU milliseconds per frame of each, their ratio, the
// Pango layouts the project made per frame and, where the benchmark counts them, the heap
// allocations a frame of each side made (all of them, and those through operator new).
template <class State, class Project, class Direct>
void runSideBySide(State& state, Project&& project, Direct&& direct) {
    cairo_surface_t* picture = avatarSurface();
    const uint64_t layoutsBefore = yv::TextLayout::layoutsMade();
    uint64_t projectAllocations = 0, directAllocations = 0, projectNew = 0, directNew = 0;
    auto counted = [](uint64_t& all, uint64_t& byNew, auto&& draw) {
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
        const uint64_t before = benchalloc::allocations(), newBefore = benchalloc::newAllocations();
        draw();
        all += benchalloc::allocations() - before;
        byNew += benchalloc::newAllocations() - newBefore;
#else
        (void)all;
        (void)byNew;
        draw();
#endif
    };
    benchside::run(
        state, "project", "direct", [&] { counted(projectAllocations, projectNew, [&] { project(picture); }); },
        [&] { counted(directAllocations, directNew, [&] { direct(picture); }); });
    cairo_surface_destroy(picture);
    const auto n = static_cast<double>(state.iterations());
    state.counters["layouts_per_frame"] = static_cast<double>(yv::TextLayout::layoutsMade() - layoutsBefore) / n;
#ifdef YV_BENCH_COUNTS_ALLOCATIONS
    state.counters["project_allocs"] = static_cast<double>(projectAllocations) / n;
    state.counters["direct_allocs"] = static_cast<double>(directAllocations) / n;
    state.counters["project_new"] = static_cast<double>(projectNew) / n;
    state.counters["direct_new"] = static_cast<double>(directNew) / n;
#endif
}

}  // namespace benchdirect
