#pragma once
// A particle emitter layer. Particles are a pure function of the run loop's clock: each cell
// emits at (layer birth rate × cell birth rate) particles per second from the moment that
// product becomes positive, evenly spaced in time, until it drops to 0 (at the moment the rate
// is set; particles in flight then live out their lifetime). Each particle's starting place on
// the emitter shape, direction, speed, lifetime, scale, spin and opacity come from a random
// source seeded with `seed`, the cell's index and the particle's number, so the same seed and
// the same clock give the same picture. A particle moves as p0 + v t + a t² / 2.
//
// Shapes (at emitterPosition, of emitterSize): point; line (along x, emitterSize.width long);
// rectangle; circle (diameter emitterSize.width). Mode outline emits on the shape's edge,
// surface and points inside it. Coordinates are the layer's own (with a zero-sized layer, the
// superlayer's). Drawing is the layer's drawInContext: each live particle's picture centred
// on it, scaled, turned and faded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/uikit/CALayer.h"

class CAEmitterCell;

inline const std::string kCAEmitterLayerPoint = "point";
inline const std::string kCAEmitterLayerLine = "line";
inline const std::string kCAEmitterLayerRectangle = "rectangle";
inline const std::string kCAEmitterLayerCircle = "circle";
inline const std::string kCAEmitterLayerPoints = "points";
inline const std::string kCAEmitterLayerOutline = "outline";
inline const std::string kCAEmitterLayerSurface = "surface";

// One particle at one moment (what is drawn).
struct CAEmitterParticle {
    size_t cellIndex = 0;
    double birthTime = 0;
    double age = 0;
    double lifetime = 0;
    CGPoint position;
    double scale = 1;
    double angle = 0;
    double alpha = 1;
};

class CAEmitterLayer : public CALayer {
public:
    static std::shared_ptr<CAEmitterLayer> layer();
    CAEmitterLayer();
    ~CAEmitterLayer() override;

    const std::vector<std::shared_ptr<CAEmitterCell>>& emitterCells() const { return cells_; }
    void setEmitterCells(std::vector<std::shared_ptr<CAEmitterCell>> cells);

    // Multiplies every cell's birth rate; 1 by default. Setting it starts or stops emission now.
    float birthRate() const { return birthRate_; }
    void setBirthRate(float rate);

    // Particles born after a change use the new geometry; those in flight keep theirs.
    CGPoint emitterPosition() const { return position_; }
    void setEmitterPosition(CGPoint p);
    CGSize emitterSize() const { return size_; }
    void setEmitterSize(CGSize s);
    const std::string& emitterShape() const { return shape_; }
    void setEmitterShape(const std::string& shape);
    const std::string& emitterMode() const { return mode_; }
    void setEmitterMode(const std::string& mode);

    // Multipliers of the cells' values.
    float lifetime = 1;
    float velocity = 1;
    float scale = 1;
    float spin = 1;
    uint32_t seed = 0;

    // The particles alive at `time` (seconds on the run loop's clock), in birth order per cell.
    std::vector<CAEmitterParticle> particlesAtTime(double time) const;

    void drawInContext(yv::Canvas& ctx) override;
    // A cell's report: its birth rate changed.
    void cellBirthRateChanged(yv::Badge<CAEmitterCell>);

private:
    struct Segment;
    void restartEmission();
    CGRect particleArea(const CAEmitterParticle& p) const;

    std::vector<std::shared_ptr<CAEmitterCell>> cells_;
    float birthRate_ = 1;
    CGPoint position_{};
    CGSize size_{};
    std::string shape_ = kCAEmitterLayerPoint;
    std::string mode_ = kCAEmitterLayerPoints;
    std::vector<Segment> segments_;
    uint64_t nextSegmentId_ = 1;
};
