/*
 * Configures a snow emitter across the view's width and releases it when the view goes away.
 */
#include "Yovenaiphone/widgets/FCASSnowView.h"

#include <numbers>

#include "Yovenaiphone/widgets/YVSnowEmitter.h"

FCASSnowView::FCASSnowView(const CGRect& frame) : UIView(frame) {
    const double W = bounds().size.width;
    YVSnowEmitterSettings s;
    // Centre W / 2 and width W make the line span the view from edge to edge.
    s.position = CGPointMake(W * 0.5, -30);
    s.size = CGSizeMake(W, 0);
    s.shape = kCAEmitterLayerLine;
    // Two births a second with 90 seconds of life level off at about 180 flakes.
    s.birthRate = 2;
    s.lifetime = 90;
    s.scale = 0.2;
    s.scaleRange = 0.5;
    s.velocity = 15;
    s.velocityRange = 10;
    s.yAcceleration = 10;
    s.emissionRange = std::numbers::pi / 2;
    s.spinRange = std::numbers::pi / 4;
    s.contents = "snow.png";
    s.alphaRange = 0.5;
    s.alphaSpeed = 0.8;
    YVBuildSnowEmitter(*this, s, snowEmitter, snowflake);
}

void FCASSnowView::willMoveToSuperview(UIView* newSuperview) {
    // A null superview means removal; a move to another parent keeps the snow.
    if (!newSuperview) YVDropSnowEmitter(snowEmitter, snowflake);
    UIView::willMoveToSuperview(newSuperview);
}

void FCASSnowView::removeFromSuperview() {
    YVDropSnowEmitter(snowEmitter, snowflake);
    UIView::removeFromSuperview();
}
