#include "Yovenaiphone/widgets/YVAvatarView.h"

#include "Yovenaiphone/data/UIImageResize.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIScreen.h"

YVAvatarView::YVAvatarView() : YVAvatarView(CGRectZero) {}

YVAvatarView::YVAvatarView(const CGRect& frame) : UIView(frame) {
    avatarView = std::make_shared<TMImageView>(CGRectMake(3, 0, kAvatarSide, kAvatarSide));
    addSubview(avatarView);
    auto l = avatarView->layer();
    l->setCornerRadius(kAvatarSide / 2);
    l->setMasksToBounds(true);
    l->setBorderWidth(0);
    l->setBorderColor(UIColor::whiteColor());
}

void YVAvatarView::layoutSubviews() {
    UIView::layoutSubviews();
    avatarView->layer()->setCornerRadius(kAvatarSide / 2);
}

void YVAvatarView::startLoad(const std::optional<std::string>& URI) {
    // The view hears its picture view's loads from the first one on; it cannot name itself
    // while it is being made.
    avatarView->setDelegate(self<YVAvatarView>());
    avatarView->setURI(URI, UIImage::imageNamed("defaultAvatarLarge.png"));
}

void YVAvatarView::remoteImageLoaded(TMImageView* imageView) {
    if (!imageView || !imageView->image()) return;
    double scale = UIScreen::mainScreen()->scale();
    if (!(scale > 0)) scale = 1;
    const auto side = static_cast<float>(kAvatarSide * scale);
    auto resized =
        resizedImageInterpolationQuality(imageView->image(), CGSizeMake(side, side), CGInterpolationQuality::High);
    if (!resized) return;
    // The redrawn pixels are upright already: they keep the scale, not the old orientation.
    imageView->setImage(resized->imageWithScaleAndOrientation(scale, UIImageOrientation::Up));
}
