#include "platform/foundation/Base64.h"

// GLib's base64, for the reason Digest.cpp gives.
#include <glib.h>

#include <cctype>

namespace yv::Base64 {
namespace {
bool isBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::string encode(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    gchar* text = g_base64_encode(data, size);
    std::string out(text);
    g_free(text);
    return out;
}

std::optional<std::vector<uint8_t>> decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    if (clean.size() % 4) return std::nullopt;
    // GLib's decoder skips what is not base64; the text is checked here instead: letters of the
    // alphabet, then at most two '=' that end it.
    const size_t pad = clean.ends_with("==") ? 2 : clean.ends_with("=") ? 1 : 0;
    for (size_t i = 0; i + pad < clean.size(); ++i)
        if (!isBase64Letter(clean[i])) return std::nullopt;
    if (clean.empty()) return std::vector<uint8_t>{};
    gsize length = 0;
    guchar* bytes = g_base64_decode(clean.c_str(), &length);
    std::vector<uint8_t> out(bytes, bytes + length);
    g_free(bytes);
    return out;
}
}  // namespace yv::Base64
