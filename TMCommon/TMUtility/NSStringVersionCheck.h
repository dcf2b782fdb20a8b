#pragma once
// Comparing version texts part by part ("1.2.10" > "1.2.9", "1.2" < "1.2.0").
#include <cstdint>
#include <string_view>

// 1 when `receiver` is the later version, -1 when `other` is, 0 when they are equal. Parts
// split at "." are read as 32-bit integers (leading blanks, sign, digits; 0 without digits);
// when all common parts are equal the version with more parts is the later one.
int compareVersion(std::string_view receiver, std::string_view other);

// The leading integer of a text as the platform's intValue reads it (saturated to 32 bits).
int32_t intValueOfText(std::string_view text);
