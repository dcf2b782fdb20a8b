/*
 * Shows one picture in a scroll view and derives its zoom limits from the picture and the bounds.
 * A new picture, set directly or reported by the picture view after a remote load, goes through
 * setOriginalImage to displayImage, which resets the zoom, sizes the content and then computes the
 * limits. Layout then centres whatever is smaller than the bounds.
 */
#include "TMCommon/TMUI/TMZoomingImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIScreen.h"

// The delegates are set here and not in the constructor because they need a shared pointer to the
// finished view. The private Token keeps other code from constructing a view without them.
std::shared_ptr<TMZoomingImageView> TMZoomingImageView::createWithFrame(const CGRect& frame) {
    auto view = std::make_shared<TMZoomingImageView>(Token{}, frame);
    view->imageView->setDelegate(view);
    view->setDelegate(view);
    return view;
}

TMZoomingImageView::TMZoomingImageView(Token, const CGRect& frame) : UIScrollView(frame) {
    imageView = std::make_shared<TMImageView>(CGRectZero);
    // The user zooms the photo in on purpose, past its pixels.
    imageView->allowsEnlargedPicture = true;
    addSubview(imageView);
    setBackgroundColor(UIColor::blackColor());
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    decelerationRate = UIScrollViewDecelerationRateFast;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bounces = true;
    alwaysBounceHorizontal = true;
    alwaysBounceVertical = true;
}

void TMZoomingImageView::setOriginalImage(std::shared_ptr<UIImage> image) {
    if (image != originalImage_) originalImage_ = std::move(image);
    if (!originalImage_) {
        imageView->setImage(nullptr);
        return;
    }
    // Runs for the same picture too, so setting it again returns the view to its minimum zoom.
    displayImage();
}

void TMZoomingImageView::displayImage() {
    if (!originalImage_) return;
    // A picture view still showing an earlier picture would show it in the new picture's frame.
    if (imageView->image() != originalImage_) imageView->setImage(originalImage_);
    maximumZoomScale = 1;
    minimumZoomScale = 1;
    // The zoom goes back to 1 before the frame is set, so the frame and content size are in
    // unscaled picture points.
    setZoomScale(1);
    setContentSize(CGSizeZero);
    const CGSize size = originalImage_->size();
    imageView->setFrame(CGRect{CGPointZero, size});
    setContentSize(size);
    setMaxMinZoomScalesForCurrentBounds();
    setNeedsLayout();
}

void TMZoomingImageView::setMaxMinZoomScalesForCurrentBounds() {
    maximumZoomScale = 1;
    minimumZoomScale = 1;
    // At zoom 1 the picture view's frame has the picture's own size, which the ratios below rely
    // on. The limits are opened to 1 first so that this zoom lies within them.
    setZoomScale(1);
    if (!imageView->image()) return;
    const CGSize b = bounds().size;
    const CGSize i = imageView->frame().size;
    if (!(i.width > 0) || !(i.height > 0)) return;
    double minScale = 1;
    double maxScale = 4;
    if (zoomingImageType == 0) {
        const double x = b.width / i.width;
        const double y = b.height / i.height;
        // In bounds of 320 × 480, a 640 × 480 picture gives 0.5 and 1, so 0.5 makes it fit whole;
        // a 200 × 150 picture gives 1.6 and 3.2 and stays at 1.
        minScale = (x > 1 && y > 1) ? 1.0 : std::min(x, y);
    } else {
        // The larger ratio makes both sides cover the crop area: 1000 × 500 gives 0.32 and 0.66,
        // and at 0.66 the picture measures 660 × 330.
        minScale = std::max(kCropAreaWidth / i.width, kCropAreaHeight / i.height);
        maxScale = 8;
    }
    const double screenScale = UIScreen::mainScreen()->scale();
    if (screenScale > 0) maxScale /= screenScale;
    // A 50 × 50 picture in crop mode needs 6.6, while 8 on a screen of scale 2 leaves 4; the
    // maximum then rises to 6.6.
    maxScale = std::max(maxScale, minScale);
    maximumZoomScale = maxScale;
    minimumZoomScale = minScale;
    setZoomScale(minScale);
    CGRect f = imageView->frame();
    f.origin = CGPointZero;
    imageView->setFrame(f);
    layoutSubviews();
}

void TMZoomingImageView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    const CGSize b = bounds().size;
    CGRect f = imageView->frame();
    // Rounding down keeps the origin on whole points: a width of 213 in 320 gives 53, not 53.5.
    const double x = f.size.width < b.width ? std::floor((b.width - f.size.width) * 0.5) : 0;
    const double y = f.size.height < b.height ? std::floor((b.height - f.size.height) * 0.5) : 0;
    const CGRect centred{{x, y}, f.size};
    if (centred != f) imageView->setFrame(centred);
}

void TMZoomingImageView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<TMZoomingImageView>();  // a zoom may reach the delegate, which may drop us
    for (const auto& touch : touches) {
        if (touch && touch->tapCount() == 2) {
            handleDoubleTap(touch.get());
            break;
        }
    }
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void TMZoomingImageView::handleDoubleTap(UITouch* touch) {
    if (!touch) return;
    // When both limits are equal this branch is taken at that zoom, and the picture stays as it
    // is.
    if (zoomScale() == maximumZoomScale) {
        setZoomScale(minimumZoomScale, true);
        return;
    }
    // The point of the picture under the finger, in the zoomed view's own coordinates.
    const CGPoint p = touch->locationInView(imageView.get());
    // A rectangle of one point asks for far more zoom than allowed, so the maximum limit decides
    // the result.
    zoomToRect(CGRectMake(p.x, p.y, 1, 1), true);
}

std::shared_ptr<UIView> TMZoomingImageView::viewForZoomingInScrollView(UIScrollView*) { return imageView; }

void TMZoomingImageView::remoteImageLoaded(TMImageView* view) {
    // The picture view already holds this picture, so displayImage only lays it out.
    if (view) setOriginalImage(view->image());
}
