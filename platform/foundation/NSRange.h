#pragma once
// Ranges of text as the platform counts them: a location and a length in UTF-16 units.
#include <cstdint>

struct NSRange {
    uint64_t location = 0;
    uint64_t length = 0;
    bool operator==(const NSRange&) const = default;
};
inline NSRange NSMakeRange(uint64_t location, uint64_t length) { return {location, length}; }
inline uint64_t NSMaxRange(NSRange range) { return range.location + range.length; }
inline bool NSLocationInRange(uint64_t location, NSRange range) {
    return location >= range.location && location - range.location < range.length;
}
// The location of a range that found nothing.
inline constexpr uint64_t NSNotFound = INT64_MAX;
