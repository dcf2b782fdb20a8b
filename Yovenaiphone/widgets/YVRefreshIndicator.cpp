/*
 * Builds two stacked picture views, a logo and a ring, and spins only the ring through a layer
 * animation. Visibility follows the calls: hidden from construction, shown by startAnimating,
 * hidden again by stopAnimating.
 */
#include "Yovenaiphone/widgets/YVRefreshIndicator.h"

#include <cmath>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"

YVRefreshIndicator::YVRefreshIndicator(const CGRect& frame, int64_t indicatorStyle) : UIView(frame) {
    const bool dark = indicatorStyle == 2;
    logoImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, 30, 30));
    logoImgView->setImage(UIImage::imageNamed(dark ? "loading_logo.png" : "loading_logo_white.png"));
    addSubview(logoImgView);
    circleImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, 30, 30));
    circleImgView->setImage(UIImage::imageNamed(dark ? "loading_circle.png" : "loading_circle_white.png"));
    addSubview(circleImgView);
    setHidden(true);
}

void YVRefreshIndicator::startAnimating() {
    setHidden(false);
    auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    rotation->toValue = 2 * M_PI;
    rotation->duration = 0.7;
    rotation->cumulative = true;
    // 2 to the power 63 repeats of 0.7 seconds stand for an endless spin, so the ring needs no
    // timer to restart it.
    rotation->repeatCount = std::pow(2.0f, 63.0f);
    // The fixed key makes a repeated start replace the running animation instead of adding a
    // second one.
    circleImgView->layer()->addAnimation(rotation, kRotationAnimationKey);
}

void YVRefreshIndicator::stopAnimating() { setHidden(true); }
