/*
 * Builds a zoomable page from an image view and a spinner, and turns touches into zooming or a
 * delayed chrome toggle. Directly set pictures and the loader's cached and placeholder pictures go
 * through setImage, while loadingChanged drives the spinner. The two touch handlers share
 * pendingTap_: touchesEnded schedules the single tap, and touchesBegan revokes it when a second
 * tap follows in time.
 */
#include "Yovenaiphone/widgets/PHBPhotoView.h"

#include <cmath>

#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

PHBPhotoView::PHBPhotoView(const CGRect& frame) : UIScrollView(frame) {
    maximumZoomScale = kMaximumZoomScale;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    loadSubviewsWithFrame(frame);
}

std::shared_ptr<PHBPhotoView> PHBPhotoView::create(const CGRect& frame) {
    auto page = std::make_shared<PHBPhotoView>(frame);
    // Setting the page as its own delegate needs a shared owner, which does not exist until the
    // constructor has returned. Without it viewForZoomingInScrollView would not be asked for the
    // view to zoom.
    page->setDelegate(page);
    return page;
}

void PHBPhotoView::loadSubviewsWithFrame(const CGRect& frame) {
    imageView_ = std::make_shared<UIImageView>(CGRect{CGPointZero, frame.size});
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    // A photo viewer: the photo fills the screen and zooms in past its pixels on purpose.
    imageView_->allowsEnlargedPicture = true;
    addSubview(imageView_);
    spinner_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The spinner sits on the scroll view, not on the image view, so zooming does not scale it. On
    // a 320 by 480 screen its centre is (160, 220), 20 points above the middle.
    spinner_->setCenter(CGPointMake(screen.size.width / 2, (screen.size.height - 40) / 2));
    addSubview(spinner_);
}

void PHBPhotoView::setImage(const std::shared_ptr<UIImage>& image) { imageView_->setImage(image); }

void PHBPhotoView::setImageWithURL(const std::optional<std::string>& URL) { setImageWithURL(URL, nullptr); }

void PHBPhotoView::setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder) {
    loadImageWithURL(URL, placeholder, self<PHBPhotoView>());
}

void PHBPhotoView::loadingChanged(bool loading) {
    if (loading)
        startLoading();
    else
        stopLoading();
}

// A late failure for an address that has since been replaced is ignored, so it cannot end the
// newer load.
void PHBPhotoView::webImageManagerDidFailWithError(yv::RemoteImageManager*, const std::string& URL,
                                                   const std::optional<NSError>&) {
    // A spinner that turns for ever would say the picture is still coming.
    if (loadingURL() && *loadingURL() == URL) cancelCurrentImageLoad();
}

void PHBPhotoView::startLoading() { spinner_->startAnimating(); }

void PHBPhotoView::stopLoading() { spinner_->stopAnimating(); }

bool PHBPhotoView::isZoomed() const { return zoomScale() != minimumZoomScale; }

void PHBPhotoView::turnOffZoom() {
    if (isZoomed()) setZoomScale(minimumZoomScale, true);
}

void PHBPhotoView::toggleChromeDisplay() {
    if (auto browser = scroller.lock()) browser->toggleChromeDisplay();
}

std::shared_ptr<UIView> PHBPhotoView::viewForZoomingInScrollView(UIScrollView*) { return imageView_; }

void PHBPhotoView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Both tests hold only when the minimum scale is itself 1. Setting the frame at another scale
    // would disturb the zoomed picture.
    if (!isZoomed() && zoomScale() == 1) imageView_->setFrame(bounds());
}

void PHBPhotoView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    const auto& touch = touches.front();
    if (touch->tapCount() != 2) return;
    pendingTap_.cancel();
    if (isZoomed()) {
        turnOffZoom();
        return;
    }
    const CGPoint p = touch->locationInView(imageView_.get());
    const CGSize size = bounds().size;
    // The area to show at full zoom: bounds of 320 by 480 at scale 5 give 64 by 96, centred on the
    // touch.
    const double w = size.width / maximumZoomScale, h = size.height / maximumZoomScale;
    zoomToRect(CGRectMake(p.x - w / 2, p.y - h / 2, w, h), true);
}

void PHBPhotoView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    const auto& touch = touches.front();
    // The second touch of a double tap ends with a count of 2, so it schedules no toggle.
    if (touch->tapCount() != 1 || touch->view().get() != this) return;
    pendingTap_.cancel();
    yv::RunLoop::main().postDelayed(kSingleTapDelay, pendingTap_.bind(this, &PHBPhotoView::toggleChromeDisplay));
}
