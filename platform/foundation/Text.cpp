/*
 * Measures, cuts, converts and escapes UTF-8 text while counting in UTF-16 units. The counting
 * functions walk the bytes through one decoder, next(), and add up units() for each code point, so
 * lengths, indexes and cuts agree with each other even on malformed input. Conversions between
 * encodings go through ICU strings, while escaping, trimming and case changes work byte by byte.
 * Nothing here keeps state between calls.
 */
#include "platform/foundation/Text.h"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>

namespace yv::Text {
namespace {
// Decodes one code point at `i` (advancing it); malformed bytes count as U+FFFD.
UChar32 next(std::string_view s, size_t& i) {
    // Needs i < s.size(). U8_NEXT then consumes at least one byte, even a malformed one, which is
    // what ends the callers' loops.
    int32_t pos = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
    i = static_cast<size_t>(pos);
    return c < 0 ? 0xFFFD : c;
}
// Code points above U+FFFF take a surrogate pair: "a😀" is 1 + 2 = 3 units.
size_t units(UChar32 c) { return c > 0xFFFF ? 2 : 1; }
}  // namespace

std::u16string toUTF16(std::string_view utf8) {
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

std::string fromUTF16(std::u16string_view utf16) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

size_t utf16Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) n += units(next(s, i));
    return n;
}

size_t utf16IndexToByteOffset(std::string_view s, size_t index) {
    size_t n = 0, i = 0;
    while (i < s.size() && n < index) {
        size_t before = i;
        size_t u = units(next(s, i));
        // In "a😀b", index 2 gives 1, the emoji's first byte; index 3 gives 5, the byte after it.
        if (n + u > index) return before;  // index falls inside a surrogate pair
        n += u;
    }
    return i;
}

// An offset inside a character counts that whole character: offset 1 in "é" (two bytes) gives 1.
size_t byteOffsetToUTF16Index(std::string_view s, size_t offset) {
    size_t n = 0, i = 0;
    while (i < s.size() && i < offset) n += units(next(s, i));
    return n;
}

std::string utf16Substring(std::string_view s, size_t start, size_t length) {
    size_t total = utf16Length(s);
    if (start >= total) return {};
    // Comparing with total - start, which cannot underflow after the check above, keeps start +
    // length from overflowing for huge lengths.
    size_t end = (length == std::string::npos || length > total - start) ? total : start + length;
    // Walk code points; keep those lying wholly inside [start, end).
    std::string out;
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        size_t b = i;
        size_t u = units(next(s, i));
        // Copies the original bytes, so malformed ones pass through unreplaced. With "a😀b", start
        // 0 and length 2, the emoji spans units 1 to 3, past end 2, and only "a" is kept.
        if (n >= start && n + u <= end) out.append(s.substr(b, i - b));
        n += u;
        if (n >= end) break;
    }
    return out;
}

std::string utf16Prefix(std::string_view s, size_t maxUnits) { return utf16Substring(s, 0, maxUnits); }

std::string percentEscape(std::string_view text, std::string_view leave, std::string_view extra) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                          (c < 0x80 && leave.find(static_cast<char>(c)) != std::string_view::npos);
        // Runs last so that `extra` wins over both `leave` and the unreserved set.
        if (c < 0x80 && extra.find(static_cast<char>(c)) != std::string_view::npos) unreserved = false;
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string percentUnescape(std::string_view text) {
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept literally: "%4" and "%zz" come back
        // unchanged, "%41" becomes "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int h = val(text[i + 1]), l = val(text[i + 2]);
            if (h >= 0 && l >= 0) {
                out.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool canBeConvertedToASCIILossless(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUTF8(std::string_view s) {
    int32_t i = 0, n = static_cast<int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
        // Empty text is valid, and so is an embedded NUL; callers that cannot take NUL must test
        // for it themselves.
        if (c < 0) return false;
    }
    return true;
}

std::string trim(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
    return std::string(t.substr(b, e - b));
}

std::string toLower(std::string_view t) {
    std::string o(t);
    // The cast matters: passing a negative char to tolower is undefined. Each byte maps to one
    // byte, so the length stays the same.
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

std::string toUpper(std::string_view t) {
    std::string o(t);
    for (auto& c : o) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return o;
}
}  // namespace yv::Text
