#include "TMCommon/TMUtility/NSStringMD5Addition.h"

#include <openssl/evp.h>

#include <cstdio>

#include "platform/foundation/Text.h"

std::optional<std::string> stringFromMD5(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t zero = text.find('\0');
    std::string_view bytes = text.substr(0, zero);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr)) return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

uint32_t FNVhashValue(std::string_view text) {
    uint32_t hash = 2166136261u;
    const size_t rounds = yv::Text::utf16Length(text);
    for (size_t i = 0; i < rounds && i < text.size(); ++i) {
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
