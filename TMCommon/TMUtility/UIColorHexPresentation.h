#pragma once
// Colours from hexadecimal numbers and texts, and back.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/UIColor.h"

// 0xRRGGBB, opaque (bits 24-31 ignored).
UIColorRef colorWithRGBHex(uint32_t hex);
// 0xRRGGBBAA.
UIColorRef colorWithRGBAHex(uint32_t hex);
// The hex number read from the text (scanHexInt rules) as 0xRRGGBBAA.
UIColorRef colorWithRGBAHexString(std::string_view text);
// The text followed by "FF", as colorWithRGBAHexString.
UIColorRef colorWithRGBHexString(std::string_view text);
// Colour texts of the screens: every "#" removed, three digits doubled ("f0a" -> "ff00aa"),
// six digits made opaque, then read as RRGGBBAA (components in single precision).
UIColorRef colorFromHexString(std::string_view text);

// Components x 255, truncated, as 0xRRGGBBAA; 0 for no colour.
uint32_t hexRGBA(const UIColorRef& color);
uint32_t hexRGB(const UIColorRef& color);
// Lower-case hex without leading zeros.
std::string hexDescreptionRGB(const UIColorRef& color);
std::string hexDescreptionRGBA(const UIColorRef& color);

// The hexadecimal scanner: leading blanks and line breaks skipped, optional "0x"/"0X", then hex
// digits up to the first other character; 0xFFFFFFFF when too large; 0 without digits.
uint32_t scanHexInt(std::string_view text);
