/*
 * Configures one emitter layer and one spark cell from the view's width, then turns the sparks on
 * and off through their birth rates. start raises both rates and posts stop to the main run loop
 * through a weak binding. Both ways out of the superview drop the emitter before the base class
 * acts.
 */
#include "Yovenaiphone/widgets/SnowFallForButtonView.h"

#include <numbers>

#include "Yovenaiphone/widgets/YVSnowEmitter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"

SnowFallForButtonView::SnowFallForButtonView(const CGRect& frame) : UIView(frame) {
    const double W = bounds().size.width;
    YVSnowEmitterSettings s;
    s.position = CGPointMake(W / 7, 15);
    s.size = CGSizeMake(W, 0);
    s.shape = kCAEmitterLayerCircle;
    s.birthRate = birthRate;
    s.lifetime = 0.7f;
    s.scale = 0.4;
    s.scaleRange = 0.3;
    s.velocity = 50;
    s.velocityRange = 10;
    s.xAcceleration = -20;
    s.yAcceleration = 120;
    s.emissionRange = -1.3 * std::numbers::pi;
    s.spinRange = std::numbers::pi / 4;
    s.contents = "DazFire.png";
    s.alphaRange = 0.5;
    s.alphaSpeed = 1.8f;
    YVBuildSnowEmitter(*this, s, snowEmitter, snowflake);
}

// With starts at 0 and 0.3 seconds, the first stop falls at 0.5 and ends both bursts; the one at
// 0.8 finds the rates already zero.
void SnowFallForButtonView::start() {
    // The layer's rate multiplies the cell's: 1 × 200 gives 200 sparks a second. stop zeroes both,
    // so both must be restored.
    if (snowEmitter) snowEmitter->setBirthRate(1);
    if (snowflake) snowflake->setBirthRate(birthRate);
    // Every start ends its own burst; a later start does not extend an earlier one.
    yv::RunLoop::main().postDelayed(kBurstSeconds, yv::weakBind(this, &SnowFallForButtonView::stop));
}

void SnowFallForButtonView::stop() {
    if (snowEmitter) snowEmitter->setBirthRate(0);
    if (snowflake) snowflake->setBirthRate(0);
}

void SnowFallForButtonView::willMoveToSuperview(UIView* newSuperview) {
    if (!newSuperview) YVDropSnowEmitter(snowEmitter, snowflake);
    UIView::willMoveToSuperview(newSuperview);
}

void SnowFallForButtonView::removeFromSuperview() {
    YVDropSnowEmitter(snowEmitter, snowflake);
    UIView::removeFromSuperview();
}
