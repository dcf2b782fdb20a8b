/*
 * Checks that dates are formatted and parsed correctly for given zones and locales, for the
 * device's zone, and from several threads sharing one formatter. Instants are seconds since 1970
 * in UTC, so the zone decides which day and hour the text shows.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"

struct DateCase {
    const char* pattern;
    const char* zone;
    const char* locale;
    double seconds;
    const char* text;
};

TEST(DateFormatter, PatternsRoundTripInTheirZoneAndLocale) {
    // The first two rows share one instant: 22:13:20 UTC on the 14th plus 8 hours passes midnight
    // and becomes 06:13:20 on the 15th.
    for (auto c :
         {DateCase{"yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US", 1700000000, "2023-11-15 06:13:20"},
          DateCase{"yyyy-MM-dd HH:mm:ss", "UTC", "en_US", 1700000000, "2023-11-14 22:13:20"},
          DateCase{"EEE MMM dd  HH:mm:ss Z yyyy", "GMT+8", "en_US", 1700000000, "Wed Nov 15  06:13:20 +0800 2023"},
          DateCase{"MM月dd日 HH:mm", "Asia/Shanghai", "zh_CN", 1700000000, "11月15日 06:13"}}) {
        yv::DateFormatter f(c.pattern, c.zone, c.locale);
        EXPECT_EQ(f.format(NSDateFromSeconds(c.seconds)), c.text) << c.pattern;
        // A pattern without a year cannot give back the full instant, so that case is checked in
        // one direction only.
        if (std::string(c.pattern).find("yyyy") != std::string::npos) {
            auto back = f.parse(c.text);
            ASSERT_TRUE(back.has_value()) << c.text;
            EXPECT_DOUBLE_EQ(NSDateSeconds(*back), c.seconds) << c.text;
        }
    }
}

TEST(DateFormatter, DefaultsToTheDeviceZoneAndRefusesPartialText) {
    // Set before the formatter is built, which is given no zone of its own.
    yv::DeviceProfile::current().timeZone = "UTC";
    yv::DateFormatter f("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.timeZone(), "UTC");
    EXPECT_EQ(f.format(NSDateFromSeconds(0)), "1970-01-01 00:00:00");
    EXPECT_FALSE(f.parse("1970-01-01").has_value());
    EXPECT_FALSE(f.parse("1970-01-01 00:00:00 trailing").has_value());
    EXPECT_FALSE(f.parse("not a date").has_value());
}

TEST(DateFormatter, OneFormatterServesSeveralThreads) {
    yv::DateFormatter f("yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The threads' ranges do not overlap: i * 61 reaches at most 12139, well below the
                // 100000 between threads. A value mixed in from another thread therefore counts as
                // a mismatch.
                double s = 1600000000 + t * 100000 + i * 61;
                auto back = f.parse(f.format(NSDateFromSeconds(s)));
                if (!back || NSDateSeconds(*back) != s) ++mismatches;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, 0);
}
