#pragma once
// One page of the photo browser: a scroll view holding an aspect-fit picture view over its
// bounds and a large white spinner (hidden while stopped) in its middle. A remote picture comes
// through the shared remote-image manager (the steps of YVRemoteImageLoading) with the spinner
// turning while it downloads; a failed download leaves the placeholder and the spinner.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVRemoteImageLoading.h"
#include "platform/uikit/UIScrollView.h"

class UIImageView;
class UIActivityIndicatorView;

class PHBPhotoView : public UIScrollView, public YVRemoteImageLoading {
public:
    static constexpr double kMaximumZoomScale = 5;

    explicit PHBPhotoView(const CGRect& frame);

    int64_t index = 0;
    std::shared_ptr<UIImageView> imageView() const { return imageView_; }
    std::shared_ptr<UIActivityIndicatorView> spinner() const { return spinner_; }

    // Shows the picture at once.
    void setImage(const std::shared_ptr<UIImage>& image);
    void setImageWithURL(const std::optional<std::string>& URL);
    void setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder);
    void startLoading();
    void stopLoading();

protected:
    void showCachedImage(const std::shared_ptr<UIImage>& image) override { setImage(image); }
    void showPlaceholderImage(const std::shared_ptr<UIImage>& image) override { setImage(image); }
    void loadingChanged(bool loading) override;

private:
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
};
