/*
 * Turns an SVG file into a picture that carries both the document and its pixels at one scale. The
 * loader takes those pixels from a file rendered beforehand or renders them itself, and both ways
 * end in imageOfDrawing, which attaches the document to an ordinary pixel image.
 */
#include "platform/graphics/VectorDrawing.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<UIImage> yv::vectorImageWithContentsOfFile(const std::string& path, double scale) {
    auto document = yv::Files::read(path);
    if (!document) return nullptr;
    const auto size = VectorPictures::declaredSize(*document);
    if (!size) return nullptr;
    auto drawing = std::make_shared<VectorDrawing>();
    // Moved only once declaredSize has read the text; from here the drawing owns it.
    drawing->document = std::move(*document);
    drawing->width = size->width;
    drawing->height = size->height;
    drawing->path = path;
    const int w = VectorPictures::pixelsFor(size->width, scale), h = VectorPictures::pixelsFor(size->height, scale);
    // At the device scale the build's rendering is the same pixels, without loading librsvg.
    if (scale == 2) {
        if (const std::string rendered = VectorPictures::renderedFileFor(path); !rendered.empty()) {
            // A file that does not decode, or decodes to other dimensions than w by h, is passed
            // over and the document rendered below.
            auto raster = UIImage::imageWithContentsOfFile(rendered);
            if (raster && raster->pixelWidth() == w && raster->pixelHeight() == h)
                return UIImage::imageOfDrawing(std::move(drawing), w, h, raster->pixels(), scale);
        }
    }
    // Checked before the buffer is allocated, with a 64-bit product: 65536 by 65536 would overflow
    // an int.
    if (w > VectorPictures::kMaxSide || h > VectorPictures::kMaxSide || int64_t(w) * h > VectorPictures::kMaxPixels)
        return nullptr;
    std::vector<uint32_t> pixels;
    yv::PixelMemory::reserve(pixels, size_t(w) * h);
    pixels.assign(size_t(w) * h, 0);
    // Reads the text through `drawing`, which is therefore moved into the image only afterwards.
    if (!VectorPictures::render(drawing->document, w, h, pixels.data(), w * 4)) return nullptr;
    return UIImage::imageOfDrawing(std::move(drawing), w, h, std::move(pixels), scale);
}

std::shared_ptr<UIImage> UIImage::imageOfDrawing(std::shared_ptr<const yv::VectorDrawing> drawing, int pixelWidth,
                                                 int pixelHeight, std::vector<uint32_t> argb, double scale) {
    auto image = imageWithPixels(pixelWidth, pixelHeight, std::move(argb), scale);
    if (image) image->vector_ = std::move(drawing);
    return image;
}
