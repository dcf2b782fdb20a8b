/*
 * Presents one picture file on disk as a photo library asset. The URL and properties are worked
 * out from the path and the file's status on each request, while pictures are decoded only when
 * asked for. The asset keeps the full picture and the thumbnail under one mutex; a representation
 * goes through its asset for everything, and draws the full-screen picture anew on each call.
 * Cropping and fitting are done in pixels, that is size() times scale().
 */
#include "platform/clients/ALAsset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"

namespace fs = std::filesystem;

namespace {
// "a/photo.jpg" gives "JPG", and a path without an extension gives an empty text.
std::string extensionUpper(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

// The part `source` (in shown pixels) of the picture drawn into a canvas of the given size.
std::shared_ptr<UIImage> draw(const UIImage& image, const CGRect& source, int width, int height) {
    // An empty target or source gives null, which also keeps the divisions below from dividing by
    // zero.
    if (width <= 0 || height <= 0 || source.size.width <= 0 || source.size.height <= 0) return nullptr;
    yv::CairoCanvas canvas(width, height, 1);
    const CGSize shown = image.size();
    // For a 400 x 300 picture, a 300-pixel square source at x 50 and a 150-pixel canvas, both
    // factors are 0.5: the picture is placed at x -25, 200 x 150 large, and the canvas edges cut
    // it to the square.
    const double sx = width / source.size.width, sy = height / source.size.height;
    // The canvas draws the whole picture; place it so that `source` fills the canvas.
    canvas.drawImage(image, CGRectMake(-source.origin.x * sx, -source.origin.y * sy, shown.width * image.scale() * sx,
                                       shown.height * image.scale() * sy));
    return canvas.snapshot();
}
}  // namespace

ALAsset::ALAsset(std::string path) : path_(std::move(path)) {}

std::string ALAsset::url() const {
    return "assets-library://asset/asset." + extensionUpper(path_) + "?id=" + fs::path(path_).stem().string() +
           "&ext=" + extensionUpper(path_);
}

nlohmann::json ALAsset::valueForProperty(const std::string& property) const {
    if (property == ALAssetPropertyType) return ALAssetTypePhoto;
    // Every extension but PNG is listed as JPEG.
    if (property == ALAssetPropertyURLs)
        return nlohmann::json{{extensionUpper(path_) == "PNG" ? "public.png" : "public.jpeg", url()}};
    if (property == ALAssetPropertyOrientation) return static_cast<int>(ALAssetOrientationUp);
    if (property == ALAssetPropertyDate) {
        struct stat info {};
        // The date is the file's modification time in seconds since 1970, with its fraction; null
        // if the file can't be examined.
        if (::stat(path_.c_str(), &info) != 0) return nullptr;
        return static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
    }
    return nullptr;
}

std::shared_ptr<UIImage> ALAsset::fullResolutionImage() const {
    // Held while decoding, so simultaneous callers share one decode. A null result isn't
    // remembered: the next call reads the file again.
    std::lock_guard lock(mu_);
    if (!full_) full_ = UIImage::imageWithContentsOfFile(path_);
    return full_;
}

std::shared_ptr<UIImage> ALAsset::thumbnail() const {
    std::lock_guard lock(mu_);
    if (thumbnail_) return thumbnail_;
    // A picker shows dozens of thumbnails: the full picture each is made from is let go once the
    // square is cut, unless it was kept for a full-resolution use already (six photos held
    // 11.5 MB of full pictures behind 0.5 MB of thumbnails).
    const std::shared_ptr<UIImage> full = full_ ? full_ : UIImage::imageWithContentsOfFile(path_);
    if (full) {
        const CGSize shown = full->size();
        const double pixelsW = shown.width * full->scale(), pixelsH = shown.height * full->scale();
        const double side = std::min(pixelsW, pixelsH);
        // 75 points a side: 150 pixels at a screen scale of 2.
        const int edge = static_cast<int>(75 * yv::DeviceProfile::current().screenScale);
        auto square = draw(*full, CGRectMake((pixelsW - side) / 2, (pixelsH - side) / 2, side, side), edge, edge);
        if (square)
            thumbnail_ =
                square->imageWithScaleAndOrientation(yv::DeviceProfile::current().screenScale, UIImageOrientation::Up);
    }
    return thumbnail_;
}

std::shared_ptr<ALAssetRepresentation> ALAsset::defaultRepresentation() const {
    // shared_from_this() needs the asset to be owned by a shared_ptr already.
    return std::make_shared<ALAssetRepresentation>(std::dynamic_pointer_cast<const ALAsset>(shared_from_this()));
}

std::shared_ptr<UIImage> ALAssetRepresentation::fullResolutionImage() const {
    return asset_ ? asset_->fullResolutionImage() : nullptr;
}

std::shared_ptr<UIImage> ALAssetRepresentation::fullScreenImage() const {
    auto full = fullResolutionImage();
    if (!full) return nullptr;
    const auto& device = yv::DeviceProfile::current();
    const double maxW = device.screenWidth * device.screenScale, maxH = device.screenHeight * device.screenScale;
    const CGSize shown = full->size();
    const double w = shown.width * full->scale(), h = shown.height * full->scale();
    // The 1.0 keeps small pictures from being enlarged. On a 640 x 960 pixel screen, 3000 x 2000
    // is limited by its width and becomes 640 x 427.
    const double fit = std::min({1.0, maxW / w, maxH / h});
    return draw(*full, CGRectMake(0, 0, w, h), static_cast<int>(w * fit + 0.5), static_cast<int>(h * fit + 0.5));
}

std::string ALAssetRepresentation::url() const { return asset_ ? asset_->url() : std::string(); }

std::string ALAssetRepresentation::filename() const {
    return asset_ ? fs::path(asset_->path()).filename().string() : std::string();
}

int64_t ALAssetRepresentation::size() const {
    std::error_code ec;
    // With the error code, a missing file gives 0 instead of an exception.
    const auto bytes = asset_ ? fs::file_size(asset_->path(), ec) : 0;
    return ec ? 0 : static_cast<int64_t>(bytes);
}
