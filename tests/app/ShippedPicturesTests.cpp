// The check for hard-edged art (yv::tour::pictureEdges) tells a drawing without anti-aliasing
// from a smooth one and from one of straight, pixel-aligned edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/tour/TourChecks.h"
#include "platform/graphics/UIImage.h"

namespace {
// A disc of radius r in the middle of a square of `side` pixels, opaque blue on transparent:
// each pixel either inside or outside (aliased), or covered in part (sampled 8 × 8 times).
std::shared_ptr<UIImage> disc(int side, double r, bool antialiased) {
    std::vector<uint32_t> px(size_t(side) * side, 0);
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double cover = 0;
            const int n = antialiased ? 8 : 1;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const double px0 = x + (sx + 0.5) / n, py0 = y + (sy + 0.5) / n;
                    cover += std::hypot(px0 - c, py0 - c) <= r;
                }
            const auto a = static_cast<uint32_t>(std::lround(255 * cover / (n * n)));
            px[size_t(y) * side + x] = a << 24 | a * 0x30 / 255 << 16 | a * 0x80 / 255 << 8 | a;
        }
    return UIImage::imageWithPixels(side, side, std::move(px), 2);
}

// A picture of pixel-aligned bars (hard edges, but straight: not art drawn without smoothing).
std::shared_ptr<UIImage> bars() {
    std::vector<uint32_t> px(64 * 64, 0xffffffffu);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x / 8) % 2 == 0 && y >= 4 + x / 8 && y < 60) px[size_t(y) * 64 + x] = 0xff202020u;
    return UIImage::imageWithPixels(64, 64, std::move(px), 2);
}
}  // namespace

TEST(ShippedPictures, TheEdgeCheckTellsStairsFromSmoothAndStraightEdges) {
    EXPECT_TRUE(yv::tour::pictureEdges(*disc(80, 30, false)).hardEdged())
        << yv::tour::pictureEdges(*disc(80, 30, false)).jaggedSteps;
    EXPECT_FALSE(yv::tour::pictureEdges(*disc(80, 30, true)).hardEdged())
        << yv::tour::pictureEdges(*disc(80, 30, true)).jaggedSteps;
    EXPECT_FALSE(yv::tour::pictureEdges(*bars()).hardEdged()) << yv::tour::pictureEdges(*bars()).jaggedSteps;
    // A small aliased dot has too few stairs to be seen.
    EXPECT_FALSE(yv::tour::pictureEdges(*disc(10, 3, false)).hardEdged());
}
