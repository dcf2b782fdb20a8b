#pragma once
// One kind of particle of an emitter layer (CAEmitterLayer.h): how many are born per second,
// how long they live, and how they move, turn, grow and fade. Ranges spread a value evenly
// over value ± range for each particle; speeds change a value per second of a particle's life.
// Angles are radians; an emission longitude of 0 points along +x, positive angles turn
// towards +y (down on the screen).
#include <memory>
#include <string>

#include "platform/foundation/Badge.h"
#include "platform/foundation/NSObject.h"
#include "platform/graphics/UIColor.h"

class UIImage;
class CAEmitterLayer;

class CAEmitterCell : public NSObject {
public:
    static std::shared_ptr<CAEmitterCell> emitterCell() { return std::make_shared<CAEmitterCell>(); }

    std::string name;
    bool enabled = true;

    // Particles per second (multiplied by the layer's birth rate). Setting it starts or stops
    // emission at the run loop's present time.
    float birthRate() const { return birthRate_; }
    void setBirthRate(float rate);

    float lifetime = 0;
    float lifetimeRange = 0;
    double emissionLongitude = 0;
    double emissionRange = 0;
    double velocity = 0;
    double velocityRange = 0;
    double xAcceleration = 0;
    double yAcceleration = 0;
    double scale = 1;
    double scaleRange = 0;
    double scaleSpeed = 0;
    double spin = 0;
    double spinRange = 0;
    // Its alpha is each particle's starting opacity; the picture is drawn in its own colours
    // (the effects of the application use white).
    UIColorRef color = UIColor::whiteColor();
    float alphaRange = 0;
    float alphaSpeed = 0;
    // The picture of each particle, drawn at its size in points times the particle's scale.
    std::shared_ptr<UIImage> contents;

    // The layer that emits this cell (the last one it was given to).
    void setEmitterLayer(yv::Badge<CAEmitterLayer>, const std::shared_ptr<CAEmitterLayer>& layer) { layer_ = layer; }

private:
    float birthRate_ = 0;
    std::weak_ptr<CAEmitterLayer> layer_;
};
