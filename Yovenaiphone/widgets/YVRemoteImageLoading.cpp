/*
 * Keeps one awaited address in loadingURL_ and checks arriving pictures against it. A load first
 * drops the old wait, then tries the manager's cache, and only then registers a new address and
 * download.
 */
#include "Yovenaiphone/widgets/YVRemoteImageLoading.h"

YVRemoteImageLoading::~YVRemoteImageLoading() {
    // The manager holds its delegates weakly; this only frees the downloads nobody else awaits.
    if (!loadingURL_) return;
    if (auto manager = yv::RemoteImageManager::existingSharedManager()) manager->cancelForDelegate(this);
}

void YVRemoteImageLoading::cancelCurrentImageLoad() {
    yv::RemoteImageManager::sharedManager()->cancelForDelegate(this);
    if (loadingURL_) {
        // Cleared before the notice, so that an override of loadingChanged already sees no awaited
        // address.
        loadingURL_.reset();
        loadingChanged(false);
    }
}

void YVRemoteImageLoading::loadImageWithURL(const std::optional<std::string>& URL,
                                            const std::shared_ptr<UIImage>& placeholder,
                                            const std::shared_ptr<YVRemoteImageLoading>& self) {
    auto manager = yv::RemoteImageManager::sharedManager();
    // Must precede the cache lookup: a cached picture returns early, and a late download would
    // otherwise still match the old address and replace it.
    cancelCurrentImageLoad();
    const bool hasURL = URL && !URL->empty();
    if (hasURL) {
        if (auto cached = manager->imageWithURL(*URL)) {
            showCachedImage(cached);
            return;
        }
    }
    if (placeholder) showPlaceholderImage(placeholder);
    if (!hasURL || !self) return;
    // Set before the download is asked for, because an arrival is accepted only when it matches
    // this address.
    loadingURL_ = URL;
    loadingChanged(true);
    manager->downloadWithURL(*URL, self);
}

void YVRemoteImageLoading::webImageManagerDidFinishWithImage(yv::RemoteImageManager*,
                                                             const std::shared_ptr<UIImage>& image,
                                                             const std::string& URL) {
    // A picture for an address this view no longer shows is not its picture.
    if (!loadingURL_ || *loadingURL_ != URL) return;
    loadingURL_.reset();
    loadingChanged(false);
    showDownloadedImage(image);
}
