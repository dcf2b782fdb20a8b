/*
 * Turns one settings record into a configured particle layer with a single cell and puts it into a
 * view, or takes it out again. The caller owns both pointers and passes the same pair to build and
 * later to drop.
 */
#include "Yovenaiphone/widgets/YVSnowEmitter.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAEmitterCell.h"
#include "platform/uikit/CAEmitterLayer.h"
#include "platform/uikit/UIView.h"

// Both pointers are overwritten without detaching an earlier layer, which would stay in the view;
// drop the old pair before building again.
void YVBuildSnowEmitter(UIView& view, const YVSnowEmitterSettings& s, std::shared_ptr<CAEmitterLayer>& layer,
                        std::shared_ptr<CAEmitterCell>& cell) {
    layer = CAEmitterLayer::layer();
    layer->setEmitterPosition(s.position);
    layer->setEmitterSize(s.size);
    // Outline mode emits particles from the edge of the shape, not from its whole area.
    layer->setEmitterMode(kCAEmitterLayerOutline);
    layer->setEmitterShape(s.shape);

    cell = CAEmitterCell::emitterCell();
    cell->setBirthRate(s.birthRate);
    cell->lifetime = s.lifetime;
    cell->scale = s.scale;
    cell->scaleRange = s.scaleRange;
    cell->velocity = s.velocity;
    cell->velocityRange = s.velocityRange;
    cell->xAcceleration = s.xAcceleration;
    cell->yAcceleration = s.yAcceleration;
    cell->emissionRange = s.emissionRange;
    cell->spinRange = s.spinRange;
    cell->contents = UIImage::imageNamed(s.contents);
    cell->color = UIColor::whiteColor();
    cell->alphaRange = s.alphaRange;
    cell->alphaSpeed = s.alphaSpeed;

    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowOffset(CGSizeMake(0, 1));
    layer->setShadowColor(UIColor::whiteColor());

    layer->setEmitterCells({cell});
    view.layer()->insertSublayerAtIndex(layer, 0);
}

void YVDropSnowEmitter(std::shared_ptr<CAEmitterLayer>& layer, std::shared_ptr<CAEmitterCell>& cell) {
    // Detached first, since the superlayer holds its own reference and would keep showing the
    // layer after the reset.
    if (layer) layer->removeFromSuperlayer();
    layer.reset();
    cell.reset();
}
