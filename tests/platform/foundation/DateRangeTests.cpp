// Dates at and beyond the ends of NSDate's range: conversions and arithmetic saturate, texts of
// both answer formats read as the nearest end, and nothing overflows (the sanitizer build runs
// these with -fsanitize=float-cast-overflow).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/DateFormatter.h"

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// The ends in seconds since 1970: ±2^63 nanoseconds.
constexpr double kFirstSecond = -9223372036.854775808;
constexpr double kLastSecond = 9223372036.854775807;

// The exact count of nanoseconds. Seconds as a double could not tell an end from the ticks next to
// it.
int64_t ticks(NSDate d) { return d.time_since_epoch().count(); }
}  // namespace

// Converting a double that does not fit into int64_t is undefined in C++, so the limits have to be
// applied before the cast. NaN is on neither side of the range and becomes the epoch, 0.
TEST(DateRange, SecondsBecomeDatesSaturatingAtTheEnds) {
    struct Case {
        double seconds;
        int64_t ticks;
    };
    const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    // The limit falls inside a second: 9223372036 s is 9223372036000000000 ticks and fits below
    // hi, 9223372036854775807, while 9223372037 s would be 9223372037000000000 and becomes hi.
    for (auto c : {Case{0, 0}, Case{1.5, 1500000000}, Case{-1.5, -1500000000}, Case{1700000000.5, 1700000000500000000},
                   Case{9223372036.0, 9223372036000000000}, Case{-9223372036.0, -9223372036000000000},
                   Case{9223372037.0, hi}, Case{-9223372037.0, lo}, Case{253402300799.0, hi},  // 9999-12-31 23:59:59
                   Case{-52700000000.0, lo},                                                   // the year 300
                   Case{1e300, hi}, Case{-1e300, lo}, Case{kInf, hi}, Case{-kInf, lo}, Case{std::nan(""), 0}}) {
        EXPECT_EQ(ticks(NSDateFromSeconds(c.seconds)), c.ticks) << c.seconds;
    }
    EXPECT_EQ(NSDateDistantPast(), NSDate::min());
    EXPECT_EQ(NSDateDistantFuture(), NSDate::max());
    EXPECT_DOUBLE_EQ(NSDateSeconds(NSDateDistantPast()), kFirstSecond);
    EXPECT_DOUBLE_EQ(NSDateSeconds(NSDateDistantFuture()), kLastSecond);
}

TEST(DateRange, ArithmeticNearTheEndsSaturates) {
    const NSDate past = NSDateDistantPast(), future = NSDateDistantFuture(), epoch{};
    struct Case {
        const char* name;
        NSDate from;
        double seconds;
        NSDate expected;
    };
    // Built from ticks, so that it is exactly 1000000000 ns from the end; going through seconds
    // would round it by up to about a microsecond.
    const NSDate nearFuture = NSDate(NSDate::duration(NSDate::max().time_since_epoch().count() - 1000000000));
    const NSDate nearPast = NSDate(NSDate::duration(NSDate::min().time_since_epoch().count() + 1000000000));
    // The range is 2 * kLastSecond wide, so 4 * kLastSecond is twice its width. Such an interval
    // does not fit into 64-bit nanoseconds by itself, so it must be limited even before it is
    // added to the date.
    for (const auto& c :
         {Case{"one second before the end, plus two", nearFuture, 2, future},
          Case{"one second after the start, minus two", nearPast, -2, past},
          Case{"end minus one second", future, -1, nearFuture}, Case{"start plus one second", past, 1, nearPast},
          Case{"end plus a tiny interval", future, 1e-9, future},
          Case{"end plus a huge interval", future, 1e300, future}, Case{"start minus infinity", past, -kInf, past},
          Case{"epoch plus infinity", epoch, kInf, future},
          Case{"epoch minus a century", epoch, -3155760000, NSDateFromSeconds(-3155760000)},
          Case{"start plus twice the range", past, 4 * kLastSecond, future},
          Case{"NaN leaves the date", nearFuture, std::nan(""), nearFuture}}) {
        NSDate got = NSDateByAddingTimeInterval(c.from, c.seconds);
        // Near the ends, where doubles are about 1.9 microseconds apart, a tolerance of 1e-6
        // accepts only the same double; it leaves room for rounding only closer to 1970.
        EXPECT_NEAR(NSDateSeconds(got), NSDateSeconds(c.expected), 1e-6) << c.name;
        EXPECT_LE(got, future) << c.name;
        EXPECT_GE(got, past) << c.name;
    }
    // Intervals between dates never overflow, even across the whole range.
    EXPECT_DOUBLE_EQ(NSDateTimeIntervalSince(future, past), kLastSecond - kFirstSecond);
    // The whole range is 2^64 - 1 ns, about twice what a signed 64-bit count holds, so the tick
    // counts cannot simply be subtracted. Swapping the dates changes only the sign.
    EXPECT_DOUBLE_EQ(NSDateTimeIntervalSince(past, future), kFirstSecond - kLastSecond);
    EXPECT_DOUBLE_EQ(NSDateTimeIntervalSince(nearFuture, future), -1);
    EXPECT_EQ(NSDateTimeIntervalSince(NSDateFromSeconds(1700000000.000000001), NSDateFromSeconds(1700000000)),
              NSDateSeconds(NSDateFromSeconds(1700000000.000000001)) - 1700000000);
}

