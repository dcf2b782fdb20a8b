#include "platform/foundation/Base64.h"

#include <openssl/evp.h>

#include <cctype>

namespace yv::Base64 {
std::string encode(const uint8_t* data, size_t size) {
    std::string out(4 * ((size + 2) / 3), '\0');
    int n = size ? EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size)) : 0;
    out.resize(n > 0 ? n : 0);
    return out;
}

std::optional<std::vector<uint8_t>> decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    if (clean.size() % 4) return std::nullopt;
    std::vector<uint8_t> out(clean.size() / 4 * 3);
    if (clean.empty()) return out;
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    size_t pad = 0;
    if (clean.ends_with("=="))
        pad = 2;
    else if (clean.ends_with("="))
        pad = 1;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}
}  // namespace yv::Base64
