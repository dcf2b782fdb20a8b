#pragma once
// What the two particle views share: their emitter's settings (one row of the effects' table)
// and building and dropping the emitter in a view's layer.
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class UIView;
class CAEmitterLayer;
class CAEmitterCell;

struct YVSnowEmitterSettings {
    CGPoint position;
    CGSize size;
    std::string shape;
    float birthRate = 0;
    float lifetime = 0;
    double scale = 0, scaleRange = 0;
    double velocity = 0, velocityRange = 0;
    double xAcceleration = 0, yAcceleration = 0;
    double emissionRange = 0, spinRange = 0;
    std::string contents;
    float alphaRange = 0, alphaSpeed = 0;
};

// A new emitter layer and cell with the settings (outline mode, opaque white cell, a white
// shadow of opacity 1, radius 0 and offset (0, 1)), the layer inserted below every other sublayer
// of the view's layer.
void YVBuildSnowEmitter(UIView& view, const YVSnowEmitterSettings& settings, std::shared_ptr<CAEmitterLayer>& layer,
                        std::shared_ptr<CAEmitterCell>& cell);
// Removes the layer from its superlayer and drops both.
void YVDropSnowEmitter(std::shared_ptr<CAEmitterLayer>& layer, std::shared_ptr<CAEmitterCell>& cell);
