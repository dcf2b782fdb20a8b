#pragma once
// Box blurs of a plane of bytes (an alpha mask, or one channel of a picture), the steps of the
// Gaussian approximations behind shadows and the picture effects. Each sample becomes the mean
// of the samples from `left` before it to `right` after it along a row or a column; beyond the
// plane's ends the samples are zero or repeat the end sample, and the mean is rounded down or to
// the nearest. The result is the same as that sum taken sample by sample, whatever the sizes
// (the planes are blurred in place; `scratch` is working memory the caller may keep between
// calls).
#include <cstdint>
#include <vector>

namespace yv::BoxBlur {

struct Box {
    int left = 0, right = 0;
};
enum class Edge { Zero, Repeat };
enum class Rounding { Down, Nearest };

// The plane is w × h bytes, its rows `stride` bytes apart. Nothing happens when a side is not
// positive or a reach is negative.
void rows(uint8_t* plane, int w, int h, int stride, Box box, Edge edge, Rounding rounding,
          std::vector<uint32_t>& scratch);
void columns(uint8_t* plane, int w, int h, int stride, Box box, Edge edge, Rounding rounding,
             std::vector<uint32_t>& scratch);

}  // namespace yv::BoxBlur
