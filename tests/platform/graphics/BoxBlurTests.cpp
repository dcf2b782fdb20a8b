#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/BoxBlur.h"

using namespace yv::BoxBlur;

namespace {
// The blur as its definition reads, a sample at a time: the windows' edges, the rounding and the
// division are what the fast passes must reproduce to the bit.
uint8_t meanAt(const std::vector<uint8_t>& line, int i, Box box, Edge edge, Rounding rounding) {
    const int n = static_cast<int>(line.size());
    int64_t sum = 0;
    for (int j = i - box.left; j <= i + box.right; ++j) {
        if (j >= 0 && j < n)
            sum += line[j];
        else if (edge == Edge::Repeat)
            sum += line[std::clamp(j, 0, n - 1)];
    }
    const int64_t size = box.left + box.right + 1;
    return static_cast<uint8_t>((sum + (rounding == Rounding::Nearest ? size / 2 : 0)) / size);
}

std::vector<uint8_t> referenceRows(std::vector<uint8_t> plane, int w, int h, int stride, Box box, Edge edge,
                                   Rounding rounding) {
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> line(plane.begin() + y * stride, plane.begin() + y * stride + w);
        for (int x = 0; x < w; ++x) plane[y * stride + x] = meanAt(line, x, box, edge, rounding);
    }
    return plane;
}

std::vector<uint8_t> referenceColumns(std::vector<uint8_t> plane, int w, int h, int stride, Box box, Edge edge,
                                      Rounding rounding) {
    for (int x = 0; x < w; ++x) {
        std::vector<uint8_t> line(h);
        for (int y = 0; y < h; ++y) line[y] = plane[y * stride + x];
        for (int y = 0; y < h; ++y) plane[y * stride + x] = meanAt(line, y, box, edge, rounding);
    }
    return plane;
}

struct BlurCase {
    const char* name;
    int w, h, stride;
    Box box;
};
}  // namespace

TEST(BoxBlur, EveryPassEqualsTheMeanTakenSampleBySample) {
    // Windows narrower and wider than the plane, lopsided ones (the picture effects' even
    // boxes), the widest a shadow at zoom 2 asks for, and one past where the reciprocal stays
    // exact in 32 bits (186 samples: the division takes over there); rows with bytes beyond their
    // width.
    const BlurCase cases[] = {
        {"one sample", 1, 1, 1, {2, 2}},
        {"no reach", 9, 7, 9, {0, 0}},
        {"narrow", 17, 11, 17, {1, 1}},
        {"lopsided left", 23, 19, 24, {3, 2}},
        {"lopsided right", 23, 19, 24, {2, 3}},
        {"wider than the plane", 5, 4, 8, {9, 9}},
        {"shadow at zoom 2", 120, 90, 120, {12, 12}},
        {"past the reciprocal", 64, 300, 64, {93, 92}},
        {"padded rows", 31, 29, 40, {4, 4}},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        for (const Edge edge : {Edge::Zero, Edge::Repeat}) {
            for (const Rounding rounding : {Rounding::Down, Rounding::Nearest}) {
                // Solid runs of 255 and 0 (the sums' extremes) between noise.
                std::vector<uint8_t> plane(static_cast<size_t>(c.stride) * c.h);
                for (size_t i = 0; i < plane.size(); ++i)
                    plane[i] = (i / 37) % 3 == 0 ? 255 : (i / 37) % 3 == 1 ? 0 : static_cast<uint8_t>(random());
                const std::string what = std::string(c.name) +
                                         (edge == Edge::Zero ? ", zero edges" : ", repeated edges") +
                                         (rounding == Rounding::Down ? ", rounded down" : ", rounded to nearest");
                std::vector<uint32_t> scratch;
                auto byRows = plane;
                rows(byRows.data(), c.w, c.h, c.stride, c.box, edge, rounding, scratch);
                EXPECT_EQ(byRows, referenceRows(plane, c.w, c.h, c.stride, c.box, edge, rounding)) << what << " (rows)";
                auto byColumns = plane;
                columns(byColumns.data(), c.w, c.h, c.stride, c.box, edge, rounding, scratch);
                EXPECT_EQ(byColumns, referenceColumns(plane, c.w, c.h, c.stride, c.box, edge, rounding))
                    << what << " (columns)";
            }
        }
    }
}

TEST(BoxBlur, AnEmptyPlaneOrANegativeReachChangesNothing) {
    std::vector<uint8_t> plane = {10, 200, 30, 40};
    const auto before = plane;
    std::vector<uint32_t> scratch;
    rows(plane.data(), 0, 2, 2, {1, 1}, Edge::Zero, Rounding::Down, scratch);
    columns(plane.data(), 2, 0, 2, {1, 1}, Edge::Zero, Rounding::Down, scratch);
    rows(plane.data(), 2, 2, 2, {-1, 1}, Edge::Zero, Rounding::Down, scratch);
    columns(nullptr, 2, 2, 2, {1, 1}, Edge::Zero, Rounding::Down, scratch);
    EXPECT_EQ(plane, before);
}
