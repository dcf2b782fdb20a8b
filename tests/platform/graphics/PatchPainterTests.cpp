#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/PatchPainter.h"

namespace {

using yv::PatchPath;
using yv::PatchPainter::Patch;

// A context over pixels of its own, filled with a colour, at `scale` pixels a point.
class Target {
public:
    Target(int width, int height, double scale) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cr_ = cairo_create(surface_);
        cairo_set_source_rgba(cr_, 0.2, 0.25, 0.3, 1);
        cairo_paint(cr_);
        cairo_scale(cr_, scale, scale);
    }
    ~Target() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    cairo_t* cr() const { return cr_; }
    std::vector<uint32_t> pixels() const {
        cairo_surface_flush(surface_);
        const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        std::vector<uint32_t> out;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            out.insert(out.end(), row, row + w);
        }
        return out;
    }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Premultiplied pixels from `pixel(x, y)`, as a surface the caller destroys.
cairo_surface_t* surfaceOf(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] = pixel(x, y);
    cairo_surface_mark_dirty(s);
    return s;
}

// Noise of full alpha, or see-through (premultiplied: no channel above the alpha).
cairo_surface_t* noise(int w, int h, bool opaque, uint64_t seed) {
    return surfaceOf(w, h, [&](int, int) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint32_t a = opaque ? 0xFF : uint32_t(seed >> 56) | 0x10, c = uint32_t(seed >> 24);
        return a << 24 | std::min(a, (c >> 16) & 0xFF) << 16 | std::min(a, (c >> 8) & 0xFF) << 8 |
               std::min(a, c & 0xFF);
    });
}

void roundedClip(cairo_t* cr, const CGRect& r, double radius) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    radius = std::min({radius, w / 2, h / 2});
    cairo_new_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
    } else {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    cairo_clip(cr);
}

// The largest difference in a channel between two sets of pixels (256 for different sizes).
int worstChannel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
    return worst;
}

size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

