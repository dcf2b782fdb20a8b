#pragma once
// Opaque ARGB pixels as the canvas and the image reader store them, shared by the drawing tests.
#include <cstdint>

inline constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                          kBlack = 0xFF000000, kYellow = 0xFFFFFF00;
