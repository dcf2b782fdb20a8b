#pragma once
// Pictures drawn from SVG documents (VectorDrawing.h) at other pixel sizes than their own pixels
// (the Cairo canvas asks it what to draw). A picture's pixels are its drawing at
// the device scale; a canvas of another density (a window at another zoom), or a view that shows
// the picture at another size, needs other pixels. Which ones serve:
// - the picture's own pixels, where they are the size shown, or where scaling them down loses
//   nothing: clearly smaller (less than three quarters along each side that shrinks), or along a
//   side where every row or column is one colour;
// - a rendering at exactly that size: kept in memory (PictureCache), or rendered by the build
//   (resources/rendered-sizes.txt), read at once;
// - else a rendering is asked for and made on the renderer's own threads, never on the thread
//   that draws: read from the disk cache (by the picture's name, the size and the document's
//   MD5), else rendered by librsvg and written there; handed to the main queue, kept, and a later
//   frame draws it. Until then the canvas draws the last rendering made of the picture, or its own
//   pixels, scaled.
// So a run at the device scale whose screens show pictures at the sizes listed never loads librsvg
// (the tour, the tests, a window at zoom 1), and a window at another zoom never waits for it.
// The same threads scale large pictures of pixels for a window's frames (requestScaled).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class UIImage;
typedef struct _cairo_surface cairo_surface_t;

namespace yv {

struct VectorDrawing;
struct PictureKey;
struct PicturePixels;

namespace DrawingRenderer {

// What to draw for a picture drawn from a document over width × height pixels.
struct Choice {
    // A rendering to draw instead of the picture's pixels (a new reference for the caller to
    // release), or null: draw the picture's own pixels.
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;  // the rendering's pixels
    bool exact = false;         // the rendering is of the size asked for (else the last one made)
    // No rendering is at hand yet (one is asked for): the picture's own pixels stand in.
    bool meanwhile = false;
};
// For `image` (which has a vectorDrawing) shown over width × height pixels at the canvas's
// density. Asks for a rendering when none that serves is at hand. Any thread. A rendering at hand
// is the caller's to release, also by a call made only to ask for one (a renderer's thread may
// have made it meanwhile).
[[nodiscard]] Choice choose(const UIImage& image, int width, int height);

// Asks for the rendering of `image` at width × height pixels unless it is kept, asked for
// already, or failed before (choose does this). Any thread.
void request(const UIImage& image, int width, int height);

// Pictures of pixels shown at another size than their own are scaled on the same threads when the
// canvas asks (CairoCanvas::setScalesLargePicturesAhead): `scale` makes, from the picture's pixels
// (held while it runs), the surface kept under `key` in the picture cache (a new reference, or
// null), and the main loop is woken so that a later frame draws it. Nothing is done when it is
// kept or asked for already, and the scaling of a picture gone before its turn is not begun. Not
// a rendering: neither counted by requested() and made() nor heard by the request observer;
// waitUntilIdle() waits for it too. Any thread.
void requestScaled(const UIImage& image, const PictureKey& key,
                   std::function<cairo_surface_t*(const PicturePixels&)> scale);

// Forgets what it knows of the pixels `pixels` (UIImage::pixelsId): the last picture holding them
// went (what the renderer's threads make of them meanwhile is not kept).
void forget(uint64_t pixels);

// Hears each rendering asked for (the picture's name, the size asked for, and the picture's own
// pixels), on the asking thread: the tour fails a stop whose screen needs the renderer. Null: none.
struct Request {
    std::string name;
    int width = 0, height = 0;
    int pictureWidth = 0, pictureHeight = 0;
};
void setRequestObserver(std::function<void(const Request&)> observer);

// Waits until every rendering asked for so far is made and handed to the main queue (tests).
void waitUntilIdle();
// Renderings asked for, and made (read from the disk cache or rendered), so far.
uint64_t requested();
uint64_t made();

// The disk cache's folder: "RenderedPictures" in the sandbox's caches folder.
std::string diskFolder();
// The file of the rendering of `drawing` (named `name`) at width × height pixels in `folder`:
// "<folder>/<name's stem>@<width>x<height>-<MD5 of the document>.png".
std::string diskFile(const std::string& folder, const std::string& name, const VectorDrawing& drawing, int width,
                     int height);
// A rendering the disk cache holds in `path`: a PNG file of exactly width × height pixels, read
// within a budget; null for anything else (a damaged or foreign file is removed).
cairo_surface_t* readKept(const std::string& path, int width, int height);

}  // namespace DrawingRenderer
}  // namespace yv
