#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAEmitterCell.h"
#include "platform/uikit/CAEmitterLayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIView.h"
#include "tests/support/TestEnvironment.h"

namespace {
const bool kEmitterReset = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

void advance(double seconds) { yv::RunLoop::main().fastForwardBy(seconds); }
double now() { return yv::RunLoop::main().now(); }

std::shared_ptr<UIImage> dot() { return UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF), 1); }

// The snow of the poem page: a line above the top edge, 2 flakes a second living 90 seconds.
std::shared_ptr<CAEmitterLayer> snow(double width) {
    auto layer = CAEmitterLayer::layer();
    layer->setEmitterPosition({width * 0.5, -30});
    layer->setEmitterSize({width, 0});
    layer->setEmitterMode(kCAEmitterLayerOutline);
    layer->setEmitterShape(kCAEmitterLayerLine);
    auto flake = CAEmitterCell::emitterCell();
    flake->setBirthRate(2);
    flake->lifetime = 90;
    flake->scale = 0.2;
    flake->scaleRange = 0.5;
    flake->velocity = 15;
    flake->velocityRange = 10;
    flake->yAcceleration = 10;
    flake->emissionRange = M_PI / 2;
    flake->spinRange = M_PI / 4;
    flake->alphaRange = 0.5;
    flake->alphaSpeed = 0.8;
    flake->contents = dot();
    layer->setEmitterCells({flake});
    return layer;
}
}  // namespace

TEST(Emitter, BirthsFollowTheRatesOnTheClock) {
    auto layer = snow(320);
    const double start = now();
    struct Step {
        double after;     // seconds since the start
        size_t expected;  // particles alive
    };
    // 2 a second from the start (the first at once), evenly spaced.
    for (const Step& s : {Step{0, 1}, Step{0.4, 1}, Step{0.5, 2}, Step{2.25, 5}, Step{10, 21}})
        EXPECT_EQ(layer->particlesAtTime(start + s.after).size(), s.expected) << s.after;

    // Stopping the layer at 3 s: no births after, those in flight live on to 90 s.
    advance(3);
    layer->setBirthRate(0);
    EXPECT_EQ(layer->particlesAtTime(now()).size(), 6u);
    advance(50);
    EXPECT_EQ(layer->particlesAtTime(now()).size(), 6u);
    advance(38.25);  // 91.25 s: the first three (born at 0, 0.5 and 1 s) are gone
    EXPECT_EQ(layer->particlesAtTime(now()).size(), 3u);
    advance(3);
    EXPECT_TRUE(layer->particlesAtTime(now()).empty());
    // Starting again emits from that moment.
    layer->setBirthRate(1);
    EXPECT_EQ(layer->particlesAtTime(now()).size(), 1u);
    EXPECT_EQ(layer->particlesAtTime(now() + 1.01).size(), 3u);
}

TEST(Emitter, ABurstStartedAndStoppedHalfASecondLater) {
    // The button fireworks: 200 a second for 0.5 s, particles living 0.7 s.
    auto layer = CAEmitterLayer::layer();
    auto fire = CAEmitterCell::emitterCell();
    fire->lifetime = 0.7f;
    fire->velocity = 50;
    fire->yAcceleration = 120;
    layer->setEmitterCells({fire});
    EXPECT_TRUE(layer->particlesAtTime(now() + 1).empty());  // a cell rate of 0 emits nothing
    const double start = now();
    fire->setBirthRate(200);
    yv::RunLoop::main().postDelayed(0.5, [&] {
        layer->setBirthRate(0);
        fire->setBirthRate(0);
    });
    advance(0.25);
    EXPECT_EQ(layer->particlesAtTime(now()).size(), 51u);
    advance(0.5025);  // 100 born in the half second, the first 11 (up to 0.05 s) already dead
    auto alive = layer->particlesAtTime(now());
    EXPECT_EQ(alive.size(), 89u);
    EXPECT_NEAR(alive.front().birthTime, start + 0.055, 1e-9);
    advance(0.5);
    EXPECT_TRUE(layer->particlesAtTime(now()).empty());
}

TEST(Emitter, TheSameSeedGivesTheSameParticles) {
    auto a = snow(320), b = snow(320);
    advance(5);
    auto pa = a->particlesAtTime(now()), pb = b->particlesAtTime(now());
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].position, pb[i].position);
        EXPECT_EQ(pa[i].scale, pb[i].scale);
    }
    // Flakes start on the line above the top edge, across the width, and fall.
    for (const auto& p : a->particlesAtTime(a->particlesAtTime(now()).front().birthTime)) {
        EXPECT_GE(p.position.x, 0);
        EXPECT_LE(p.position.x, 320);
    }
    for (const auto& p : pa) {
        EXPECT_GT(p.position.y + 0.001, -30 - 25 * p.age);  // within the speed range
        EXPECT_GE(p.scale, 0);
        EXPECT_LE(p.alpha, 1);
    }
    auto c = snow(320);
    c->seed = 7;
    EXPECT_NE(c->particlesAtTime(now() + 5)[0].position, a->particlesAtTime(now())[0].position);
}

TEST(Emitter, ParticlesAreDrawnWhereTheyAre) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto layer = CAEmitterLayer::layer();
    layer->setEmitterPosition({50, 50});
    auto cell = CAEmitterCell::emitterCell();
    cell->contents = UIImage::imageWithPixels(10, 10, std::vector<uint32_t>(100, 0xFFFF0000), 1);
    cell->lifetime = 10;
    cell->setBirthRate(1);
    layer->setEmitterCells({cell});
    view->layer()->insertSublayerAtIndex(layer, 0);
    auto canvas = yv::UIRender::renderView(*view, 1);
    auto at = [&](int x, int y) { return canvas->pixelData()[y * canvas->pixelWidth() + x]; };
    EXPECT_EQ(at(50, 50), 0xFFFF0000u);  // a still particle on the emitter point
    EXPECT_EQ(at(10, 10), 0u);
    layer->removeFromSuperlayer();
    EXPECT_EQ(yv::UIRender::renderView(*view, 1)->pixelData()[50 * 100 + 50], 0u);
}
