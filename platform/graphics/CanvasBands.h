#pragma once
// A large composite of the Cairo canvas painted on several threads, each painting a band of the
// target's rows through a context and a surface of its own over those rows (internal to
// platform/graphics). A frame at zoom 2 is some 2.9 million pixels, and a picture over the whole
// screen (a background, a dimming overlay, a photo enlarged) is milliseconds of pixman's work on
// one thread while the machine's other processors wait.
//
// Contract: every band gets the context's matrix, operator and clip (a clip of whole pixels only)
// and `setUp` sets its source and any clip of its own in user space, on that band's context, on
// that band's thread: it must make the objects it sets (a surface over the source's pixels, a
// pattern) for that context alone, reading only what no thread writes meanwhile. Cairo computes
// each pixel from its device position alone, so the bands paint the very pixels one context
// would.
#include <cstdint>

#include "platform/foundation/FunctionRef.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_rectangle_list cairo_rectangle_list_t;

namespace yv::CanvasBands {

// Below this many pixels a composite is not worth sharing out (Sharing's default): a million pixels
// is about a millisecond of pixman's work, and sharing it costs tens of microseconds (posting,
// waking the threads, a context, a surface and a clip for each band: some forty allocations). A
// full screen at scale 2 (727,000 pixels, a window at zoom 1, the tour) is painted at once; at zoom
// 2 (2.9 million) in bands.
inline constexpr double kLeastPixels = 1 << 20;

// Whether and from how many pixels a canvas shares its composites out (CanvasOptions gives it),
// and where it counts those it shared.
struct Sharing {
    bool on = true;
    // The fewest pixels within the clip a composite shares out.
    double leastPixels = kLeastPixels;
    // Counts each composite (paint and fill) painted in bands, when given; on the calling thread.
    uint64_t* shared = nullptr;
};

// Paints at `alpha` over at most the device box [x0, x1) × [y0, y1) (what the source may touch)
// in bands, when `sharing` is on, the box within the clip is large enough to share out, the
// context upright (no turn or skew) with OVER or SOURCE, its target an image of 32-bit pixels, and
// its clip a region of whole pixels; then true. Else false, painting nothing: the caller paints as
// before.
// `costPerPixel`: how many times a plain composite's work each pixel takes (a picture scaled as
// it is painted, some four), which makes fewer pixels worth sharing out.
bool paint(cairo_t* cr, const Sharing& sharing, double alpha, double x0, double y0, double x1, double y1,
           FunctionRef<void(cairo_t*)> setUp, double costPerPixel = 1);
// The same, filling the path `setUp` makes (with its source) instead of painting.
bool fill(cairo_t* cr, const Sharing& sharing, double x0, double y0, double x1, double y1,
          FunctionRef<void(cairo_t*)> setUp);

// The context's clip as rectangles in device space, when it is a region of whole pixels (Cairo
// lists it only then); else null. The caller destroys the list (cairo_rectangle_list_destroy).
cairo_rectangle_list_t* clipRectangles(cairo_t* cr);

// Whether a piece of work over this many pixels is shared out (on, and its least pixels or more).
bool worthSharing(const Sharing& sharing, double pixels);
// Runs `rows` over [first, last) cut into bands of whole rows, each band once, on the band
// painters' threads and this one, and returns when every band is done; `rows` must only touch
// what its band owns. Fewer than 64 rows are one band, run here.
void forRows(long first, long last, FunctionRef<void(long top, long bottom)> rows);
// Runs `part` for each of 0 .. count - 1 as forRows runs its bands, and returns when all are done;
// each part must only touch what it owns.
void forParts(int count, FunctionRef<void(int part)> part);
// How many parts share a piece of work out well: twice the threads that take them, so that a
// thread that starts late leaves less for the others to wait for.
int partsWorthMaking();

}  // namespace yv::CanvasBands