// One patch under one context each: the chooser's answer, and the pixels of the path it names
// against those of the way the path stands in for (Cairo's clip, or the same placing of the pixels
// without the copy or the clip's coverage), painted on a context set up the same way.
TEST(PatchPainter, ChoosesOnePathAndItPaintsWhatTheWayItStandsForPaints) {
    cairo_surface_t* opaque = noise(64, 48, true, 3);
    cairo_surface_t* clear = noise(64, 48, false, 5);
    // Steep gradients (8 levels a pixel): samples a rounding step apart differ by a level at most.
    cairo_surface_t* ramp = surfaceOf(
        64, 48, [](int x, int y) { return 0xFF000000u | uint32_t(x * 8 % 256) << 16 | uint32_t(y * 8 % 256) << 8; });
    struct Case {
        const char* what;
        cairo_surface_t* surface;  // opaque but `clear`
        CGRect dest;               // points, at four pixels a point
        PatchPath expected;
        PatchPath standsFor = PatchPath::Clipped;
        int within = 0;  // the most a channel may differ from standsFor's
        double alpha = 1;
        cairo_filter_t filter = CAIRO_FILTER_GOOD;
        bool windowsFrame = false;
        double turn = 0;          // radians, about the destination's corner
        double roundedClip = -1;  // a clip of the destination with this radius (0: a rectangle)
        bool inGroup = false;     // drawn into a group of the frame moved by a pixel
        bool tile = false;        // repeated at four pixels a point
    };
    const CGRect oneToOne{{10, 10}, {16, 12}}, twice{{10, 10}, {32, 24}}, turned{{20, 20}, {16, 12}},
        enlarged{{10, 10}, {44, 33}};  // 2.75 times
    const Case cases[] = {
        {.what = "an empty destination",
         .surface = opaque,
         .dest = {{10, 10}, {0, 12}},
         .expected = PatchPath::Nothing,
         .standsFor = PatchPath::Nothing},
        {.what = "opaque, one to one", .surface = opaque, .dest = oneToOne, .expected = PatchPath::CopyOneToOne},
        {.what = "opaque, one to one, in a group",
         .surface = opaque,
         .dest = oneToOne,
         .expected = PatchPath::CopyOneToOne,
         .inGroup = true},
        {.what = "see-through, one to one", .surface = clear, .dest = oneToOne, .expected = PatchPath::OneToOne},
        {.what = "opaque at an alpha",
         .surface = opaque,
         .dest = oneToOne,
         .expected = PatchPath::OneToOne,
         .alpha = 0.6},
        {.what = "see-through, one to one off whole pixels",
         .surface = clear,
         .dest = {{10.1, 10}, {16, 12}},
         .expected = PatchPath::InBands},
        {.what = "opaque, twice its pixels, nearest",
         .surface = opaque,
         .dest = twice,
         .expected = PatchPath::RowsRepeated,
         .filter = CAIRO_FILTER_NEAREST},
        {.what = "opaque, twice its pixels, nearest, in a group",
         .surface = opaque,
         .dest = twice,
         .expected = PatchPath::RowsRepeated,
         .filter = CAIRO_FILTER_NEAREST,
         .inGroup = true},
        {.what = "opaque, eight times its pixels, nearest, past the edges",
         .surface = opaque,
         .dest = {{-6, 50}, {128, 96}},
         .expected = PatchPath::RowsRepeated,
         .filter = CAIRO_FILTER_NEAREST},
        {.what = "opaque, twice its pixels off whole pixels, nearest",
         .surface = opaque,
         .dest = {{10.1, 10}, {32, 24}},
         .expected = PatchPath::InBands,
         .filter = CAIRO_FILTER_NEAREST},
        {.what = "opaque, twice its pixels", .surface = opaque, .dest = twice, .expected = PatchPath::CopyInBands},
        {.what = "see-through, twice its pixels", .surface = clear, .dest = twice, .expected = PatchPath::InBands},
        {.what = "see-through, 2.75 times", .surface = clear, .dest = enlarged, .expected = PatchPath::Clipped},
        {.what = "see-through, 2.75 times, in a window's frame",
         .surface = clear,
         .dest = enlarged,
         .expected = PatchPath::InBands,
         .windowsFrame = true},
        {.what = "opaque, 2.75 times", .surface = opaque, .dest = enlarged, .expected = PatchPath::CopyClipped},
        {.what = "turned",
         .surface = clear,
         .dest = turned,
         .expected = PatchPath::ThroughCoverage,
         .alpha = 0.7,
         .turn = 0.5},
        {.what = "turned, opaque",
         .surface = opaque,
         .dest = turned,
         .expected = PatchPath::ThroughCoverage,
         .filter = CAIRO_FILTER_BILINEAR,
         .turn = 1.2},
        {.what = "turned, in a group",
         .surface = clear,
         .dest = turned,
         .expected = PatchPath::ThroughCoverage,
         .turn = 0.5,
         .inGroup = true},
        {.what = "turned, under a rounded clip",
         .surface = clear,
         .dest = turned,
         .expected = PatchPath::Clipped,
         .turn = 0.5,
         .roundedClip = 4},
        {.what = "turned, tiled",
         .surface = clear,
         .dest = {{20, 20}, {30, 20}},
         .expected = PatchPath::Clipped,
         .turn = 0.5,
         .tile = true},
        {.what = "tiled", .surface = clear, .dest = {{10, 10}, {40, 30}}, .expected = PatchPath::InBands, .tile = true},
        {.what = "one to one under a rounded clip",
         .surface = clear,
         .dest = oneToOne,
         .expected = PatchPath::ClipCoverageOneToOne,
         .standsFor = PatchPath::OneToOne,
         .roundedClip = 5},
        {.what = "opaque, one to one under a rounded clip",
         .surface = opaque,
         .dest = oneToOne,
         .expected = PatchPath::ClipCoverageOneToOne,
         .standsFor = PatchPath::OneToOne,
         .roundedClip = 6},
        {.what = "one to one under a rounded clip at an alpha",
         .surface = clear,
         .dest = oneToOne,
         .expected = PatchPath::OneToOne,
         .alpha = 0.7,
         .roundedClip = 5},
        {.what = "one to one under a rounded clip in a group",
         .surface = clear,
         .dest = oneToOne,
         .expected = PatchPath::OneToOne,
         .roundedClip = 5,
         .inGroup = true},
        {.what = "opaque, one to one under a clip of whole pixels",
         .surface = opaque,
         .dest = oneToOne,
         .expected = PatchPath::CopyOneToOne,
         .roundedClip = 0},
        {.what = "shown smaller under a rounded clip",
         .surface = ramp,
         .dest = {{10, 10}, {12, 9}},
         .expected = PatchPath::Clipped,
         .roundedClip = 4},
        {.what = "shown smaller under a rounded clip, in a window's frame",
         .surface = ramp,
         .dest = {{10, 10}, {12, 9}},
         .expected = PatchPath::ClipCoverageClipped,
         .standsFor = PatchPath::Clipped,
         .within = 1,
         .windowsFrame = true,
         .roundedClip = 4},
        {.what = "twice its pixels under a rounded clip, in a window's frame",
         .surface = clear,
         .dest = twice,
         .expected = PatchPath::ClipCoverageInBands,
         .standsFor = PatchPath::InBands,
         .within = 1,
         .windowsFrame = true,
         .roundedClip = 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto paintOn = [&](Target& t, bool chosen) {
            cairo_t* cr = t.cr();
            cairo_save(cr);
            if (k.inGroup) {
                cairo_translate(cr, 0.25, 0);  // a pixel at four a point
                cairo_push_group(cr);
            }
            if (k.roundedClip >= 0) roundedClip(cr, k.dest, k.roundedClip);
            if (k.turn != 0) {
                cairo_translate(cr, k.dest.origin.x, k.dest.origin.y);
                cairo_rotate(cr, k.turn);
                cairo_translate(cr, -k.dest.origin.x, -k.dest.origin.y);
            }
            const Patch patch{k.surface,
                              cairo_image_surface_get_width(k.surface),
                              cairo_image_surface_get_height(k.surface),
                              k.dest,
                              k.tile,
                              4,
                              k.alpha,
                              k.filter,
                              k.surface != clear,
                              k.windowsFrame};
            yv::PatchPainter::Place place;
            const PatchPath path = yv::PatchPainter::choose(cr, patch, &place);
            if (chosen) EXPECT_EQ(yv::nameOf(path), std::string(yv::nameOf(k.expected)));
            yv::PatchPainter::paint(cr, patch, chosen ? path : k.standsFor, place);
            if (k.inGroup) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.9);
            }
            cairo_restore(cr);
        };
        Target chosen(320, 240, 4), standsFor(320, 240, 4);
        paintOn(chosen, true);
        paintOn(standsFor, false);
        EXPECT_LE(worstChannel(chosen.pixels(), standsFor.pixels()), k.within);
    }
    cairo_surface_destroy(opaque);
    cairo_surface_destroy(clear);
    cairo_surface_destroy(ramp);
}