TEST(DateRange, TextsAtAndBeyondTheEndsReadAsTheNearestEnd) {
    yv::DateFormatter plain("yyyy-MM-dd HH:mm:ss", "UTC", "en_US");
    // The offset in the text decides, not the formatter's zone: "23:47:16 +0000" is read as UTC
    // although the formatter is set to GMT+8, and "08:12:44 +0800" is 00:12:44 in UTC.
    yv::DateFormatter answer("EEE MMM dd  HH:mm:ss Z yyyy", "GMT+8", "en_US");
    struct Case {
        const yv::DateFormatter* format;
        const char* text;
        double seconds;  // expected, after saturation
    };
    // The range starts at 00:12:43.145 and ends at 23:47:16.855 UTC. So 00:12:43 is already 0.145
    // s too early and 23:47:17 is 0.145 s too late, while their neighbours :44 and :16 are read
    // exactly.
    for (const auto& c : {
             Case{&plain, "1677-09-21 00:12:44", -9223372036},   // the first whole second inside
             Case{&plain, "1677-09-21 00:12:43", kFirstSecond},  // just before the start
             Case{&plain, "2262-04-11 23:47:16", 9223372036},    // the last whole second inside
             Case{&plain, "2262-04-11 23:47:17", kLastSecond},   // just after the end
             Case{&plain, "0302-11-15 06:13:20", kFirstSecond},
             Case{&plain, "1600-01-01 00:00:00", kFirstSecond},
             Case{&plain, "9999-12-31 23:59:59", kLastSecond},
             Case{&plain, "1970-01-01 00:00:00", 0},
             Case{&answer, "Wed Nov 15  06:13:20 +0802 0302", kFirstSecond},
             Case{&answer, "Wed Nov 15 06:13:20 +0802 0302", kFirstSecond},
             Case{&answer, "Fri Jan 01  00:00:00 +0000 9999", kLastSecond},
             Case{&answer, "Fri Apr 11  23:47:16 +0000 2262", 9223372036},
             Case{&answer, "Fri Apr 11  23:47:17 +0000 2262", kLastSecond},
             Case{&answer, "Tue Sep 21  08:12:44 +0800 1677", -9223372036},
             Case{&answer, "Tue Sep 21  08:12:43 +0800 1677", kFirstSecond},
         }) {
        auto d = c.format->parse(c.text);
        // A well-formed text beyond the range still gives a date, the nearest end; it is not
        // refused as unreadable text is.
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(NSDateSeconds(*d), c.seconds) << c.text;
    }
    // The ends themselves format as the dates they are.
    EXPECT_EQ(plain.format(NSDateDistantPast()), "1677-09-21 00:12:43");
    // Fractions are dropped towards the past at both ends: 16.855 shows as :16, and the start,
    // 43.145, as :43. Cutting -9223372036.855 towards zero would have given :44 there.
    EXPECT_EQ(plain.format(NSDateDistantFuture()), "2262-04-11 23:47:16");
    // Eight hours on, the last instant falls on the next day. The offset cannot be added to the
    // tick count, which is already the largest an int64_t holds.
    EXPECT_EQ(answer.format(NSDateDistantFuture()), "Sat Apr 12  07:47:16 +0800 2262");
}
