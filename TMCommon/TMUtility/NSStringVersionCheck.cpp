/*
 * Orders version texts by splitting both at the dots, reading each part as an integer and
 * comparing from the left; the number of parts decides only a tie.
 */
#include "TMCommon/TMUtility/NSStringVersionCheck.h"

#include <vector>

int32_t intValueOfText(std::string_view s) {
    size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping at 2147483648, one above INT32_MAX, prevents overflow on long digit runs and
        // still lets -2147483648 come out exactly.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) return static_cast<int32_t>(-v);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

namespace {
// Empty parts count as 0, so "1..2" gives 1, 0, 2 and an empty text gives a single 0.
std::vector<int32_t> parts(std::string_view s) {
    std::vector<int32_t> out;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        out.push_back(
            intValueOfText(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}
}  // namespace

int compareVersion(std::string_view receiver, std::string_view other) {
    auto a = parts(receiver), b = parts(other);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Text after the digits is ignored, so "1.2b" and "1.2" compare as equal.
        if (a[i] > b[i]) return 1;
        if (a[i] < b[i]) return -1;
    }
    if (a.size() > b.size()) return 1;
    if (a.size() < b.size()) return -1;
    return 0;
}
