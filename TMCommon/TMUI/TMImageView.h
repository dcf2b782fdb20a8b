#pragma once
// A picture view that shows a default picture at once and a remote picture, loaded by its own
// TMWebImageLoader, when it arrives. A failed load leaves the default picture; nothing is
// retried and no message shows.
//
// Each new address replaces the loader, so only the picture of the last address given can
// arrive. No address (nothing) shows the default picture and stops a load still running for an
// earlier address, so the view never shows a picture it was no longer asked for.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMDownload/TMWebImageLoader.h"
#include "platform/uikit/UIImageView.h"

class TMImageView;

class TMImageViewDelegate {
public:
    virtual ~TMImageViewDelegate() = default;
    // The view has just shown its remote picture.
    virtual void remoteImageLoaded(TMImageView* imageView) = 0;
};

class TMImageView : public UIImageView, public TMWebImageLoaderDelegate {
public:
    static constexpr double kDefaultCacheDuration = 604800;  // 7 days

    // Content mode centre, clear background.
    TMImageView();
    explicit TMImageView(const CGRect& frame);
    ~TMImageView() override;

    // setURI:defaultImage: with the default cache duration.
    void setURI(const std::optional<std::string>& URI, std::shared_ptr<UIImage> defaultImage);
    // setURI:defaultImage:cacheDuration: — stores the address and shows the default picture (a
    // null default clears the picture); with an address, marks the view as showing a picture
    // from the network and starts a new loader with this duration (see the file's comment for
    // no address).
    void setURI(const std::optional<std::string>& URI, std::shared_ptr<UIImage> defaultImage, double cacheDuration);

    // TMWebImageLoaderDelegate: shows the loader's picture, then tells the delegate.
    void requestFinished(TMWebImageLoader* loader) override;

    // Turning the border on (once) gives the layer a white 2-point border and a black shadow of
    // radius 3 and opacity 0.8 without offset, and stops clipping; turning it off changes nothing.
    void setIsBorder(bool isBorder);
    bool isBorder() const { return isBorder_; }

    const std::optional<std::string>& URI() const { return URI_; }
    const std::shared_ptr<TMWebImageLoader>& imageLoader() const { return imageLoader_; }
    bool isImgaeFromNet() const { return isImgaeFromNet_; }
    std::shared_ptr<TMImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TMImageViewDelegate>& delegate) { delegate_ = delegate; }

private:
    void dropLoader();

    std::optional<std::string> URI_;
    std::shared_ptr<TMWebImageLoader> imageLoader_;
    std::weak_ptr<TMImageViewDelegate> delegate_;
    bool isImgaeFromNet_ = false;
    bool isBorder_ = false;
};
