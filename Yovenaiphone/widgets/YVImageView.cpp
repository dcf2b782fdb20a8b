#include "Yovenaiphone/widgets/YVImageView.h"

#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"

YVImageView::YVImageView() : YVImageView(CGRectZero) {}

YVImageView::YVImageView(const CGRect& frame) : UIImageView(frame) {}

void YVImageView::setImageWithURL(const std::optional<std::string>& URL) { setImageWithURL(URL, nullptr); }

void YVImageView::setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder) {
    blured_ = false;
    loadImageWithURL(URL, placeholder, self<YVImageView>());
}

void YVImageView::setBlurImageWithURL(const std::optional<std::string>& URL,
                                      const std::shared_ptr<UIImage>& placeholder) {
    blured_ = true;
    loadImageWithURL(URL, placeholder, self<YVImageView>());
}

void YVImageView::show(const std::shared_ptr<UIImage>& image) {
    setImage(blured_ && image ? applyLightEffect(*image) : image);
}

void YVImageView::showCachedImage(const std::shared_ptr<UIImage>& image) { show(image); }

void YVImageView::showPlaceholderImage(const std::shared_ptr<UIImage>& image) { show(image); }

void YVImageView::showDownloadedImage(const std::shared_ptr<UIImage>& image) {
    auto keep = self<YVImageView>();  // the delegate may drop the view
    if (auto d = delegate_.lock()) d->didGetImage(image);
    show(image);
}