// Turned pictures as an emitter's sparks are, and skewed and tiled ones, scattered and overlapping
// over a frame of two rectangles: straight on the frame; in a group moved by a fraction of a
// pixel; under a rounded clip; sampled linearly, moved again. Through their coverage where the
// chooser says so, they paint what Cairo's clip of their destination paints, at any angle, size,
// alpha and sub-pixel place; those it leaves to Cairo's clip (across the canvas's edge or between
// the clip's rectangles, tiled, under a clip that is no set of whole pixels) are Clipped.
TEST(PatchPainter, TurnedPatchesThroughTheirCoverageDrawWhatCairosClipDraws) {
    cairo_surface_t* disc = surfaceOf(32, 32, [](int x, int y) {
        const double d = std::hypot(x - 15.5, y - 15.5);
        const auto a = static_cast<uint32_t>(std::clamp(255 - d * 16, 0.0, 255.0));
        return a << 24 | a << 16 | (a * (x * 8) / 255) << 8 | (a * (y * 8) / 255);
    });
    struct Turned {
        double x, y, angle, size, alpha;
        bool skew = false, tiled = false;
    };
    std::vector<Turned> pictures;
    uint64_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
    };
    for (int i = 0; i < 200; ++i)
        pictures.push_back({next() * 420 - 10, next() * 420 - 10, (next() - 0.5) * 3, 2 + next() * 40,
                            i % 7 == 0 ? 1.0 : 0.1 + next() * 0.9, i % 11 == 0, i % 9 == 0});
    // Corners on pixels' edges and a hair's breadth off them, where Cairo's fixed point rounds.
    for (int i = 0; i < 40; ++i) {
        const double off = (i % 5 - 2) / 1024.0;
        pictures.push_back(
            {40.0 + (i % 8) * 40 + off, 60.0 + (i / 8) * 50 - off, M_PI / 2 * (1 + i % 3), 10.0 + i % 4, 0.5});
    }
    const auto draw = [&](Target& t, bool chosen, int pass, std::vector<size_t>& paths) {
        cairo_t* cr = t.cr();
        cairo_save(cr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 0, 0, 800, 500);
        cairo_rectangle(cr, 100, 520, 600, 280);
        cairo_restore(cr);
        cairo_clip(cr);
        if (pass == 1) {
            cairo_translate(cr, 0.25, 0.75);
            cairo_push_group(cr);
        } else if (pass == 2) {
            roundedClip(cr, {{20, 20}, {300, 300}}, 40);
        } else if (pass == 3) {
            cairo_translate(cr, 0.5, 0.125);
        }
        for (const Turned& p : pictures) {
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            if (p.skew) {
                cairo_matrix_t skew;
                cairo_matrix_init(&skew, 1, 0.2, -0.4, 1, 0, 0);
                cairo_transform(cr, &skew);
            } else {
                cairo_rotate(cr, p.angle);
            }
            const CGRect dest = p.tiled ? CGRectMake(-p.size, -p.size / 3, p.size * 2, p.size / 1.5)
                                        : CGRectMake(-p.size / 2, -p.size / 2, p.size, p.size);
            const Patch patch{disc,    32, 32,      dest,
                              p.tiled, 2,  p.alpha, pass == 3 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD};
            yv::PatchPainter::Place place;
            const PatchPath path = yv::PatchPainter::choose(cr, patch, &place);
            ++paths[static_cast<size_t>(path)];
            yv::PatchPainter::paint(cr, patch, chosen ? path : PatchPath::Clipped, place);
            cairo_restore(cr);
        }
        if (pass == 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.8);
        }
        cairo_restore(cr);
    };
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(pass);
        Target chosen(800, 800, 2), clipped(800, 800, 2);
        std::vector<size_t> paths(yv::kPatchPaths), unused(yv::kPatchPaths);
        draw(chosen, true, pass, paths);
        draw(clipped, false, pass, unused);
        const size_t through = paths[static_cast<size_t>(PatchPath::ThroughCoverage)];
        EXPECT_EQ(through + paths[static_cast<size_t>(PatchPath::Clipped)], pictures.size()) << "no other path";
        if (pass == 2)
            EXPECT_EQ(through, 0u) << "a rounded clip";
        else
            EXPECT_GT(through, 150u);
        EXPECT_EQ(differing(chosen.pixels(), clipped.pixels()), 0u);
    }
    cairo_surface_destroy(disc);
}

