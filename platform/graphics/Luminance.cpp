/*
 * Turns colours into relative luminances and compares two of them. Colours and pixels share one
 * weighting of linear channels; pixel bytes take theirs from a table filled by the same function
 * that serves colours, so both ways agree.
 */
#include "platform/graphics/Luminance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/UIColor.h"

namespace {
// Clamping first keeps channels outside 0 to 1 from giving a luminance beyond that range.
double linearChannel(double encoded) {
    const double c = std::clamp(encoded, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A channel byte made linear: a table, as the status bar measures a few thousand pixels a frame.
const std::array<double, 256>& linearBytes() {
    // Filled once, on the first call; later calls only read it.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = linearChannel(static_cast<double>(i) / 255);
        return t;
    }();
    return table;
}

double luminanceOfLinear(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
}  // namespace

namespace yv {

double relativeLuminance(const UIColor& color) {
    return luminanceOfLinear(linearChannel(color.red), linearChannel(color.green), linearChannel(color.blue));
}

double pixelLuminance(uint32_t premultipliedARGB) {
    const auto& linear = linearBytes();
    return luminanceOfLinear(linear[(premultipliedARGB >> 16) & 0xFF], linear[(premultipliedARGB >> 8) & 0xFF],
                             linear[premultipliedARGB & 0xFF]);
}

double contrastRatio(double luminance, double otherLuminance) {
    const double lighter = std::max(luminance, otherLuminance), darker = std::min(luminance, otherLuminance);
    // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace yv
