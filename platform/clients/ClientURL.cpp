/*
 * Takes the application's URLs apart and puts them together. Reading works from the outside in:
 * the scheme first, then the fragment is dropped, the query cut off, and the rest split into host
 * and path. Names and values are decoded after the query is split and escaped before it is joined,
 * so an '&' or '=' inside a value survives the round trip. Scheme, host and path are neither
 * escaped nor decoded.
 */
#include "platform/clients/ClientURL.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Text.h"

namespace yv {

namespace {
// -1 marks a character that is no hex digit; unescape() then keeps the '%' as plain text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string ClientURL::escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned: a UTF-8 byte above 127 can be negative as a plain char, which isalnum()
    // does not accept and which would index outside `hex`. "é" (C3 A9) becomes "%C3%A9".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string ClientURL::unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the '%', so "100%" and "%4" are copied as they stand. "%41"
        // gives 4 * 16 + 1 = 65, 'A'. A '+' stays a '+', not a space.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

ClientURL ClientURL::parse(const std::string& url) {
    ClientURL u;
    const auto separator = url.find("://");
    if (separator == std::string::npos || separator == 0) return u;
    u.scheme = Text::toLower(url.substr(0, separator));
    std::string rest = url.substr(separator + 3);
    // Cut before the query is looked for, so a '?' behind the '#' does not start one.
    if (const auto hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
    std::string query;
    if (const auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.erase(q);
    }
    const auto slash = rest.find('/');
    u.host = Text::toLower(rest.substr(0, slash));
    u.path = slash == std::string::npos ? std::string() : rest.substr(slash);
    size_t start = 0;
    // After a trailing '&' start equals the size: one empty pair is skipped, then start passes the
    // end and the loop stops.
    while (start <= query.size() && !query.empty()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            const std::string name = unescape(pair.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string() : unescape(pair.substr(eq + 1));
            u.query.emplace(name, value);
        }
        start = end + 1;
    }
    return u;
}

std::optional<std::string> ClientURL::value(const std::string& name) const {
    auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

std::string ClientURL::make(const std::string& scheme, const std::string& host, const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& query) {
    std::string url = scheme + "://" + host + path;
    for (size_t i = 0; i < query.size(); ++i)
        url += (i == 0 ? "?" : "&") + escape(query[i].first) + "=" + escape(query[i].second);
    return url;
}

}  // namespace yv
