#pragma once
// An album of the photo albums: the camera roll (saved-photos type) or a folder of pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class ALAsset;
class UIImage;

using ALAssetsGroupType = uint32_t;
inline constexpr ALAssetsGroupType ALAssetsGroupLibrary = 1 << 0;
inline constexpr ALAssetsGroupType ALAssetsGroupAlbum = 1 << 1;
inline constexpr ALAssetsGroupType ALAssetsGroupEvent = 1 << 2;
inline constexpr ALAssetsGroupType ALAssetsGroupFaces = 1 << 3;
inline constexpr ALAssetsGroupType ALAssetsGroupSavedPhotos = 1 << 4;
inline constexpr ALAssetsGroupType ALAssetsGroupPhotoStream = 1 << 5;
inline constexpr ALAssetsGroupType ALAssetsGroupAll = 0xFFFFFFFF;

inline const std::string ALAssetsGroupPropertyName = "ALAssetsGroupPropertyName";
inline const std::string ALAssetsGroupPropertyType = "ALAssetsGroupPropertyType";
inline const std::string ALAssetsGroupPropertyPersistentID = "ALAssetsGroupPropertyPersistentID";
inline const std::string ALAssetsGroupPropertyURL = "ALAssetsGroupPropertyURL";

// Which assets a group shows. The albums hold only photos, so every filter but allVideos shows
// them all.
class ALAssetsFilter {
public:
    static std::shared_ptr<ALAssetsFilter> allPhotos();
    static std::shared_ptr<ALAssetsFilter> allVideos();
    static std::shared_ptr<ALAssetsFilter> allAssets();
    bool showsPhotos() const { return photos_; }

private:
    explicit ALAssetsFilter(bool photos) : photos_(photos) {}
    bool photos_;
};

class ALAssetsGroup : public NSObject {
public:
    ALAssetsGroup(std::string name, ALAssetsGroupType type, std::vector<std::string> files);

    // Name: text; Type: number; PersistentID and URL: texts. Null for other properties.
    nlohmann::json valueForProperty(const std::string& property) const;
    void setAssetsFilter(std::shared_ptr<ALAssetsFilter> filter);
    int64_t numberOfAssets() const;
    // The newest picture's thumbnail; null for an empty group.
    std::shared_ptr<UIImage> posterImage() const;

    // Calls the block for each asset in album order, then once more with null and index
    // NSNotFound, on the calling thread, before returning. Setting *stop ends it early.
    using AssetsEnumerationResultsBlock =
        std::function<void(const std::shared_ptr<ALAsset>& result, uint64_t index, bool* stop)>;
    void enumerateAssetsUsingBlock(const AssetsEnumerationResultsBlock& block) const;

    static constexpr uint64_t NSNotFound = UINT64_MAX;

private:
    std::string name_;
    ALAssetsGroupType type_;
    std::vector<std::string> files_;
    std::shared_ptr<ALAssetsFilter> filter_;
};
