#include <gtest/gtest.h>

#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

namespace {
const bool kSnapshotReset = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

uint32_t pixel(const UIImage& image, int x, int y) {
    return image.pixels()[static_cast<size_t>(y) * image.pixelWidth() + x];
}
int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// A screen-like scene: white with a blue bar at the top, a red square and a label.
std::shared_ptr<UIView> scene() {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 160, 120));
    root->setBackgroundColor(UIColor::whiteColor());
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 160, 32));
    bar->setBackgroundColor(UIColor::colorWithRed(0.047, 0.51, 0.855));
    root->addSubview(bar);
    auto square = std::make_shared<UIView>(CGRectMake(20, 50, 40, 40));
    square->setBackgroundColor(UIColor::redColor());
    root->addSubview(square);
    auto label = std::make_shared<UILabel>(CGRectMake(70, 56, 90, 24));
    label->setText("说点什么");
    root->addSubview(label);
    return root;
}
}  // namespace

TEST(Snapshot, AViewDrawnIntoAnImageContext) {
    auto root = scene();
    UIGraphicsBeginImageContextWithOptions({160, 120}, false, 2);
    EXPECT_TRUE(root->drawViewHierarchyInRect(root->bounds(), false));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(pixel(*image, 80, 200), 0xFFFFFFFFu);  // white background
    EXPECT_EQ(pixel(*image, 80, 140), 0xFFFF0000u);  // the red square
    // Scaled into half the size at an offset.
    UIGraphicsBeginImageContextWithOptions({160, 120}, false, 1);
    root->drawViewHierarchyInRect(CGRectMake(80, 60, 80, 60), true);
    auto small = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(pixel(*small, 10, 10), 0u);  // nothing drawn outside the rectangle
    EXPECT_EQ(pixel(*small, 80 + 20, 60 + 35), 0xFFFF0000u);
    // Without a context there is nothing to draw on.
    EXPECT_FALSE(root->drawViewHierarchyInRect(root->bounds(), false));
}

TEST(Blur, LightEffectBlursBrightensAndSaturates) {
    auto root = scene();
    auto snapshot = yv::UIRender::snapshotView(*root, 2);
    auto blurred = applyLightEffect(*snapshot);
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->pixelWidth(), snapshot->pixelWidth());
    EXPECT_EQ(blurred->scale(), 2);
    // The hard edge of the red square becomes a soft ramp; white stays white under the tint.
    const int y = 140;
    int left = channel(pixel(*blurred, 30, y), 8), edge = channel(pixel(*blurred, 40, y), 8),
        inside = channel(pixel(*blurred, 60, y), 8);
    EXPECT_GT(left, edge);
    EXPECT_GT(edge, inside);
    EXPECT_GE(channel(pixel(*blurred, 300, 235), 16), 250);
    auto golden = std::make_shared<yv::CairoCanvas>(160, 120, 2);
    golden->drawImage(*blurred, CGRectMake(0, 0, 160, 120));
    EXPECT_EQ(testenv::compareWithGolden(*golden, "platform/uikit", "light_blur"), "");
}

TEST(Blur, EachPartOfTheEffect) {
    // A grey-blue picture: 2 × 2 points at scale 1, half blue and half white.
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px[y * 64 + x] = x < 32 ? 0xFF4060A0u : 0xFFFFFFFFu;
    auto image = UIImage::imageWithPixels(64, 64, px, 1);
    // No radius, no saturation change, no tint: the picture itself.
    auto same = applyBlurWithRadius(*image, 0, nullptr, 1.0);
    EXPECT_EQ(same->pixels(), image->pixels());
    // Saturation 0 turns colours grey.
    auto grey = applyBlurWithRadius(*image, 0, nullptr, 0.0);
    uint32_t g = pixel(*grey, 5, 5);
    EXPECT_NEAR(channel(g, 16), channel(g, 0), 1);
    EXPECT_NEAR(channel(g, 8), channel(g, 0), 1);
    // More saturation spreads the channels further apart.
    auto vivid = applyBlurWithRadius(*image, 0, nullptr, 1.8);
    uint32_t v = pixel(*vivid, 5, 5);
    EXPECT_GT(channel(v, 0) - channel(v, 16), 0xA0 - 0x40);
    // The tint is laid over everything.
    auto tinted = applyBlurWithRadius(*image, 0, UIColor::colorWithWhite(1, 0.3), 1.0);
    EXPECT_GT(channel(pixel(*tinted, 5, 5), 16), 0x40);
    // The blur spreads the edge over about radius points each way, symmetric around it.
    auto soft = applyBlurWithRadius(*image, 4, nullptr, 1.0);
    int atEdgeLeft = channel(pixel(*soft, 31, 30), 16), atEdgeRight = channel(pixel(*soft, 32, 30), 16);
    EXPECT_GT(atEdgeLeft, 0x40 + 0x40);
    EXPECT_LT(atEdgeRight, 0xFF - 0x40);
    EXPECT_EQ(channel(pixel(*soft, 2, 30), 16), 0x40);
    EXPECT_EQ(channel(pixel(*soft, 61, 30), 16), 0xFF);
    // A mask keeps the blur only where it is opaque (the picture shows elsewhere).
    std::vector<uint32_t> maskPx(64 * 64, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) maskPx[y * 64 + x] = 0xFF000000u;
    auto mask = UIImage::imageWithPixels(64, 64, maskPx, 1);
    auto masked = applyBlurWithRadius(*image, 4, nullptr, 1.0, mask.get());
    EXPECT_EQ(pixel(*masked, 31, 50), pixel(*image, 31, 50));
    EXPECT_EQ(pixel(*masked, 31, 10), pixel(*soft, 31, 10));
}
