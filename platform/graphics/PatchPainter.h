#pragma once
// How the Cairo canvas composites one patch of a picture (internal to platform/graphics). The
// patches come from CanvasPictures (which pixels, at which size); the question here is the way
// they are composited into the context's target, and one function answers it: `choose` names the
// path a patch takes under the context as it is (its matrix, clip, operator and target), and
// `paint` paints it by that path. Every path paints the pixels Cairo's plain composite
// (`PatchPath::Clipped`: the pattern under a clip of its destination) paints, but where its
// description says otherwise. Whether a large composite is cut into bands of rows is the band
// painters' own question (CanvasBands), asked by the paths that may be shared out.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/graphics/CanvasBands.h"
#include "platform/graphics/Geometry.h"

namespace yv {

// The ways one patch is composited. Those starting Copy paint as a copy (SOURCE under a clip of the
// destination) instead of over what is there, and those starting ClipCoverage through the coverage
// of a clip that is not whole pixels; what follows names how the pixels themselves are placed.
enum class PatchPath : uint8_t {
    // Nothing to paint: an empty destination, or no pixels.
    Nothing,
    // An opaque picture at full alpha, upright on whole device pixels at a whole multiple (2 or
    // more) of its pixels with the nearest filter, under a clip of whole pixels: each source row
    // repeated once and copied into the target's rows (a picture standing in, at half its
    // pixels, for the rendering being made of it).
    RowsRepeated,
    // Its pixels land one to one on whole device pixels: copied straight, with no clip or padded
    // edge (in bands when large).
    OneToOne,
    // A pattern whose pixels bands paint exactly as one composite does (scales that are powers of
    // two), or, in a window's frame, an upright enlargement by any ratio with the bilinear filter
    // (each channel within two of painting it at once): shared out by the band painters when large
    // enough (CanvasBands), else painted as Clipped.
    InBands,
    // Turned or skewed over a clip of whole pixels with OVER: through a mask of the coverage its
    // destination gives each pixel, at once instead of Cairo's row by row.
    ThroughCoverage,
    // Cairo's own way: the pattern under a clip of its destination.
    Clipped,
    // An opaque picture at full alpha, upright on whole device pixels, under a clip of whole
    // pixels, with OVER: SOURCE gives the same pixels without reading the target.
    CopyOneToOne,
    CopyInBands,
    CopyClipped,
    // Under a clip that is not whole pixels (an avatar's circle), upright, at full alpha with
    // OVER, in a small box of the frame's own pixels: the picture painted into a group of the
    // clip's box and composited through the clip's coverage at once instead of run by run. Pictures
    // landing one to one only, but in a window's frames, where a scaled one's samples may move a
    // rounding step (within one in a channel).
    ClipCoverageOneToOne,
    ClipCoverageInBands,
    ClipCoverageClipped,
};
inline constexpr size_t kPatchPaths = static_cast<size_t>(PatchPath::ClipCoverageClipped) + 1;
// Its name as written above (test messages).
const char* nameOf(PatchPath path);

namespace PatchPainter {

// A patch to paint: pixels over a destination, as CanvasPictures::Patch hands them, with what the
// canvas adds.
struct Patch {
    cairo_surface_t* surface = nullptr;  // held by the caller for the call
    int width = 0, height = 0;           // its pixels
    CGRect dest{};                       // user space
    // Repeated at pixelsPerPoint (a tiled part of a resizable picture) instead of stretched.
    bool tile = false;
    double pixelsPerPoint = 1;
    double alpha = 1;
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    // Every pixel of `surface` has full alpha.
    bool opaque = false;
    // Drawn in a window's frame (pictures scaled ahead): the paths whose pixels may move by a
    // rounding step are open to it (InBands for any enlargement, ClipCoverage for scaled ones).
    bool windowsFrame = false;
    // How the canvas shares large composites out (paths that may be shared out ask it; no path is
    // chosen by it).
    CanvasBands::Sharing bands{};
};

// Device pixels a turned patch's coverage mask covers, and the rectangle of the clip holding them.
struct CoverageBox {
    int x = 0, y = 0, width = 0, height = 0;
    cairo_rectangle_t clip{};
};

// Where the path chosen puts the patch, as `choose` found it (what `paint` would otherwise work
// out again).
struct Place {
    CGPoint oneToOneAt{};                 // OneToOne paths: the top-left device pixel
    std::optional<CoverageBox> coverage;  // ThroughCoverage: the mask's box
    double box[4]{};                      // ClipCoverage paths: the device box, whole pixels
};

// What a canvas has painted, by path (tests and benchmarks).
struct Counts {
    std::array<uint64_t, kPatchPaths> painted{};
    // Patches painted through their coverage on the band painters' threads (PatchBatch).
    uint64_t sharedOut = 0;
};

// The path `patch` takes under `cr` as it is now; `place`, when given, gets where it goes.
PatchPath choose(cairo_t* cr, const Patch& patch, Place* place = nullptr);
// Paints `patch` by `path` with `place` (as `choose` gave them; Clipped and Nothing need no place
// and any patch may be painted Clipped), counting it in `counts` when given.
void paint(cairo_t* cr, const Patch& patch, PatchPath path, const Place& place, Counts* counts = nullptr);
// Chooses and paints.
void paint(cairo_t* cr, const Patch& patch, Counts* counts = nullptr);

// For PatchBatch, which paints ThroughCoverage patches on the band painters' threads: whether
// `surface` can be read by bands each through a surface of its own (`sameSource`), that surface
// (the caller destroys it), and the patch painted through its coverage from `source` (its own
// surface or one sameSource made) through a context of the caller's.
bool sharable(cairo_surface_t* surface);
cairo_surface_t* sameSource(cairo_surface_t* surface);
void paintThroughCoverage(cairo_t* cr, const Patch& patch, cairo_surface_t* source, const CoverageBox& box);

// For the canvas's groups: paints a popped group's pattern at `alpha` in bands where it can (its
// pixels one to one on the device's, a large box); false where it does not apply, having painted
// nothing.
bool paintGroupInBands(cairo_t* cr, cairo_pattern_t* content, double alpha, const CanvasBands::Sharing& bands);

}  // namespace PatchPainter
}  // namespace yv
