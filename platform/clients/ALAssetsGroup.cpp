/*
 * Keeps an album as a list of file paths and makes asset objects only when they are asked for, so
 * two enumerations hand out different objects for the same picture. The filter decides the count,
 * and the count decides whether an enumeration visits the files or goes straight to its closing
 * call.
 */
#include "platform/clients/ALAssetsGroup.h"

#include <nlohmann/json.hpp>

#include "platform/clients/ALAsset.h"

std::shared_ptr<ALAssetsFilter> ALAssetsFilter::allPhotos() {
    return std::shared_ptr<ALAssetsFilter>(new ALAssetsFilter(true));
}
std::shared_ptr<ALAssetsFilter> ALAssetsFilter::allVideos() {
    return std::shared_ptr<ALAssetsFilter>(new ALAssetsFilter(false));
}
std::shared_ptr<ALAssetsFilter> ALAssetsFilter::allAssets() { return allPhotos(); }

ALAssetsGroup::ALAssetsGroup(std::string name, ALAssetsGroupType type, std::vector<std::string> files)
    : name_(std::move(name)), type_(type), files_(std::move(files)) {}

nlohmann::json ALAssetsGroup::valueForProperty(const std::string& property) const {
    if (property == ALAssetsGroupPropertyName) return name_;
    if (property == ALAssetsGroupPropertyType) return type_;
    if (property == ALAssetsGroupPropertyPersistentID) return "album-" + name_;
    if (property == ALAssetsGroupPropertyURL) return "assets-library://group/?id=album-" + name_;
    return nullptr;
}

void ALAssetsGroup::setAssetsFilter(std::shared_ptr<ALAssetsFilter> filter) { filter_ = std::move(filter); }

int64_t ALAssetsGroup::numberOfAssets() const {
    // A group with no filter set counts all its files.
    return filter_ && !filter_->showsPhotos() ? 0 : static_cast<int64_t>(files_.size());
}

std::shared_ptr<UIImage> ALAssetsGroup::posterImage() const {
    if (files_.empty()) return nullptr;
    // The last path counts as the newest picture, whatever filter is set.
    return std::make_shared<ALAsset>(files_.back())->thumbnail();
}

void ALAssetsGroup::enumerateAssetsUsingBlock(const AssetsEnumerationResultsBlock& block) const {
    if (!block) return;
    bool stop = false;
    if (numberOfAssets() > 0)
        for (uint64_t i = 0; i < files_.size() && !stop; ++i) block(std::make_shared<ALAsset>(files_[i]), i, &stop);
    // This call is made even after the block has set stop, so a block must expect null after
    // stopping.
    block(nullptr, NSNotFound, &stop);
}
