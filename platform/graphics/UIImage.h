#pragma once
// Pictures: named resources, decoded PNG/JPEG bytes, or pixels made by code. Pixels are kept
// as premultiplied ARGB32 (the Cairo image format); size is in points (pixels / scale).
// A missing resource or undecodable bytes give a null image, never a broken one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace yv {
struct VectorDrawing;

// A picture's pixels and their id, shared by the copies of the picture (the same picture made
// resizable, without caps): what drawing keeps of the pixels (scaled, turned, cut or rendered
// versions) goes when the last picture holding them does.
struct PicturePixels {
    PicturePixels(std::vector<uint32_t> argb, uint64_t id) : argb(std::move(argb)), id(id) {}
    ~PicturePixels();
    PicturePixels(const PicturePixels&) = delete;
    PicturePixels& operator=(const PicturePixels&) = delete;
    const std::vector<uint32_t> argb;
    const uint64_t id;
    // Whether every pixel is fully opaque (read through once, when first asked).
    bool opaque() const;
    // The longest run of whole rows of fully opaque pixels of a picture `width` pixels wide, as
    // [first, end) (first == end: none); read through once, when first asked.
    std::pair<int, int> opaqueRows(int width) const;

private:
    mutable std::atomic<signed char> opaque_{-1};  // -1: not read yet
    mutable std::atomic<int64_t> opaqueRows_{-1};  // first << 32 | end; -1: not read yet
};
}  // namespace yv

// As on the platform, the orientation says how the stored pixels relate to the picture as shown:
// Left = the pixels are the picture turned 90° clockwise (shown turned back), Right = turned
// 90° counter-clockwise; the mirrored ones are also flipped. JPEG EXIF orientations 1–8 map to
// Up, UpMirrored, Down, DownMirrored, LeftMirrored, Right, RightMirrored, Left.
enum class UIImageOrientation { Up = 0, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };
// How the middle of a resizable image fills its room: tiled at the image's size (the default of
// resizableImageWithCapInsets) or stretched (stretchable images).
enum class UIImageResizingMode { Tile = 0, Stretch };

