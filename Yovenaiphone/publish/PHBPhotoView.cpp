/*
 * Builds one zoomable page and funnels its pictures, local or remote, into a single image view.
 * Both URL overloads end in loadImageWithURL, and the hooks overridden for cached and placeholder
 * pictures lead back to setImage, while loadingChanged drives the spinner.
 */
#include "Yovenaiphone/publish/PHBPhotoView.h"

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

PHBPhotoView::PHBPhotoView(const CGRect& frame) : UIScrollView(frame) {
    maximumZoomScale = kMaximumZoomScale;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    imageView_ = std::make_shared<UIImageView>(CGRect{CGPointZero, frame.size});
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(imageView_);
    spinner_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Placed by the screen's size, not the frame's, with 40 points taken off the height: on a 320
    // × 480 screen the centre is (160, 220).
    spinner_->setCenter(CGPointMake(screen.size.width / 2, (screen.size.height - 40) / 2));
    addSubview(spinner_);
}

void PHBPhotoView::setImage(const std::shared_ptr<UIImage>& image) { imageView_->setImage(image); }

// Without a placeholder, null is passed on as the picture to show meanwhile.
void PHBPhotoView::setImageWithURL(const std::optional<std::string>& URL) { setImageWithURL(URL, nullptr); }

void PHBPhotoView::setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder) {
    loadImageWithURL(URL, placeholder, self<PHBPhotoView>());
}

void PHBPhotoView::startLoading() { spinner_->startAnimating(); }

void PHBPhotoView::stopLoading() { spinner_->stopAnimating(); }

void PHBPhotoView::loadingChanged(bool loading) {
    if (loading)
        startLoading();
    else
        stopLoading();
}
