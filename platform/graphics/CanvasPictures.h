#pragma once
// Which pixels the Cairo canvas paints for a picture, at which size and from which cache
// (internal to platform/graphics; every canvas, every thread). The canvas asks `show` and paints
// the patches it is handed; what it draws with them (the clip, the alpha, how Cairo composites)
// stays the canvas's. For a picture shown over a destination, in this order:
// - drawn from a document: a rendering at the pixels it covers at the canvas's density, kept or
//   asked of the renderer's threads (DrawingRenderer), the picture's own pixels repeated meanwhile
//   at a whole multiple of them; a turned one, or one whose own pixels serve, as a picture of
//   pixels;
// - shown upright at clearly fewer pixels than it has: scaled once to them and kept
//   (PictureCache); a large one in a window's frames scaled on the renderer's threads instead,
//   its own pixels standing in with a cheap filter until then;
// - shown upright at twice or four times its pixels on whole device pixels: kept enlarged from its
//   second drawing at that size (from its first in a window's frames, scaled ahead);
// - else its own pixels as shown, turned once and kept where its orientation asks;
// - a resizable picture: its nine parts, each cut once and kept, a stretched part shown smaller
//   than it is scaled once.
// Pictures drawn larger than their pixels are reported (CairoCanvas::setEnlargedPictureObserver).
#include <cstdint>
#include <functional>

#include "platform/foundation/FunctionRef.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"

class UIImage;
typedef struct _cairo_surface cairo_surface_t;

namespace yv::CanvasPictures {

// How a patch's pixels are sampled where they land on other pixels than their own.
enum class Filter { Good, Bilinear, Nearest };

// Pixels to paint over a part of the destination.
struct Patch {
    cairo_surface_t* surface = nullptr;  // held for the call only
    int width = 0, height = 0;           // its pixels
    CGRect dest;                         // user space
    // Repeated at pixelsPerPoint (a tiled part of a resizable picture) instead of stretched over
    // dest.
    bool tile = false;
    double pixelsPerPoint = 1;
    Filter filter = Filter::Good;
    // Every pixel of `surface` has full alpha (the picture's own pixels, or a copy turned or scaled
    // from them, of an opaque picture): painted at full alpha it replaces what lies under it.
    bool opaque = false;
};

// Hands `paint` the patches that show `image` over `dest` (user space, standardised, not empty),
// in the order they are painted; none for a picture without pixels. `m` is the canvas's transform
// from user space to device pixels, `density` its pixels a point; `reportsEnlarged` is false where
// the canvas allows pictures drawn larger than their pixels (CairoCanvas::beginEnlargingAllowed).
// `scaledInFrame`, where the canvas draws a frame, counts the pixels scaled on this thread in it:
// where large pictures are scaled ahead (setScalesLargePicturesAhead), smaller ones are too once
// a frame has scaled a quarter of a large picture's pixels. On the drawing thread: what it keeps
// is kept for every canvas.
void show(const UIImage& image, const CGRect& dest, const CGAffineTransform& m, double density, bool reportsEnlarged,
          double* scaledInFrame, FunctionRef<void(const Patch&)> paint);

// CairoCanvas::preparePicture, picturesPrepared, setScalesLargePicturesAhead and
// setEnlargedPictureObserver (Canvas.h says what each does).
void prepare(const UIImage& image, const CGRect& dest, const CGAffineTransform& m);
uint64_t prepared();
void setScalesLargePicturesAhead(bool ahead);
bool scalesLargePicturesAhead();
void setEnlargedPictureObserver(std::function<void(const CairoCanvas::EnlargedPicture&)> observer);

}  // namespace yv::CanvasPictures
