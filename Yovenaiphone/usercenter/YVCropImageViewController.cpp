#include "Yovenaiphone/usercenter/YVCropImageViewController.h"

#include <cmath>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMImageUtility.h"
#include "TMCommon/TMUI/TMZoomingImageView.h"
#include "Yovenaiphone/data/UIImageResize.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {

// One premultiplied ARGB pixel of the picture at (px, py) in pixels, bilinear; transparent
// outside the picture.
uint32_t cropSample(const std::vector<uint32_t>& pixels, int w, int h, double px, double py) {
    const double fx = px - 0.5, fy = py - 0.5;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    double acc[4] = {0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int x = x0 + i, y = y0 + j;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const double weight = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            for (int c = 0; c < 4; ++c) acc[c] += weight * ((p >> (24 - 8 * c)) & 0xFF);
        }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<uint32_t>(std::lround(std::clamp(acc[c], 0.0, 255.0))) << (24 - 8 * c);
    return out;
}

}  // namespace

std::shared_ptr<YVCropImageView> YVCropImageView::createWithFrame(const CGRect& frame) {
    auto view = std::make_shared<YVCropImageView>(Token{}, frame);
    const CGRect b = view->bounds();
    view->zoomingImageView = TMZoomingImageView::createWithFrame(b);
    view->zoomingImageView->zoomingImageType = 1;
    view->addSubview(view->zoomingImageView);
    view->maskView = std::make_shared<UIImageView>(b);
    view->maskView->setImage(UIImage::imageNamed("mask.png"));
    view->maskView->setContentMode(UIViewContentMode::Center);
    view->maskView->setUserInteractionEnabled(false);
    view->addSubview(view->maskView);
    return view;
}

YVCropImageView::YVCropImageView(Token, const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::blackColor());
}

YVCropImageViewController::YVCropImageViewController() = default;

bool YVCropImageViewController::isTallScreen() {
    const CGSize mode = UIScreen::mainScreen()->currentMode().size;
    return mode.width == 640 && mode.height == 1136;
}

CGRect YVCropImageViewController::zoomingFrame() { return CGRectMake(10, isTallScreen() ? 135 : 80, 300, 300); }

CGRect YVCropImageViewController::cropSquare() {
    return CGRectMake(0, isTallScreen() ? 124 : 80, kCropSide, kCropSide);
}

void YVCropImageViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setFrame(UIScreen::mainScreen()->bounds());
    root->setBackgroundColor(UIColor::blackColor());
    auto me = self<YVCropImageViewController>();
    overlayView = std::make_shared<UIImageView>(UIScreen::mainScreen()->bounds());
    overlayView->setImage(UIImage::imageNamed(isTallScreen() ? "resizingMaskB.png" : "resizingMask.png"));
    // The overlay only dims: pinch, drag and double tap go through it to the picture.
    overlayView->setUserInteractionEnabled(false);
    root->addSubview(overlayView);

    backButton = UIButton::buttonWithType(UIButtonType::Custom);
    backButton->setFrame(CGRectMake(30, 409, 43, 43));
    backButton->setImage(UIImage::imageNamed("buttonBack.png"), UIControlStateNormal);
    backButton->addTarget(me, &YVCropImageViewController::cancelCrop, UIControlEventTouchUpInside);
    root->addSubview(backButton);

    doneButton = UIButton::buttonWithType(UIButtonType::Custom);
    doneButton->setFrame(CGRectMake(247, 409, 43, 43));
    doneButton->setImage(UIImage::imageNamed("buttonDone.png"), UIControlStateNormal);
    doneButton->addTarget(me, &YVCropImageViewController::cropFinished, UIControlEventTouchUpInside);
    root->addSubview(doneButton);
}

void YVCropImageViewController::updateTargetImage(const std::shared_ptr<UIImage>& image) {
    if (!cropImageView) {
        auto root = view();
        cropImageView = YVCropImageView::createWithFrame(root->bounds());
        cropImageView->setClipsToBounds(false);
        cropImageView->zoomingImageView->setClipsToBounds(false);
        cropImageView->zoomingImageView->setFrame(zoomingFrame());
        // The zooming view is not the crop square: at its own limits a dragged picture would
        // rest with black inside the circle (10 points on a side). Its limits are the square's
        // edges instead, so a picture dragged past them springs back to cover the whole square.
        const CGRect frame = zoomingFrame(), square = cropSquare();
        cropImageView->zoomingImageView->setContentInset(UIEdgeInsetsMake(
            square.origin.y - frame.origin.y, square.origin.x - frame.origin.x,
            CGRectGetMaxY(frame) - CGRectGetMaxY(square), CGRectGetMaxX(frame) - CGRectGetMaxX(square)));
        root->insertSubviewAtIndex(cropImageView, 0);
    }
    auto& zooming = *cropImageView->zoomingImageView;
    zooming.setOriginalImage(image);
    if (!image) return;
    // The zooming view shows a new picture from its top-left corner, 10 points right of the crop
    // square's left edge (and on a tall screen 11 points below its top): a photo framed as it
    // came would be cut flat there. It starts centred under the square instead; the zoom floor
    // makes it cover at least 320 × 330 points, so the circle takes in nothing but the picture.
    const CGRect frame = zooming.frame(), square = cropSquare();
    const CGSize shown = zooming.imageView->frame().size;
    zooming.setContentOffset(CGPointMake(frame.origin.x - square.origin.x + (shown.width - square.size.width) / 2,
                                         frame.origin.y - square.origin.y + (shown.height - square.size.height) / 2));
}

void YVCropImageViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true, false);
        // The whole stack moves 20 points up, as designed, and is as much taller, so that it
        // still reaches the screen's bottom edge (the phone's window showed black there).
        CGRect f = UIScreen::mainScreen()->bounds();
        f.origin.y = -20;
        f.size.height += 20;
        nav->view()->setFrame(f);
    }
}

void YVCropImageViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

std::shared_ptr<UIImage> YVCropImageViewController::getTransformedImage() const {
    if (!cropImageView) return nullptr;
    const auto& zooming = cropImageView->zoomingImageView;
    const auto picture = zooming->originalImage();
    if (!picture || !zooming->imageView) return nullptr;
    const double s = zooming->zoomScale();
    const CGSize size = picture->size();
    if (s <= 0 || size.width <= 0 || size.height <= 0) return nullptr;
    const double W = size.width * s, H = size.height * s;
    const double dy = isTallScreen() ? -11 : 0;
    const CGPoint centre = zooming->imageView->center();
    const CGPoint offset = zooming->contentOffset();
    const double x = centre.x - W / 2 - offset.x;
    const double y = centre.y - H / 2 - offset.y;
    const CGRect rect = CGRectMake(-10 - x, dy - y, kCropSide, kCropSide);

    // Only the part under the crop square is sampled from the picture: drawing the whole picture
    // at the zoomed size would need a bitmap of hundreds of megabytes at the largest zoom.
    int pw = 0, ph = 0;
    const auto pixels = picture->orientedPixels(&pw, &ph);
    const double pixelsPerPoint = pw / size.width / s;
    const int side = static_cast<int>(kCropSide);
    std::vector<uint32_t> cut(static_cast<size_t>(side) * side);
    for (int v = 0; v < side; ++v)
        for (int u = 0; u < side; ++u)
            cut[static_cast<size_t>(v) * side + u] = cropSample(
                pixels, pw, ph, (rect.origin.x + u + 0.5) * pixelsPerPoint, (rect.origin.y + v + 0.5) * pixelsPerPoint);
    auto square = UIImage::imageWithPixels(side, side, std::move(cut));
    return TMImageUtility::imageByCropping(square, CGRectMake(0, 0, kCropSide, kCropSide));
}

std::vector<uint8_t> YVCropImageViewController::uploadBytes() const {
    auto selected = getSelectedImage();
    if (!selected) return {};
    auto small =
        resizedImageInterpolationQuality(selected, CGSizeMake(kUploadSide, kUploadSide), CGInterpolationQuality::High);
    return small ? small->pngData() : std::vector<uint8_t>{};
}

void YVCropImageViewController::cropFinished() {
    auto bytes = uploadBytes();
    if (submitter) submitter->setDelegate(nullptr);
    submitter = YVProfileUpdate::makeSubmitter({}, self<YVCropImageViewController>());
    submitter->addDataForKey(std::move(bytes), kPhotoKey);
    YVProfileUpdate::start(submitter);
}

void YVCropImageViewController::onUpdateFinished(const std::optional<std::string>& failure) {
    YVProfileUpdate::finish(failure);
    if (failure) return;
    auto keep = self<YVCropImageViewController>();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    if (auto d = delegate.lock()) d->cropFinished(this);
}

void YVCropImageViewController::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                                 const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != submitter.get()) return;
    onUpdateFinished(YVProfileUpdate::failureText(result));
}

void YVCropImageViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    if (!from || from != submitter.get()) return;
    onUpdateFinished(error.localizedDescription);
}

void YVCropImageViewController::cancelCrop() {
    auto keep = self<YVCropImageViewController>();
    auto app = UIApplication::sharedApplication();
    app->setStatusBarHidden(false);
    auto nav = navigationController();
    if (nav) nav->setNavigationBarHidden(false, false);
    if (auto d = delegate.lock()) d->cropCanceled(this);
    if (nav) {
        nav->view()->setFrame(UIScreen::mainScreen()->bounds());
        nav->popViewControllerAnimated(true);
    }
    app->setStatusBarHidden(false);
    if (cropImageView) cropImageView->zoomingImageView->setOriginalImage(nullptr);
}
