/*
 * Builds two stacked discs and drives them with endless Core Animation layer animations. The
 * makers construct the dot and then call build, which creates the discs and starts the pulse. The
 * constructor alone leaves both discs null, and starting or stopping dereferences them, so a dot
 * must come from create or createWithCoder.
 */
#include "Yovenaiphone/widgets/YVFestivalDot.h"

#include <cmath>

#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"

namespace {
std::shared_ptr<UIView> makeDisc(const CGRect& dotFrame, const UIColorRef& color) {
    auto disc = std::make_shared<UIView>(CGRectMake(0, 0, YVFestivalDot::kDiscSize, YVFestivalDot::kDiscSize));
    // The centre is computed once from the frame's size: a 20 × 20 dot puts it at (10, 10).
    disc->setCenter(CGPointMake(dotFrame.size.width / 2, dotFrame.size.height / 2));
    disc->setBackgroundColor(color);
    disc->layer()->setCornerRadius(YVFestivalDot::kDiscSize / 2);
    return disc;
}

std::shared_ptr<CABasicAnimation> endless(const char* keyPath, double from, double to, double duration, bool reverses) {
    auto a = CABasicAnimation::animationWithKeyPath(keyPath);
    a->fromValue = from;
    a->toValue = to;
    a->duration = duration;
    a->repeatCount = HUGE_VALF;
    // A reversing animation plays its duration forward and then again backward, so one second each
    // way makes a two-second cycle.
    a->autoreverses = reverses;
    return a;
}
}  // namespace

YVFestivalDot::YVFestivalDot(const CGRect& frame) : UIView(frame) {}

std::shared_ptr<YVFestivalDot> YVFestivalDot::create(const CGRect& frame) {
    auto dot = std::make_shared<YVFestivalDot>(frame);
    dot->build();
    return dot;
}

std::shared_ptr<YVFestivalDot> YVFestivalDot::createWithCoder(const CGRect& frame) { return create(frame); }

void YVFestivalDot::build() {
    blackView = makeDisc(frame(), UIColor::blackColor());
    addSubview(blackView);
    // Added second, the white disc lies above the black one.
    whiteView = makeDisc(frame(), UIColor::whiteColor());
    addSubview(whiteView);
    startAnimation();
}

void YVFestivalDot::startAnimation() {
    // Scale and opacity share 1.5 seconds, so the black disc is fully transparent when it reaches
    // 20 points, which hides the jump back to 5.
    theAnimationB = endless("transform.scale", 1.0, 4.0, 1.5, false);
    theAnimationB2 = endless("opacity", 0.7, 0.0, 1.5, false);
    theAnimationW = endless("transform.scale", 1.0, 1.5, 1.0, true);
    // The same keys replace the running pulse, so a second start leaves one set running.
    blackView->layer()->addAnimation(theAnimationB, kBlackScaleKey);
    blackView->layer()->addAnimation(theAnimationB2, kBlackOpacityKey);
    whiteView->layer()->addAnimation(theAnimationW, kWhiteScaleKey);
}

void YVFestivalDot::stopAnimation() {
    blackView->layer()->removeAnimationForKey(kBlackScaleKey);
    blackView->layer()->removeAnimationForKey(kBlackOpacityKey);
    whiteView->layer()->removeAnimationForKey(kWhiteScaleKey);
}
