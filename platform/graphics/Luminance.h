#pragma once
// How light a colour looks and how well two colours set each other off, as the web's
// accessibility guidelines measure them: the relative luminance of an sRGB colour (0 for black,
// 1 for white, from its channels made linear) and the contrast ratio of two luminances, from 1:1
// (the same) to 21:1 (black on white). Text reads well from 4.5:1 on.
#include <cstdint>

class UIColor;

namespace yv {

inline constexpr double kReadableContrast = 4.5;

// The relative luminance of an opaque colour (its alpha is not looked at).
double relativeLuminance(const UIColor& color);
// The relative luminance of a canvas pixel (premultiplied ARGB32): the colour it shows over black.
double pixelLuminance(uint32_t premultipliedARGB);
// The contrast ratio of two relative luminances, in either order: from 1 to 21.
double contrastRatio(double luminance, double otherLuminance);

}  // namespace yv
