/*
 * Hashes text and takes query strings apart or puts them together. Reading percent-decodes each
 * value and checks that the result is UTF-8, so one that does not decode counts as absent.
 * Building escapes nothing, so values holding "&" or "=" do not read back as they were. No state
 * is kept between calls.
 */
#include "KazelPassport/KZAPNSStringHelper.h"

#include <vector>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Text.h"

namespace {
std::optional<std::string> decoded(std::string_view text) {
    std::string out = yv::Text::percentUnescape(text);
    if (!yv::Text::isValidUTF8(out)) return std::nullopt;
    return out;
}

// Empty pieces are kept: "a=" gives "a" and "", and empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
        size_t at = text.find(separator, pos);
        parts.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos) break;
        pos = at + 1;
    }
    return parts;
}
}  // namespace

std::optional<std::string> KZAPNSStringHelper::md5(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // The platform hashes the C string: up to a first zero byte.
    return yv::Digest::md5Hex(std::string_view(text->c_str()));
}

std::map<std::string, std::string> KZAPNSStringHelper::parseURLParams(const std::string& query) {
    std::map<std::string, std::string> params;
    for (const std::string& piece : split(query, '&')) {
        auto kv = split(piece, '=');
        // "a=" passes with an empty value, while "a" (one part) and "a=b=c" (three) are skipped.
        if (kv.size() != 2) continue;
        if (auto value = decoded(kv[1])) params[kv[0]] = *value;
    }
    return params;
}

std::string KZAPNSStringHelper::generateURL(const std::string& base,
                                            const std::optional<std::map<std::string, std::string>>& params) {
    if (!params) return base;
    std::string out = base + "?";
    bool first = true;
    for (const auto& [key, value] : *params) {
        if (!first) out += "&";
        first = false;
        out += key + "=" + value;
    }
    return out;
}

std::optional<std::string> KZAPNSStringHelper::getStringFromUrl(const std::string& url, const std::string& needle) {
    size_t at = url.find(needle);
    if (at == std::string::npos) return std::nullopt;
    // In "u?t=a%20b&c=1" with needle "t=", at is 2, start 4 and end 9, so "a%20b" is decoded to "a
    // b".
    size_t start = at + needle.size();
    size_t end = url.find('&', start);
    return decoded(std::string_view(url).substr(start, end == std::string::npos ? std::string::npos : end - start));
}
