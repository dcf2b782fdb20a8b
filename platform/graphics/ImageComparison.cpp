/*
 * Measures how far two pictures differ and, when that is too much, leaves pictures on disk that
 * show where. Both are turned into arrays of oriented pixels; unequal sizes end the comparison at
 * once. Otherwise each pixel's largest channel difference decides whether it counts as bad, and
 * the share of bad pixels decides the result. The same loop paints the diff picture, which is
 * encoded only on failure.
 */
#include "platform/graphics/ImageComparison.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/graphics/UIImage.h"

namespace {
// A failure's picture, in a folder made for it where none is.
void writePicture(const std::string& path, const std::vector<uint8_t>& png) {
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) yv::Files::createPrivateFolders(folder.string());
    yv::Files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
}  // namespace

yv::ImageComparison yv::compareImages(const UIImage& actual, const UIImage& expected, int channelTolerance,
                                      double maxBadFraction, const std::string& failureBase) {
    yv::ImageComparison result;
    int aw = 0, ah = 0, ew = 0, eh = 0;
    auto a = actual.orientedPixels(&aw, &ah);
    auto e = expected.orientedPixels(&ew, &eh);
    // Adds to the message, so the message must be set before this is called. An empty diff leaves
    // out the second file and its mention.
    auto writeFailure = [&](const std::vector<uint8_t>& diff) {
        if (failureBase.empty()) return;
        writePicture(failureBase + ".actual.png", actual.pngData());
        if (!diff.empty()) writePicture(failureBase + ".diff.png", diff);
        result.message += "; wrote " + failureBase + ".actual.png" + (diff.empty() ? "" : " and .diff.png");
    };
    // Returning here keeps the result's defaults: not the same, with a bad fraction of 1.
    if (aw != ew || ah != eh) {
        result.message = "size differs: " + std::to_string(aw) + "x" + std::to_string(ah) + " pixels, expected " +
                         std::to_string(ew) + "x" + std::to_string(eh);
        writeFailure({});
        return result;
    }
    size_t total = a.size(), bad = 0;
    int worst = 0;
    std::vector<uint32_t> diff(total);
    for (size_t i = 0; i < total; ++i) {
        // The largest difference among the four bytes, alpha included: 0xFF102030 against
        // 0xFF102A30 gives 10, which is bad at a tolerance of 8.
        int d = 0;
        for (int shift = 0; shift < 32; shift += 8)
            d = std::max(d, std::abs(int((a[i] >> shift) & 0xFF) - int((e[i] >> shift) & 0xFF)));
        worst = std::max(worst, d);
        if (d > channelTolerance) {
            ++bad;
            diff[i] = 0xFFFF0000u;  // red
        } else {
            // The expected picture, faded, for orientation.
            uint32_t p = e[i];
            unsigned grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            // Squeezes the greys into the lightest quarter, so that red stands out: black becomes
            // 255 - 63 = 192, white stays 255.
            grey = 255 - (255 - grey) / 4;
            diff[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    }
    result.badFraction = total ? double(bad) / double(total) : 0;
    result.same = result.badFraction <= maxBadFraction;
    char buf[200];
    std::snprintf(buf, sizeof buf, "%zu of %zu pixels (%.4f%%) differ by more than %d (largest difference %d)", bad,
                  total, result.badFraction * 100, channelTolerance, worst);
    result.message = buf;
    if (!result.same) {
        auto d = UIImage::imageWithPixels(aw, ah, std::move(diff));
        writeFailure(d ? d->pngData() : std::vector<uint8_t>{});
    }
    return result;
}
