#include "platform/foundation/NSDate.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace {
using Ticks = NSDate::duration::rep;
constexpr double kTicksPerSecond = static_cast<double>(NSDate::period::den) / NSDate::period::num;

// A double number of ticks as a date. Converting a double that does not fit in 64 bits is
// undefined, so the ends are tested first; the bounds are exact powers of two (±2^63), and
// every double strictly between them converts.
NSDate fromTicks(double ticks) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(ticks)) return NSDate{};
    if (ticks >= kLimit) return NSDateDistantFuture();
    if (ticks <= -kLimit) return NSDateDistantPast();
    return NSDate(NSDate::duration(static_cast<Ticks>(ticks)));
}
}  // namespace

NSDate NSDateFromSeconds(double s) { return fromTicks(s * kTicksPerSecond); }

double NSDateSeconds(NSDate d) { return static_cast<double>(d.time_since_epoch().count()) / kTicksPerSecond; }

NSDate NSDateDistantPast() { return NSDate::min(); }
NSDate NSDateDistantFuture() { return NSDate::max(); }

NSDate NSDateByAddingTimeInterval(NSDate d, double seconds) {
    if (std::isnan(seconds)) return d;
    // Whole ticks are added in integers (exact), with the overflow checked by the compiler's
    // builtin; only an interval beyond the range goes through the saturating conversion.
    double ticks = seconds * kTicksPerSecond;
    if (std::fabs(ticks) >= 9.2e18) return fromTicks(static_cast<double>(d.time_since_epoch().count()) + ticks);
    Ticks sum = 0;
    if (__builtin_add_overflow(d.time_since_epoch().count(), static_cast<Ticks>(std::llround(ticks)), &sum))
        return ticks > 0 ? NSDateDistantFuture() : NSDateDistantPast();
    return NSDate(NSDate::duration(sum));
}

double NSDateTimeIntervalSince(NSDate d, NSDate other) {
    Ticks a = d.time_since_epoch().count(), b = other.time_since_epoch().count(), diff = 0;
    if (!__builtin_sub_overflow(a, b, &diff)) return static_cast<double>(diff) / kTicksPerSecond;
    return (static_cast<double>(a) - static_cast<double>(b)) / kTicksPerSecond;
}

NSDate NSDateNow() { return NSDateFromSeconds(yv::RunLoop::main().now()); }
