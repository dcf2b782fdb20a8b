/*
 * Gives remote picture loading a button to show its results on. The loader gets the button itself
 * and hands pictures back through the two show methods, which both set the image for the normal
 * state. Only a cached picture can also resize the button, when needCrop is set; a placeholder
 * leaves the frame alone.
 */
#include "Yovenaiphone/widgets/YVImageButton.h"

#include <algorithm>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

YVImageButton::YVImageButton() : YVImageButton(CGRectZero) {}

YVImageButton::YVImageButton(const CGRect& frame) : UIButton(frame) {}

YVImageButton::YVImageButton(yv::InterfaceFile file) : UIButton(file.frame) {}

void YVImageButton::setImageWithURL(const std::optional<std::string>& URL) { setImageWithURL(URL, nullptr); }

void YVImageButton::setImageWithURL(const std::optional<std::string>& URL,
                                    const std::shared_ptr<UIImage>& placeholder) {
    loadImageWithURL(URL, placeholder, self<YVImageButton>());
}

void YVImageButton::showCachedImage(const std::shared_ptr<UIImage>& image) {
    setImage(image, UIControlStateNormal);
    if (needCrop) changeFrame(image);
}

void YVImageButton::showPlaceholderImage(const std::shared_ptr<UIImage>& image) {
    setImage(image, UIControlStateNormal);
}

void YVImageButton::changeFrame(const std::shared_ptr<UIImage>& image) {
    if (!image) return;
    const CGSize picture = image->size();
    // The negated comparisons turn away a NaN size as well as zero, before the divisions below.
    if (!(picture.width > 0) || !(picture.height > 0)) return;
    const CGRect f = frame();
    // Single precision, as the ratio was computed.
    const float r = std::min(static_cast<float>(f.size.width) / static_cast<float>(picture.width),
                             static_cast<float>(f.size.height) / static_cast<float>(picture.height));
    const double w = static_cast<float>(picture.width) * r;
    const double h = static_cast<float>(picture.height) * r;
    // A 100 × 80 button with a 200 × 200 picture has r = min(0.5, 0.4) = 0.4 and becomes 80 × 80
    // at x 210. The next fit starts from this smaller frame.
    setFrame(CGRectMake(kRightEdge - w, f.origin.y, w, h));
    // Keeps the button alive during the delegate's call, which may drop the last other reference.
    auto keep = self<YVImageButton>();
    auto d = delegate_.lock();
    if (auto listener = dynamic_cast<YVImageButtonDelegate*>(d.get())) listener->downloadImgFinishWithWidthHeight(w, h);
}

std::shared_ptr<UIImageView> YVImageButton::makeFramePicture(const std::string& name, const CGRect& rect) const {
    auto view = std::make_shared<UIImageView>(rect);
    view->setImage(UIImage::imageNamed(name));
    view->setHidden(isHidden());
    return view;
}