class UIImage {
public:
    // Looks for "<stem>.svg" (a drawing: see vectorDrawing), "<name>@2x.png", "<name>.png", then
    // the name as given (with its own extension) under the resources folder; the stem is the name
    // without its extension ("a.jpg" is drawn by "a.svg"). Loaded images are cached by name. A
    // name that none of these answers gives null and is reported once (see
    // setMissingNameObserver).
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // Loads the pictures `names` into that cache on a thread of its own and returns at once:
    // a launch picture takes milliseconds to decode, which a launch can spend beside its other
    // work. imageNamed for one of them meanwhile waits for it instead of decoding it again.
    static void prepareNamedInBackground(std::vector<std::string> names);
    // Hears each name imageNamed could not find, the first time it is asked for since the last
    // clearNamedCache or forgetMissingNames (the application logs it as a warning). Null: none.
    // Called on the asking thread, with no lock held.
    static void setMissingNameObserver(std::function<void(const std::string& name)> observer);
    // The names reported since the last clearNamedCache or forgetMissingNames, in the order they
    // were first asked for.
    static std::vector<std::string> missingNames();
    // Forgets the names reported, so that the next asking for one reports it again (the tour
    // does this at each stop, to list what each screen asked for).
    static void forgetMissingNames();
    // The warning text the application logs for a missing name.
    static std::string missingNameWarning(const std::string& name);
    // PNG and JPEG bytes (a file's, or downloaded) are decoded within a pixel budget read from
    // their header (platform/graphics/PictureDecoding.h): a larger picture comes scaled down,
    // keeping its size in points (its scale is then below the one asked for), or not at all.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<UIImage> imageWithData(const std::vector<uint8_t>& bytes, double scale = 1);
    static std::shared_ptr<UIImage> imageWithData(const std::string& bytes, double scale = 1);
    static std::shared_ptr<UIImage> imageWithPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb,
                                                    double scale = 1,
                                                    UIImageOrientation orientation = UIImageOrientation::Up);
    // A picture drawn from an SVG document (platform/graphics/VectorDrawing.h): `argb` holds the
    // drawing rendered at `scale` (what code reading pixels sees), and a canvas draws the picture
    // by rendering the document at the pixels it covers instead. Null when the pixels do not fit.
    static std::shared_ptr<UIImage> imageOfDrawing(std::shared_ptr<const yv::VectorDrawing> drawing, int pixelWidth,
                                                   int pixelHeight, std::vector<uint32_t> argb, double scale);
    // Clears the imageNamed cache and the missing names reported (tests).
    static void clearNamedCache();

    CGSize size() const;  // in points, after orientation (Left/Right swap width and height)
    double scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_->argb; }
    // The same for images holding the same pixels (copies, the same picture made resizable),
    // never for images made from other pixels: what drawing keeps of a picture is keyed by it.
    uint64_t pixelsId() const { return pixels_->id; }
    // The pixels with their id, shared by the copies (for work that must not keep them alive).
    const std::shared_ptr<const yv::PicturePixels>& sharedPixels() const { return pixels_; }
    // Whether the picture covers every pixel it is drawn over: its pixels are all fully opaque.
    bool isOpaque() const { return pixels_->opaque(); }
    // The longest run of the stored pixels' whole rows that are fully opaque, [first, end) in
    // pixels (first == end: none).
    std::pair<int, int> opaqueRows() const { return pixels_->opaqueRows(width_); }
    const std::string& name() const { return name_; }
    // The document the picture is drawn from, or null for a picture of pixels only. Kept by
    // copies and resizable versions; a turned version is pixels only.
    const std::shared_ptr<const yv::VectorDrawing>& vectorDrawing() const { return vector_; }

    // Stretchable images: the caps keep their size, the middle stretches.
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    // stretchableImageWithLeftCapWidth(l, t): caps of l and t points on the left and top, the
    // right and bottom caps are what is left after one middle point (no caps on a side whose
    // cap is 0: the whole side stretches).
    std::shared_ptr<UIImage> resizableImageWithCapInsets(const UIEdgeInsets& insets) const;
    std::shared_ptr<UIImage> resizableImageWithCapInsets(const UIEdgeInsets& insets, UIImageResizingMode mode) const;
    const UIEdgeInsets& capInsets() const { return capInsets_; }
    // The same picture (the same pixels id) drawn whole, without caps.
    std::shared_ptr<UIImage> withoutCaps() const;
    bool isResizable() const { return resizable_; }
    UIImageResizingMode resizingMode() const { return resizingMode_; }
    // The same pixels (shared, the same pixelsId) under another scale or orientation, without caps.
    std::shared_ptr<UIImage> imageWithScaleAndOrientation(double scale, UIImageOrientation orientation) const;
    // The pixels as shown (orientation applied), and their width and height in pixels.
    std::vector<uint32_t> orientedPixels(int* width, int* height) const;

    // Encoded as shown (orientation applied to the pixels); empty for an empty image.
    std::vector<uint8_t> pngData() const;
    // quality 0..1. Transparent parts come out black.
    std::vector<uint8_t> jpegData(double quality) const;

    UIImage(int w, int h, std::vector<uint32_t> argb, double scale, UIImageOrientation o, std::string name = {});

private:
    // The named picture from the resources, put in the cache; null when no resource answers
    // (not reported).
    static std::shared_ptr<UIImage> loadNamed(const std::string& name);
    // The picture drawn by the resource "<stem>.svg", or null when there is none.
    static std::shared_ptr<UIImage> loadNamedDrawing(const std::string& stem);

    int width_, height_;
    std::shared_ptr<const yv::PicturePixels> pixels_;
    double scale_;
    UIImageOrientation orientation_;
    std::string name_;
    UIEdgeInsets capInsets_{};
    bool resizable_ = false;
    UIImageResizingMode resizingMode_ = UIImageResizingMode::Tile;
    std::shared_ptr<const yv::VectorDrawing> vector_;
};

using UIImageRef = std::shared_ptr<UIImage>;
