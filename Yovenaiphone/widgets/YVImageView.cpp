#include "Yovenaiphone/widgets/YVImageView.h"

#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"
#include "platform/uikit/UIScreen.h"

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
    // A picture shown now replaces one still being blurred.
    blurring_.cancel();
    if (!blured_ || !image) {
        setImage(image);
        return;
    }
    // Blurring a downloaded cover picture takes tens of milliseconds: it is done off the main
    // thread, and the view keeps what it shows until the blurred copy comes back. The copy is made
    // at the pixels the view covers, however large the picture; one that cannot be made (out of
    // memory) leaves the view as it is, like a failed download.
    auto showBlurred = blurring_.bind(this, [](YVImageView& view, const std::shared_ptr<UIImage>& blurred) {
        if (blurred) view.setImage(blurred);
    });
    const double screenScale = UIScreen::mainScreen()->scale();
    const CGSize shownPixels{bounds().size.width * screenScale, bounds().size.height * screenScale};
    yv::ParsePool::shared().post([image, showBlurred, shownPixels]() mutable {
        std::shared_ptr<UIImage> blurred = applyLightEffect(*image, shownPixels);
        yv::RunLoop::main().post([showBlurred = std::move(showBlurred), blurred]() mutable { showBlurred(blurred); });
    });
}

void YVImageView::showCachedImage(const std::shared_ptr<UIImage>& image) { show(image); }

void YVImageView::showPlaceholderImage(const std::shared_ptr<UIImage>& image) { show(image); }

void YVImageView::showDownloadedImage(const std::shared_ptr<UIImage>& image) {
    auto keep = self<YVImageView>();  // the delegate may drop the view
    if (auto d = delegate_.lock()) d->didGetImage(image);
    show(image);
}
