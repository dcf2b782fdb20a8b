#pragma once
// The loading steps that the remote picture views share (YVImageView, YVImageButton,
// YVPortraitView and the photo browser's page), over the shared RemoteImageManager:
// 1. every download of the manager for this view is cancelled;
// 2. with an address whose picture the manager holds (memory or disk), that picture shows at
//    once and nothing is loaded;
// 3. otherwise the placeholder shows (none: the picture shown stays) and, with an address, a
//    download starts for this view; its picture shows when it arrives, on the main thread.
// A failed download shows nothing: the placeholder stays. Only the picture of the address
// asked for last can arrive.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMDownload/RemoteImageManager.h"

class UIImage;

class YVRemoteImageLoading : public yv::RemoteImageManagerDelegate {
public:
    ~YVRemoteImageLoading() override;

    // cancelCurrentImageLoad — every download of the shared manager for this view.
    void cancelCurrentImageLoad();
    // The address whose download the view waits for, if any.
    const std::optional<std::string>& loadingURL() const { return loadingURL_; }

    void webImageManagerDidFinishWithImage(yv::RemoteImageManager* manager, const std::shared_ptr<UIImage>& image,
                                           const std::string& URL) final;

protected:
    // Runs the steps for `self`, the view itself (the manager's delegate).
    void loadImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder,
                          const std::shared_ptr<YVRemoteImageLoading>& self);

    virtual void showCachedImage(const std::shared_ptr<UIImage>& image) = 0;
    virtual void showPlaceholderImage(const std::shared_ptr<UIImage>& image) = 0;
    // Step 3's picture; the cached picture's way unless the view does more.
    virtual void showDownloadedImage(const std::shared_ptr<UIImage>& image) { showCachedImage(image); }
    // The download for the address started (true) or ended or was dropped (false).
    virtual void loadingChanged(bool loading) {}

private:
    std::optional<std::string> loadingURL_;
};
