#pragma once
// Dates the network layer reads from outside (cookie expiry, stored answers) may lie far
// outside what an NSDate holds (about 1677 to 2262): "Expires=... 9999", a huge Max-Age, a
// damaged file. They are clamped to that range instead of overflowing.
#include <algorithm>
#include <cmath>

#include "platform/foundation/NSDate.h"

namespace yv {

// Seconds since 1970 as a date, saturated a little inside the range NSDate can hold.
inline NSDate saturatingDateFromSeconds(double seconds) {
    constexpr double kLimit = 9.2e9;  // seconds; 2^63 nanoseconds is about 9.22e9 seconds
    if (std::isnan(seconds)) seconds = 0;
    return NSDateFromSeconds(std::clamp(seconds, -kLimit, kLimit));
}

}  // namespace yv
