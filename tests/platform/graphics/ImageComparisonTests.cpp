/*
 * Checks how compareImages judges two pictures: channels may differ by a tolerance, a limited
 * share of pixels may exceed it, and a failing comparison given a path leaves two PNG files there.
 * One test moves from a near match to mismatched dimensions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/ImageComparison.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/graphics/PixelColors.h"
#include "tests/support/TestEnvironment.h"

TEST(CompareImages, ToleranceAndFailureFiles) {
    std::vector<uint32_t> px(100, kWhite);
    auto base = UIImage::imageWithPixels(10, 10, px);
    auto nearly = px;
    nearly[5] = 0xFFFAFAFA;  // within 8 per channel
    EXPECT_TRUE(yv::compareImages(*UIImage::imageWithPixels(10, 10, nearly), *base).same);

    auto off = px;
    off[42] = kRed;
    auto onePixel = UIImage::imageWithPixels(10, 10, off);
    // One changed pixel in 100 is a share of 0.01: it fails a limit of 0.0 and passes a limit of
    // exactly 0.01, so the limit is inclusive.
    auto strict = yv::compareImages(*onePixel, *base, 8, 0.0);
    EXPECT_FALSE(strict.same);
    EXPECT_DOUBLE_EQ(strict.badFraction, 0.01);
    EXPECT_TRUE(yv::compareImages(*onePixel, *base, 8, 0.01).same);

    std::string failure = testenv::sandbox() + "/out/scene";
    auto r = yv::compareImages(*onePixel, *base, 8, 0.0, failure);
    EXPECT_FALSE(r.same);
    EXPECT_NE(r.message.find("1 of 100"), std::string::npos) << r.message;
    auto actual = UIImage::imageWithContentsOfFile(failure + ".actual.png");
    auto diff = UIImage::imageWithContentsOfFile(failure + ".diff.png");
    ASSERT_TRUE(actual);
    ASSERT_TRUE(diff);
    EXPECT_EQ(actual->pixels(), onePixel->pixels());
    EXPECT_EQ(diff->pixels()[42], kRed);
    EXPECT_NE(diff->pixels()[41], kRed);

    // 5 × 20 is also 100 pixels, so only the dimensions differ.
    auto other = yv::compareImages(*UIImage::imageWithPixels(5, 20, px), *base);
    EXPECT_FALSE(other.same);
    EXPECT_NE(other.message.find("size"), std::string::npos);
}
