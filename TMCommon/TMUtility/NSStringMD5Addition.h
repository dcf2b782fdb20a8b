#pragma once
// MD5 and the application's FNV-1a variant of texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes (up to a first zero byte);
// nothing for an empty text.
std::optional<std::string> stringFromMD5(std::string_view text);

// The application's 32-bit FNV-1a: offset basis 2166136261, prime 16777619; each UTF-8 byte is
// sign-extended before the XOR, and there is one round per UTF-16 unit of the text (round i
// takes UTF-8 byte i), so only ASCII texts hash like plain FNV-1a.
uint32_t FNVhashValue(std::string_view text);
// The value as a signed decimal ("%d") and as upper-case hex without leading zeros ("%X").
std::string FNVhash(std::string_view text);
std::string FNVhashHEX(std::string_view text);
