// The pictures the application and the demo service ship have soft edges: no picture of
// resources/ (PNG, JPEG, and SVG documents as the build renders them) is hard-edged art
// (yv::tour::pictureEdges), and the check itself tells a hard-edged drawing from a smooth one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tour/TourChecks.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;

std::shared_ptr<UIImage> pictureOf(const fs::path& file) {
    if (file.extension() == ".svg") return yv::vectorImageWithContentsOfFile(file.string());
    return UIImage::imageWithContentsOfFile(file.string());
}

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

TEST(ShippedPictures, NoShippedPictureIsHardEdged) {
    const fs::path resources = fs::path(testenv::sourcePath("resources"));
    std::vector<std::string> hardEdged;
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".png" && ext != ".jpg" && ext != ".svg")) continue;
        const auto picture = pictureOf(entry.path());
        ASSERT_TRUE(picture) << entry.path() << " cannot be read";
        ++checked;
        const auto edges = yv::tour::pictureEdges(*picture);
        if (edges.hardEdged())
            hardEdged.push_back(fs::relative(entry.path(), resources).string() + " (" +
                                std::to_string(edges.jaggedSteps) + " stairs)");
    }
    EXPECT_GT(checked, 100);
    std::string list;
    for (auto& name : hardEdged) list += "\n  " + name;
    EXPECT_TRUE(hardEdged.empty()) << hardEdged.size() << " hard-edged pictures:" << list;
}
