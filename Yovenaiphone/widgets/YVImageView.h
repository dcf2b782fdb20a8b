#pragma once
// A picture view that shows a remote picture through the shared remote-image manager (the
// steps of YVRemoteImageLoading), sharp or as a light-blurred copy.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVRemoteImageLoading.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIImageView.h"

class YVImageView;

class YVImageDelegate {
public:
    virtual ~YVImageDelegate() = default;
    // didGetImage: — a downloaded picture, before any blur (not for cached pictures).
    virtual void didGetImage(const std::shared_ptr<UIImage>& image) = 0;
};

class YVImageView : public UIImageView, public YVRemoteImageLoading {
public:
    YVImageView();
    explicit YVImageView(const CGRect& frame);

    std::shared_ptr<YVImageDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVImageDelegate>& delegate) { delegate_ = delegate; }
    // Whether the view shows blurred copies (set by setBlurImageWithURL, cleared by the others).
    bool blured() const { return blured_; }

    void setImageWithURL(const std::optional<std::string>& URL);
    void setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder);
    // As setImageWithURL, with the cached picture, the placeholder and the downloaded picture
    // shown as light-blurred copies (radius 30, white at 30 %, saturation × 1.8). The copies are
    // made off the main thread: each shows once made, unless another picture was shown since.
    void setBlurImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder);

protected:
    void showCachedImage(const std::shared_ptr<UIImage>& image) override;
    void showPlaceholderImage(const std::shared_ptr<UIImage>& image) override;
    void showDownloadedImage(const std::shared_ptr<UIImage>& image) override;

private:
    void show(const std::shared_ptr<UIImage>& image);

    std::weak_ptr<YVImageDelegate> delegate_;
    bool blured_ = false;
    yv::CancelScope blurring_;  // the hand-back of the blur in progress
};
