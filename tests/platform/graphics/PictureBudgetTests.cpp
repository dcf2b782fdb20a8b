// What one picture may cost: its size is read from its header before any pixel is decoded; a
// picture beyond the pixel budget comes scaled down (keeping its size in points and its EXIF
// orientation) or, far beyond, not at all, within a bounded peak of memory; effects work at the
// size a picture is shown.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/PictureDecoding.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"
#include "tests/support/Allocations.h"
#include "tests/support/HostileAnswers.h"

namespace {
using yv::PictureDecoding::kPixelBudget;

// A picture whose every pixel tells where it is: red = x, green = y (each modulo 256), opaque.
std::shared_ptr<UIImage> budgetPattern(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
    return UIImage::imageWithPixels(w, h, std::move(px));
}

uint32_t budgetPixel(const UIImage& image, int x, int y) {
    return image.pixels()[static_cast<size_t>(y) * image.pixelWidth() + x];
}

std::string budgetText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The same PNG with its header saying the rows are interlaced.
std::string budgetInterlaced(std::string png) {
    png[28] = 1;  // the interlace method of IHDR
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i) & 0xFF);
    return png;
}

// The JPEG with an APP1 block saying it is turned (EXIF orientation 6: shown turned clockwise).
std::string budgetTurned(const std::string& jpeg) {
    const char app1[] = {'\xFF', '\xE1', 0, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                         0,      1,      1, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
    return jpeg.substr(0, 2) + std::string(app1, sizeof app1) + jpeg.substr(2);
}

// What decoding one refused picture may cost above the memory before it.
constexpr uint64_t kRefusedPictureMemoryBudget = 16ull << 20;
}  // namespace

TEST(PictureBudget, PicturesBeyondTheBudgetComeScaledDownAtTheirSizeInPoints) {
    const std::string png = budgetText(budgetPattern(3000, 1500)->pngData());
    const std::string jpeg = budgetText(budgetPattern(2900, 1500)->jpegData(0.9));
    struct Case {
        const char* name;
        std::string bytes;
        int pixelWidth, pixelHeight;  // decoded
        CGSize points;
        UIImageOrientation orientation;
    } cases[] = {
        {"a PNG within the budget",
         budgetText(budgetPattern(2048, 2048)->pngData()),
         2048,
         2048,
         {2048, 2048},
         UIImageOrientation::Up},
        {"a PNG over it: every other row and column", png, 1500, 750, {3000, 1500}, UIImageOrientation::Up},
        {"a JPEG over it: seven eighths", jpeg, 2538, 1313, {2900, 1500}, UIImageOrientation::Up},
        {"a turned JPEG over it", budgetTurned(jpeg), 2538, 1313, {1500, 2900}, UIImageOrientation::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto header = yv::PictureDecoding::readHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        ASSERT_TRUE(header);
        auto image = UIImage::imageWithData(c.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(image->pixelHeight(), c.pixelHeight);
        EXPECT_LE(uint64_t(image->pixelWidth()) * image->pixelHeight(), kPixelBudget);
        EXPECT_NEAR(image->size().width, c.points.width, 1);
        EXPECT_NEAR(image->size().height, c.points.height, 1);
        EXPECT_EQ(image->imageOrientation(), c.orientation);
    }
    // Rows and columns kept are the source's even ones.
    auto png2 = UIImage::imageWithData(png);
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {700, 300}, {1499, 749}})
        EXPECT_EQ(budgetPixel(*png2, x, y), 0xFF000000u | uint32_t(2 * x & 0xFF) << 16 | uint32_t(2 * y & 0xFF) << 8)
            << x << "," << y;
}

TEST(PictureBudget, PicturesFarBeyondItAreRefusedFromTheirHeader) {
    const std::string smallJPEG = budgetText(budgetPattern(64, 64)->jpegData(0.8));
    struct Case {
        const char* name;
        std::string bytes;
        bool decoded;
    } cases[] = {
        {"a valid PNG of 16000 × 16000", testenv::transparentPNG(16000, 16000), false},
        {"a JPEG whose header says 20000 × 20000", testenv::jpegClaiming(smallJPEG, 20000, 20000), false},
        {"a JPEG whose header says the most that is decoded, 8192 × 8192", testenv::jpegClaiming(smallJPEG, 8192, 8192),
         true},
        // Its rows come in passes over the whole picture: they cannot be skipped.
        {"an interlaced PNG over the budget", budgetInterlaced(testenv::transparentPNG(3000, 2000)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::PeakMemory memory;
        memory.reset();
        const testenv::AllocationsSince allocated(testenv::Allocations::ofThisThread);
        auto image = UIImage::imageWithData(c.bytes);
        const auto work = allocated();
        EXPECT_EQ(image != nullptr, c.decoded);
        if (image) {
            EXPECT_LE(uint64_t(image->pixelWidth()) * image->pixelHeight(), kPixelBudget);
        }
        EXPECT_LT(memory.growth(),
                  testenv::PeakMemory::budget(kRefusedPictureMemoryBudget + (image ? kPixelBudget * 4 : 0)))
            << memory.growth() / (1 << 20) << " MB";
        RecordProperty(std::string("MB above idle at the peak: ") + c.name, std::to_string(memory.growth() >> 20));
        if (!c.decoded && testenv::Allocations::counted()) {
            EXPECT_LT(work.bytes, kRefusedPictureMemoryBudget) << "refused from its header, before any pixel";
        }
    }
}

TEST(PictureEffects, WorkAtTheSizeThePictureIsShown) {
    auto picture = budgetPattern(2048, 2048);
    const uint64_t pictureBytes = uint64_t(2048) * 2048 * 4;
    testenv::PeakMemory memory;
    memory.reset();
    // Shown on a 320 × 568 screen at scale 2: the picture covers 640 × 1136 pixels at most.
    auto blurred = applyLightEffect(*picture, CGSizeMake(640, 1136));
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->pixelWidth(), 1136);
    EXPECT_EQ(blurred->pixelHeight(), 1136);
    EXPECT_NEAR(blurred->size().width, 2048, 0.5);
    EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(2 * pictureBytes)) << memory.growth() / (1 << 20) << " MB";

    // At its own size, the work takes a few times the picture, not ten.
    auto small = budgetPattern(1024, 1024);
    memory.reset();
    auto whole = applyBlurWithRadius(*small, 4, nullptr, 1.5);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelWidth(), 1024);
    EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(5 * uint64_t(1024) * 1024 * 4))
        << memory.growth() / (1 << 20) << " MB";
}
