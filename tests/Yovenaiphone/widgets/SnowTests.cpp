// The particle views on the manual clock: the snowfall's emitter line above the screen and its
// steady flakes, the spark view's half-second bursts, and dropping the emitter on removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>

#include "Yovenaiphone/widgets/FCASSnowView.h"
#include "Yovenaiphone/widgets/SnowFallForButtonView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"

namespace {
double now() { return yv::RunLoop::main().now(); }

size_t alive(const CAEmitterLayer& layer, double at) { return layer.particlesAtTime(at).size(); }
}  // namespace

TEST(Snow, FlakesEnterFromALineAboveTheScreenTwiceASecond) {
    auto window = widgets::keyWindow();
    const double made = now();
    auto snow = std::make_shared<FCASSnowView>(CGRectMake(0, 0, 320, 568));
    snow->setUserInteractionEnabled(false);
    window->addSubview(snow);

    auto layer = snow->snowEmitter;
    auto cell = snow->snowflake;
    ASSERT_TRUE(layer && cell);
    EXPECT_EQ(layer->emitterPosition(), CGPointMake(160, -30));
    EXPECT_EQ(layer->emitterSize(), CGSizeMake(320, 0));
    EXPECT_EQ(layer->emitterShape(), kCAEmitterLayerLine);
    EXPECT_EQ(layer->emitterMode(), kCAEmitterLayerOutline);
    EXPECT_EQ(layer->birthRate(), 1);
    EXPECT_EQ(layer->shadowOpacity(), 1);
    EXPECT_EQ(layer->shadowRadius(), 0);
    EXPECT_EQ(layer->shadowOffset(), CGSizeMake(0, 1));
    EXPECT_EQ(snow->layer()->sublayers().front(), layer);  // below everything else
    EXPECT_EQ(layer->emitterCells(), std::vector<std::shared_ptr<CAEmitterCell>>{cell});
    EXPECT_EQ(cell->birthRate(), 2);
    EXPECT_EQ(cell->lifetime, 90);
    EXPECT_EQ(cell->scale, 0.2);
    EXPECT_EQ(cell->scaleRange, 0.5);
    EXPECT_EQ(cell->velocity, 15);
    EXPECT_EQ(cell->velocityRange, 10);
    EXPECT_EQ(cell->yAcceleration, 10);
    EXPECT_EQ(cell->xAcceleration, 0);
    EXPECT_DOUBLE_EQ(cell->emissionRange, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(cell->spinRange, std::numbers::pi / 4);
    EXPECT_FLOAT_EQ(cell->alphaRange, 0.5f);
    EXPECT_FLOAT_EQ(cell->alphaSpeed, 0.8f);
    ASSERT_TRUE(cell->contents);
    EXPECT_EQ(cell->contents->name(), "snow.png");

    // Two flakes a second from the moment the view is made, each starting on the line.
    widgets::advance(10);
    const auto flakes = layer->particlesAtTime(now());
    EXPECT_EQ(flakes.size(), 21u);  // born at 0, 0.5, …, 10 seconds
    for (const auto& flake : flakes) {
        const double age = flake.age;
        EXPECT_NEAR(flake.birthTime - made, std::round((flake.birthTime - made) * 2) / 2, 1e-9);
        if (age == 0) {
            EXPECT_EQ(flake.position.y, -30);
            EXPECT_GE(flake.position.x, 0);
            EXPECT_LE(flake.position.x, 320);
        }
    }
    // Each lives 90 seconds: after two minutes 180 are in the air.
    widgets::advance(110);
    EXPECT_EQ(alive(*layer, now()), 180u);

    snow->removeFromSuperview();
    EXPECT_FALSE(snow->snowEmitter);
    EXPECT_FALSE(snow->snowflake);
    EXPECT_EQ(layer->superlayer(), nullptr);
    EXPECT_TRUE(snow->layer()->sublayers().empty());
}

// Removing views that were never added still drops their emitters, and nothing breaks later.
TEST(Snow, RemovingAViewThatWasNeverAddedDropsItsEmitter) {
    auto snow = std::make_shared<FCASSnowView>(CGRectMake(0, 0, 320, 568));
    auto layer = snow->snowEmitter;
    ASSERT_TRUE(layer);
    snow->removeFromSuperview();
    EXPECT_FALSE(snow->snowEmitter);
    EXPECT_FALSE(snow->snowflake);
    EXPECT_EQ(layer->superlayer(), nullptr);
    snow->removeFromSuperview();  // twice is no harm

    auto sparks = std::make_shared<SnowFallForButtonView>(CGRectMake(0, 0, 140, 40));
    sparks->start();
    sparks->removeFromSuperview();
    EXPECT_FALSE(sparks->snowEmitter);
    EXPECT_FALSE(sparks->snowflake);
    widgets::advance(1);  // the scheduled stop finds no emitter
}

TEST(Snow, SparksComeInHalfSecondBurstsFromEveryStart) {
    auto window = widgets::keyWindow();
    auto sparks = std::make_shared<SnowFallForButtonView>(CGRectMake(0, 0, 140, 40));
    window->addSubview(sparks);
    auto layer = sparks->snowEmitter;
    auto cell = sparks->snowflake;
    ASSERT_TRUE(layer && cell);
    EXPECT_EQ(layer->emitterPosition(), CGPointMake(20, 15));
    EXPECT_EQ(layer->emitterShape(), kCAEmitterLayerCircle);
    EXPECT_EQ(cell->birthRate(), 200);
    EXPECT_FLOAT_EQ(cell->lifetime, 0.7f);
    EXPECT_EQ(cell->xAcceleration, -20);
    EXPECT_EQ(cell->yAcceleration, 120);
    EXPECT_DOUBLE_EQ(cell->emissionRange, -4.084070449666731);
    EXPECT_EQ(cell->contents->name(), "DazFire.png");

    // Emitting from the start, until stopped; what is in the air then lives out its 0.7 s.
    widgets::advance(0.102);
    EXPECT_EQ(alive(*layer, now()), 21u);  // born at 0, 0.005, …, 0.1 seconds
    sparks->stop();
    EXPECT_EQ(layer->birthRate(), 0);
    EXPECT_EQ(cell->birthRate(), 0);
    widgets::advance(0.5);
    EXPECT_EQ(alive(*layer, now()), 21u);
    widgets::advance(0.2);
    EXPECT_EQ(alive(*layer, now()), 0u);

    // Two starts 0.3 s apart: each schedules its stop; the first ends the burst 0.5 s after
    // the first start.
    const double first = now();
    sparks->start();
    widgets::advance(0.3);
    sparks->start();
    EXPECT_NEAR(yv::RunLoop::main().nextDueTime(), first + 0.5, 1e-9);
    widgets::advance(0.2);
    EXPECT_EQ(cell->birthRate(), 0);
    EXPECT_NEAR(yv::RunLoop::main().nextDueTime(), first + 0.8, 1e-9);
    EXPECT_EQ(alive(*layer, now()), 100u);  // 200 a second for half a second
    widgets::advance(0.3);
    EXPECT_EQ(yv::RunLoop::main().nextDueTime() < 0, true);
    widgets::advance(1);
    EXPECT_EQ(alive(*layer, now()), 0u);

    // A start after the view is gone does nothing; its stop finds nobody.
    sparks->removeFromSuperview();
    EXPECT_FALSE(sparks->snowEmitter);
    sparks->start();
    sparks.reset();
    widgets::advance(1);
}

// While only the snow moves, a frame draws again where the flakes are, not the page under them:
// over a page with a picture behind all of it and a text, a frame of a steady snowfall (some
// twenty flakes on the screen) paints a small part of the screen and comes out as a whole frame
// would. Before the first flakes come down into the screen the frames go on, so they show.
TEST(Snow, AFrameOfSnowfallPaintsWhereTheFlakesAre) {
    auto window = widgets::keyWindow();
    auto page = std::make_shared<UIImageView>(window->bounds());
    page->setImage(UIImage::imageWithPixels(8, 8, std::vector<uint32_t>(64, 0xFF3060A0), 1));
    window->addSubview(page);
    auto text = std::make_shared<UILabel>(CGRectMake(20, 200, 280, 30));
    text->setText("春风十里");
    text->setFont(UIFont::systemFontOfSize(20));
    window->addSubview(text);
    auto snow = std::make_shared<FCASSnowView>(window->bounds());
    snow->setUserInteractionEnabled(false);
    window->addSubview(snow);
    window->layoutIfNeeded();

    const CGSize size = UIScreen::mainScreen()->bounds().size;
    const double scale = UIScreen::mainScreen()->scale();
    auto screenCanvas = [&] { return std::make_shared<yv::CairoCanvas>(size.width, size.height, scale); };
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    auto wholeFrameDiffers = [&] {
        auto whole = screenCanvas();
        yv::ScreenFrames(whole, UIColor(0, 0, 0, 1)).drawWhole(loop.now());
        return std::memcmp(whole->pixelData(), canvas->pixelData(),
                           size_t(canvas->pixelStride()) * canvas->pixelHeight());
    };
    auto nextFrame = [&] {
        const double due = frames.nextChangeTime(loop.now());
        EXPECT_LE(due - loop.now(), yv::ScreenFrames::kFrameInterval + 1e-9) << "the snow asks for its frames";
        loop.fastForwardBy(std::max(0.0, due - loop.now()));
        return frames.drawChanges(loop.now());
    };

    // The first flakes are born above the screen.
    frames.drawWhole(loop.now());
    for (int i = 0; i < 4 * 60; ++i) nextFrame();
    EXPECT_EQ(wholeFrameDiffers(), 0) << "the first flakes came in";

    // A steady snowfall: the first flakes have fallen through.
    loop.fastForwardBy(20);
    frames.drawWhole(loop.now());
    const double screenArea = canvas->pixelWidth() * double(canvas->pixelHeight());
    for (int i = 0; i < 60; ++i) {
        double painted = 0;
        for (const CGRect& b : nextFrame()) painted += b.size.width * b.size.height;
        EXPECT_GT(painted, 0) << "frame " << i;
        EXPECT_LT(painted, screenArea / 10) << "frame " << i;
        if (i % 20 == 19) EXPECT_EQ(wholeFrameDiffers(), 0) << "frame " << i;
    }
    EXPECT_EQ(frames.wholeFrames(), 2u);
}