// Avatars under circles and cards under rounded corners, one to one on whole pixels: through the
// clip's coverage, the pixels Cairo's runs under the clip give, wherever they lie and whatever
// the radius; the card's clip, not the picture's, giving the coverage.
TEST(PatchPainter, PicturesUnderRoundedClipsThroughTheClipsCoverageDrawWhatCairosClipDraws) {
    cairo_surface_t* photo = surfaceOf(96, 96, [](int x, int y) {
        const size_t i = size_t(y) * 96 + x;
        const uint32_t a = y % 3 == 0 ? 0x80 : 0xFF, c = uint32_t(i * 2654435761u >> 8);
        return a << 24 | std::min(a, c >> 16 & 0xFF) << 16 | std::min(a, c >> 8 & 0xFF) << 8 | std::min(a, c & 0xFF);
    });
    struct Avatar {
        CGRect clip, dest;
        double radius;
    };
    std::vector<Avatar> avatars{{{{4, 4}, {24, 24}}, {{4, 4}, {24, 24}}, 12},
                                {{{32, 4}, {24, 24}}, {{32, 4}, {24, 24}}, 5},
                                {{{88.25, 40.5}, {24, 24}}, {{88.25, 40.5}, {24, 24}}, 12},
                                {{{122, 4}, {76, 60}}, {{122, 4}, {24, 24}}, 10}};
    for (int i = 0; i < 12; ++i) {
        const CGRect r{{4 + 16.25 * i, 72 + 0.5 * (i % 4)}, {24, 24}};
        avatars.push_back({r, r, 2.0 + i});
    }
    Target chosen(800, 480, 4), oneToOne(800, 480, 4);
    for (const Avatar& a : avatars) {
        for (Target* t : {&chosen, &oneToOne}) {
            cairo_t* cr = t->cr();
            cairo_save(cr);
            roundedClip(cr, a.clip, a.radius);
            const Patch patch{photo, 96, 96, a.dest};
            yv::PatchPainter::Place place;
            const PatchPath path = yv::PatchPainter::choose(cr, patch, &place);
            EXPECT_EQ(yv::nameOf(path), std::string("ClipCoverageOneToOne"));
            yv::PatchPainter::paint(cr, patch, t == &chosen ? path : PatchPath::OneToOne, place);
            cairo_restore(cr);
        }
    }
    EXPECT_EQ(differing(chosen.pixels(), oneToOne.pixels()), 0u);
    cairo_surface_destroy(photo);
}

TEST(PatchPainter, CountsEachPatchByItsPath) {
    cairo_surface_t* clear = noise(16, 16, false, 9);
    Target t(100, 100, 2);
    yv::PatchPainter::Counts counts;
    const Patch oneToOne{clear, 16, 16, {{0, 0}, {8, 8}}};
    const Patch twice{clear, 16, 16, {{10, 10}, {16, 16}}};
    const Patch empty{clear, 16, 16, {{10, 10}, {0, 16}}};
    for (const Patch* p : {&oneToOne, &twice, &twice, &empty}) yv::PatchPainter::paint(t.cr(), *p, &counts);
    EXPECT_EQ(counts.painted[static_cast<size_t>(PatchPath::OneToOne)], 1u);
    EXPECT_EQ(counts.painted[static_cast<size_t>(PatchPath::InBands)], 2u);
    EXPECT_EQ(counts.painted[static_cast<size_t>(PatchPath::Nothing)], 1u);
    EXPECT_EQ(counts.sharedOut, 0u);
    cairo_surface_destroy(clear);
}
