#pragma once
// Pictures drawn as SVG documents: the application's and the demo service's pictures are SVG files
// in resources/, rendered by librsvg (anti-aliased, through Cairo) at the pixel size they are
// shown at. librsvg is loaded when first needed, not when the program starts: it brings some
// twenty libraries (an 11 MB library of its own, GdkPixbuf, libxml2, ...), which took 45 to 95 ms
// to load here. The build renders every picture of resources/ at the device scale into its own
// folder (platform/tools/RenderPictures.cpp), so a run at that scale (headless, the tests, the
// tour, a window at zoom 1) reads those files and never loads the library; a window at another
// zoom renders from the document.
//
// The foundation layer holds this so that the demo service reaches it too; the view layer's
// pictures are in platform/graphics (UIImage, the Cairo canvas).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yv::VectorPictures {

// The largest picture rendered: sides up to kMaxSide pixels and kMaxPixels in all (64 MB of
// pixels); a larger one is refused before anything is allocated.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(4096) * 4096;

struct Size {
    double width = 0, height = 0;
};

// The size the document's root element declares, in points (one user unit, "px" or none, is one
// point): its width and height, else its viewBox's. Nothing when the text has no <svg> root
// element, or the size is not a positive number of at most 10,000 points (other units included:
// our pictures use none). Reads the root element only; librsvg is not loaded.
std::optional<Size> declaredSize(std::string_view svg);

// Renders the document stretched to `width` × `height` pixels (its declared size scaled to them,
// each side on its own) into premultiplied ARGB32 pixels, rows of `strideBytes`, over what they
// hold (callers pass them transparent). False, with the reason in `error` when given, when the
// size is out of bounds, librsvg cannot be loaded or the document cannot be read; the pixels may
// then hold part of the picture. The document is read on its own: references to other files or
// addresses are not followed. Any thread.
bool render(std::string_view svg, int width, int height, uint32_t* pixels, int strideBytes,
            std::string* error = nullptr);

// The same as a PNG file's bytes (through Cairo); empty on failure.
std::vector<uint8_t> renderPNG(std::string_view svg, int width, int height, std::string* error = nullptr);

// The pixel size of a declared size at `scale` pixels a point (rounded, at least one pixel).
int pixelsFor(double points, double scale);

// The file the build rendered for the picture at `svgPath` at twice its size: for
// "<resources>/<folders>/<stem>.svg" the file "<rendered>/<folders>/<stem>@2x.png", when `svgPath`
// lies in the program's resources folder (ProgramFolders.h: installed, or of the source tree this
// program was built from), or is a link to a document there, and the rendered file is at least as
// new as the document; else the empty text (render from the document then).
std::string renderedFileFor(const std::string& svgPath);
// The same for the other sizes the build renders a picture at (kSizesFile lists them): the file
// "<rendered>/<folders>/<stem>@<width>x<height>.png" of exactly that many pixels.
std::string renderedFileFor(const std::string& svgPath, int width, int height);

// The list, in the resources folder, of the sizes besides the device scale's that the build
// renders pictures at: one "<picture> <width>x<height>" a line (the picture's document under the
// resources folder without ".svg", its size in pixels); "#" starts a comment.
inline constexpr const char* kSizesFile = "rendered-sizes.txt";
struct ListedSize {
    std::string picture;
    int width = 0, height = 0;
};
// The sizes the list's text holds; a line that is not a picture and a size within kMaxSide is
// named in `errors` (when given) and left out.
std::vector<ListedSize> listedSizes(std::string_view text, std::vector<std::string>* errors = nullptr);

// Where the program's rendered pictures are (tests; empty when the program was built without).
std::string renderedFolder();

// Whether this process has loaded librsvg (tests check that what is drawn at the device scale
// does not).
bool libraryLoaded();
// Renderings made on the calling thread so far (tests check that a frame renders nothing on the
// thread that draws it).
uint64_t rendersOnThisThread();

}  // namespace yv::VectorPictures
