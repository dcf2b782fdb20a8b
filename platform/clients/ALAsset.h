#pragma once
// One picture of the photo albums (a file of the photo library stand-in) and its default
// representation. Pictures are decoded when asked for and kept; any thread may read them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/foundation/NSObject.h"

class UIImage;
class ALAssetRepresentation;

inline const std::string ALAssetPropertyType = "ALAssetPropertyType";
inline const std::string ALAssetPropertyURLs = "ALAssetPropertyURLs";
inline const std::string ALAssetPropertyDate = "ALAssetPropertyDate";
inline const std::string ALAssetPropertyOrientation = "ALAssetPropertyOrientation";
inline const std::string ALAssetTypePhoto = "ALAssetTypePhoto";

enum ALAssetOrientation : int {
    ALAssetOrientationUp = 0,
    ALAssetOrientationDown = 1,
    ALAssetOrientationLeft = 2,
    ALAssetOrientationRight = 3,
};

class ALAsset : public NSObject {
public:
    explicit ALAsset(std::string path);

    // Type: "ALAssetTypePhoto"; URLs: {"public.jpeg" or "public.png": the asset's URL}; Date:
    // seconds since 1970 of the file's last change; Orientation: 0. Null for other properties.
    nlohmann::json valueForProperty(const std::string& property) const;
    // "assets-library://asset/asset.JPG?id=<file name without extension>&ext=JPG".
    std::string url() const;
    // A square from the middle of the picture, 75 points at the screen's scale (the whole picture
    // is read for it, not kept).
    std::shared_ptr<UIImage> thumbnail() const;
    std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const;
    const std::string& path() const { return path_; }

    // The whole picture, decoded once (null when the file is not a picture).
    std::shared_ptr<UIImage> fullResolutionImage() const;

private:
    std::string path_;
    mutable std::mutex mu_;
    mutable std::shared_ptr<UIImage> full_, thumbnail_;
};

class ALAssetRepresentation {
public:
    explicit ALAssetRepresentation(std::shared_ptr<const ALAsset> asset) : asset_(std::move(asset)) {}
    // The picture fitted into the screen's pixels (never enlarged), upright, at scale 1.
    std::shared_ptr<UIImage> fullScreenImage() const;
    std::shared_ptr<UIImage> fullResolutionImage() const;
    ALAssetOrientation orientation() const { return ALAssetOrientationUp; }
    double scale() const { return 1; }
    std::string url() const;
    std::string filename() const;
    int64_t size() const;

private:
    std::shared_ptr<const ALAsset> asset_;
};
