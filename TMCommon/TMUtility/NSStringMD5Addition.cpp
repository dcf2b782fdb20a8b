/*
 * Hashes texts with MD5 or a 32-bit FNV variant, whose two text forms both print the value from
 * FNVhashValue.
 */
#include "TMCommon/TMUtility/NSStringMD5Addition.h"

#include <cstdio>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Text.h"

std::optional<std::string> stringFromMD5(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t zero = text.find('\0');
    // Without a zero byte, find returns npos and substr keeps the whole text.
    return yv::Digest::md5Hex(text.substr(0, zero));
}

uint32_t FNVhashValue(std::string_view text) {
    uint32_t hash = 2166136261u;
    const size_t rounds = yv::Text::utf16Length(text);
    for (size_t i = 0; i < rounds && i < text.size(); ++i) {
        // Byte 0xC3 becomes 0xFFFFFFC3, so it also flips the upper 24 bits.
        auto byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

std::string FNVhash(std::string_view text) { return std::to_string(static_cast<int32_t>(FNVhashValue(text))); }

std::string FNVhashHEX(std::string_view text) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", FNVhashValue(text));
    return buf;
}
