#include "platform/graphics/BoxBlur.h"

#include <algorithm>
#include <cstring>

namespace yv::BoxBlur {
namespace {

// The mean of a window of `size` bytes from its sum, rounded down or to the nearest. A division a
// sample was most of a shadow's blur: where a multiplication by the reciprocal in fixed point
// gives the same quotient for every sum a window can have (at most 255 a sample), that is used.
// With m = ceil(2^k / size) = (2^k + e) / size, n * m / 2^k exceeds n / size by n * e / (size *
// 2^k), which keeps the quotient's whole part while n * e < 2^k; the products stay in 32 bits
// while n * m < 2^32.
struct Divider {
    static constexpr int kShift = 23;
    uint32_t size = 1, bias = 0, mul = 0;
    bool byMultiplying = false;

    Divider(int windowSize, Rounding rounding) : size(static_cast<uint32_t>(windowSize)) {
        bias = rounding == Rounding::Nearest ? size / 2 : 0;
        const uint64_t most = uint64_t{255} * size + bias;
        const uint64_t m = ((uint64_t{1} << kShift) + size - 1) / size;
        const uint64_t e = m * size - (uint64_t{1} << kShift);
        byMultiplying = most * e < (uint64_t{1} << kShift) && most * m < (uint64_t{1} << 32);
        mul = static_cast<uint32_t>(m);
    }
};

// Calls `body` with the divider's division as a function of the sum, chosen once for a whole pass
// so that the loops inside see one simple expression.
template <typename Body>
void withDivision(const Divider& d, Body&& body) {
    if (d.byMultiplying) {
        const uint32_t bias = d.bias, mul = d.mul;
        body([bias, mul](uint32_t sum) { return static_cast<uint8_t>(((sum + bias) * mul) >> Divider::kShift); });
    } else {
        const uint32_t bias = d.bias, size = d.size;
        body([bias, size](uint32_t sum) { return static_cast<uint8_t>((sum + bias) / size); });
    }
}

bool usable(int w, int h, Box box) { return w > 0 && h > 0 && box.left >= 0 && box.right >= 0; }
}  // namespace

void rows(uint8_t* plane, int w, int h, int stride, Box box, Edge edge, Rounding rounding,
          std::vector<uint32_t>& scratch) {
    if (!plane || !usable(w, h, box)) return;
    const int left = box.left, right = box.right, span = left + right;
    // Each row laid out with its edges beyond it, so that the running sum needs no bounds.
    const size_t padded = static_cast<size_t>(w) + span + 1;
    if (scratch.size() < padded) scratch.resize(padded);
    uint32_t* line = scratch.data();
    withDivision(Divider(span + 1, rounding), [&](auto divide) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = plane + static_cast<size_t>(y) * stride;
            const uint32_t lo = edge == Edge::Repeat ? row[0] : 0, hi = edge == Edge::Repeat ? row[w - 1] : 0;
            std::fill(line, line + left, lo);
            for (int x = 0; x < w; ++x) line[left + x] = row[x];
            std::fill(line + left + w, line + padded, hi);
            uint32_t sum = 0;
            for (int i = 0; i <= span; ++i) sum += line[i];
            for (int x = 0; x < w; ++x) {
                row[x] = divide(sum);
                sum += line[x + span + 1] - line[x];
            }
        }
    });
}

void columns(uint8_t* plane, int w, int h, int stride, Box box, Edge edge, Rounding rounding,
             std::vector<uint32_t>& scratch) {
    if (!plane || !usable(w, h, box)) return;
    const int left = box.left, right = box.right;
    const size_t width = static_cast<size_t>(w);
    // The columns are summed side by side, a row at a time, which reads the plane in order. Rows
    // are written as they are done, so the rows the windows still leave behind are kept as they
    // were: the last `left` + 1 of them in a ring, and the first and last rows for repeated edges.
    if (scratch.size() < width) scratch.resize(width);
    uint32_t* sums = scratch.data();
    std::vector<uint8_t> ring(width * (static_cast<size_t>(left) + 1));
    std::vector<uint8_t> first, last;
    const auto rowAt = [&](int y) { return plane + static_cast<size_t>(y) * stride; };
    if (edge == Edge::Repeat) {
        first.assign(rowAt(0), rowAt(0) + width);
        last.assign(rowAt(h - 1), rowAt(h - 1) + width);
    }
    std::fill(sums, sums + width, 0u);
    for (int j = -left; j <= right; ++j) {
        if (edge == Edge::Zero && (j < 0 || j >= h)) continue;
        const uint8_t* src = rowAt(std::clamp(j, 0, h - 1));
        for (size_t x = 0; x < width; ++x) sums[x] += src[x];
    }
    withDivision(Divider(left + right + 1, rounding), [&](auto divide) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = rowAt(y);
            uint8_t* kept = ring.data() + static_cast<size_t>(y % (left + 1)) * width;
            std::memcpy(kept, row, width);
            for (size_t x = 0; x < width; ++x) row[x] = divide(sums[x]);
            // The window moves down a row: in comes the row `right` + 1 below, out goes the row
            // `left` above (both as they were before this pass).
            const int in = y + right + 1, out = y - left;
            const uint8_t* added = in < h ? rowAt(in) : edge == Edge::Repeat ? last.data() : nullptr;
            const uint8_t* removed = out >= 0 ? ring.data() + static_cast<size_t>(out % (left + 1)) * width
                                     : edge == Edge::Repeat ? first.data()
                                                            : nullptr;
            if (added && removed)
                for (size_t x = 0; x < width; ++x) sums[x] += uint32_t{added[x]} - removed[x];
            else if (added)
                for (size_t x = 0; x < width; ++x) sums[x] += added[x];
            else if (removed)
                for (size_t x = 0; x < width; ++x) sums[x] -= removed[x];
        }
    });
}

}  // namespace yv::BoxBlur
