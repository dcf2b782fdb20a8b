#pragma once
// Dates are points on the system clock; "now" comes from the main run loop's clock so that
// tests with a manual clock see a fixed present.
//
// An NSDate counts nanoseconds in 64 bits, so it spans about 1677-09-21 to 2262-04-11 (UTC).
// Every conversion into an NSDate saturates at these ends (NSDateDistantPast and
// NSDateDistantFuture) instead of overflowing: a date read as the year 302 is the distant past,
// one in the year 9999 the distant future, and their order against every other date holds.
// Arithmetic on dates goes through NSDateByAddingTimeInterval and NSDateTimeIntervalSince,
// which saturate too; adding a chrono duration by hand can overflow near the ends.
#include <chrono>

using NSDate = std::chrono::system_clock::time_point;

NSDate NSDateNow();
// Seconds since 1970-01-01 00:00:00 UTC, saturated to the range; NaN gives 1970 itself.
NSDate NSDateFromSeconds(double secondsSince1970);
double NSDateSeconds(NSDate d);
// The earliest and latest dates there are.
NSDate NSDateDistantPast();
NSDate NSDateDistantFuture();
// `d` moved by `seconds` (negative: earlier), saturated to the range.
NSDate NSDateByAddingTimeInterval(NSDate d, double seconds);
// Seconds from `other` to `d` (positive when `d` is later), exact to the nanosecond for dates
// less than about 100 days apart and never overflowing.
double NSDateTimeIntervalSince(NSDate d, NSDate other);
