/*
 * Checks yv::DateFormatter in two ways: against dates and texts with known answers, and by holding
 * its fast path to what ICU gives. In the second kind no expected value is spelled out: format and
 * parse are compared with formatWithICU and parseWithICU of the same object, so a failure means
 * that the two disagree. Dates go in and out as seconds since 1970, through NSDateFromSeconds and
 * NSDateSeconds. The default time zone lives in the device profile, which the tests share, so a
 * test that leaves the zone out sets the profile before it makes or looks up a formatter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"

// One row gives both directions: text is what the date must format to and, where the pattern
// allows, what is parsed back.
struct DateCase {
    const char* pattern;
    const char* zone;
    const char* locale;
    double seconds;
    const char* text;
};

// One instant, 1700000000, is 22:13:20 on 14 November in UTC and 06:13:20 on the 15th at GMT+8, so
// a zone that is ignored shows in the day as well as the hour.
TEST(DateFormatter, PatternsRoundTripInTheirZoneAndLocale) {
    for (auto c :
         {DateCase{"yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US", 1700000000, "2023-11-15 06:13:20"},
          DateCase{"yyyy-MM-dd HH:mm:ss", "UTC", "en_US", 1700000000, "2023-11-14 22:13:20"},
          DateCase{"EEE MMM dd  HH:mm:ss Z yyyy", "GMT+8", "en_US", 1700000000, "Wed Nov 15  06:13:20 +0800 2023"},
          DateCase{"MM月dd日 HH:mm", "Asia/Shanghai", "zh_CN", 1700000000, "11月15日 06:13"}}) {
        yv::DateFormatter f(c.pattern, c.zone, c.locale);
        EXPECT_EQ(f.format(NSDateFromSeconds(c.seconds)), c.text) << c.pattern;
        // Only a text with its year can lead back to the same instant. "11月15日 06:13" has lost the
        // year and the 20 seconds, so it is checked in one direction only.
        if (std::string(c.pattern).find("yyyy") != std::string::npos) {
            auto back = f.parse(c.text);
            ASSERT_TRUE(back.has_value()) << c.text;
            EXPECT_DOUBLE_EQ(NSDateSeconds(*back), c.seconds) << c.text;
        }
    }
}

TEST(DateFormatter, DefaultsToTheDeviceZoneAndRefusesPartialText) {
    yv::DeviceProfile::current().timeZone = "UTC";
    yv::DateFormatter f("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.timeZone(), "UTC");
    EXPECT_EQ(f.format(NSDateFromSeconds(0)), "1970-01-01 00:00:00");
    // The whole pattern has to match the whole text: a missing time and leftover characters both
    // give nothing, not a date made from the part that could be read.
    EXPECT_FALSE(f.parse("1970-01-01").has_value());
    EXPECT_FALSE(f.parse("1970-01-01 00:00:00 trailing").has_value());
    EXPECT_FALSE(f.parse("not a date").has_value());
}

TEST(DateFormatter, OneFormatterServesSeveralThreads) {
    yv::DateFormatter f("yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs; the
        // formatter and the counter are shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread has dates of its own: i * 61 reaches 12139 at most, well below the
                // 100000 between threads. State leaking from one thread to another would therefore
                // give a wrong date, not one that happens to match. Steps of 61 seconds change the
                // minute and the second together.
                double s = 1600000000 + t * 100000 + i * 61;
                auto back = f.parse(f.format(NSDateFromSeconds(s)));
                if (!back || NSDateSeconds(*back) != s) ++mismatches;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, 0);
}

namespace {
// Zones with every kind of offset history: fixed, the device's (summer time 1986–1991), gaps and
// repeats of an hour, half an hour, a whole skipped day, and offsets of minutes before 1900.
const char* const kZones[] = {"GMT+8",
                              "UTC",
                              "Asia/Shanghai",
                              "America/New_York",
                              "Europe/London",
                              "Asia/Kolkata",
                              "Australia/Lord_Howe",
                              "Pacific/Apia",
                              "America/St_Johns",
                              "Europe/Amsterdam"};

// Turns a parse result into its exact tick count, so two dates one tick apart differ, and a
// refused text ("nothing") can never equal a date.
std::string describe(const std::optional<NSDate>& d) {
    return d ? std::to_string(d->time_since_epoch().count()) : std::string("nothing");
}
}  // namespace

TEST(DateFormatter, FastPathReadsTheAnswerPatternExactlyAsICUDoes) {
    const char* const texts[] = {
        // valid
        "2014-03-05 12:10:00", "2024-02-29 23:59:59", "2000-02-29 00:00:00", "1970-01-01 00:00:00",
        "1600-01-01 00:00:00", "1900-12-31 23:59:59", "9999-12-31 23:59:59", "1677-09-21 00:12:44",
        "2262-04-11 23:47:16", "2262-04-11 23:47:17", "1677-09-21 00:12:43",
        // wall times skipped or repeated by a zone's transitions
        "2024-03-10 02:30:00", "2024-11-03 01:30:00", "1990-04-15 02:30:00", "1991-09-15 01:30:00",
        "2024-03-31 01:30:00", "2024-10-27 01:30:00", "2011-12-30 12:00:00", "2024-10-06 02:15:00",
        "2024-04-07 01:45:00", "1927-12-31 23:59:59", "1900-01-01 00:00:00",
        // invalid fields
        "2023-02-29 12:00:00", "1900-02-29 12:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
        "2024-04-31 00:00:00", "2024-01-00 00:00:00", "2024-01-01 24:00:00", "2024-01-01 23:60:00",
        "2024-01-01 23:59:60", "0000-01-01 00:00:00",
        // other shapes: ICU's to judge
        "1599-12-31 23:59:59", "1582-10-10 12:00:00", "0302-11-15 06:13:20", "2024-1-5 3:04:05", " 2024-01-01 00:00:00",
        "2024-01-01 00:00:00 ", "2024-01-01  00:00:00", "2024-01-01T00:00:00", "+2024-01-01 00:00:00",
        "-2024-01-01 00:00:00", "12024-01-01 00:00:00", "２０２４-01-01 00:00:00", "2024-01-01 00:00", "2024-01-01", "",
        "not a date", "2024/01/01 00:00:00", "2024-01-01 00:00:0x"};
    for (const char* zone : kZones) {
        yv::DateFormatter f("yyyy-MM-dd HH:mm:ss", zone, "en_US");
        // Without a fast path the comparison below would say nothing about it, so the test stops
        // here.
        ASSERT_TRUE(f.hasFastPath()) << zone;
        for (const char* text : texts)
            EXPECT_EQ(describe(f.parse(text)), describe(f.parseWithICU(text))) << zone << " \"" << text << "\"";
    }
}

TEST(DateFormatter, FastPathWritesAndReadsEveryDateAsICUDoes) {
    // Dates spread over the whole range (and beyond ICU's four-digit years, where ICU writes).
    uint64_t state = 42;
    // A generator with a fixed seed: each run tries the same dates, and a failure can be repeated.
    // The state carries on from zone to zone, so the zones get different dates. The multiplication
    // wraps modulo 2^64, which is defined for unsigned numbers.
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the upper 53 bits, as many as a double holds exactly; divided by 2^53 they give a
        // unit from 0 up to but not including 1.
        return state >> 11;
    };
    for (const char* zone : kZones) {
        yv::DateFormatter f("yyyy-MM-dd HH:mm:ss", zone, "zh_CN");
        ASSERT_TRUE(f.hasFastPath()) << zone;
        int mismatches = 0;
        // Stops a zone after five differing texts, so that one fault does not print thousands of
        // failures.
        for (int i = 0; i < 3000 && mismatches < 5; ++i) {
            double unit = static_cast<double>(next()) / static_cast<double>(1ULL << 53);
            // The first kind runs from about 1589 to 2350, wider than NSDate's range of ±9.22e9
            // seconds, so some of these dates land on its ends. The last kind is always half a
            // second past a whole one, up to 2096.
            double seconds = i % 3 == 0   ? -1.2e10 + unit * 2.4e10        // everywhere
                             : i % 3 == 1 ? 1.0e8 + unit * 1.5e9           // 1973–2020
                                          : std::floor(unit * 4e9) + 0.5;  // fractions
            NSDate d = NSDateFromSeconds(seconds);
            std::string fast = f.format(d), icu = f.formatWithICU(d);
            if (fast != icu) ++mismatches;
            EXPECT_EQ(fast, icu) << zone << " " << seconds;
            // Both parsers read ICU's text, so reading is judged even where writing differs. The
            // result is not compared with d: the text has no fraction, and an hour repeated by a
            // zone may stand for either of two instants.
            EXPECT_EQ(describe(f.parse(icu)), describe(f.parseWithICU(icu))) << zone << " " << icu;
        }
    }
}

TEST(DateFormatter, FastPathOnlyWhereItAgrees) {
    struct Case {
        const char* pattern;
        const char* locale;
        bool fast;
    };
    for (auto c : {Case{"yyyy-MM-dd HH:mm:ss", "en_US", true}, Case{"yyyy-MM-dd HH:mm:ss", "zh_CN", true},
                   Case{"yyyy-MM-dd HH:mm:ss", "ar_EG", false},  // Arabic-Indic digits
                   Case{"yyyy-MM-dd HH:mm:ss", "th_TH", false},  // Buddhist calendar
                   Case{"yyyy-MM-dd HH:mm", "en_US", false}, Case{"EEE MMM dd  HH:mm:ss Z yyyy", "en_US", false}}) {
        yv::DateFormatter f(c.pattern, "Asia/Shanghai", c.locale);
        EXPECT_EQ(f.hasFastPath(), c.fast) << c.pattern << " " << c.locale;
        NSDate d = NSDateFromSeconds(1700000000);
        EXPECT_EQ(f.format(d), f.formatWithICU(d)) << c.locale;
        // Compared with ICU's reading and not with d, because "yyyy-MM-dd HH:mm" drops the 20
        // seconds of this date.
        EXPECT_EQ(describe(f.parse(f.format(d))), describe(f.parseWithICU(f.format(d)))) << c.locale;
    }
}

TEST(DateFormatter, SharedFormattersAreOnePerPatternZoneAndLocale) {
    yv::DeviceProfile::current().timeZone = "UTC";
    auto a = yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss");
    // The zone left out and the same zone written out must lead to one object, so the default is
    // resolved before the look-up.
    EXPECT_EQ(a, yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss", "UTC"));
    EXPECT_EQ(a->timeZone(), "UTC");
    EXPECT_NE(a, yv::DateFormatter::shared("yyyy-MM-dd HH:mm"));
    // The device's zone is read at each call: a changed profile gets its own formatter.
    yv::DeviceProfile::current().timeZone = "Asia/Shanghai";
    auto b = yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss");
    EXPECT_NE(a, b);
    EXPECT_EQ(b->timeZone(), "Asia/Shanghai");
    // The epoch is midnight in UTC and 08:00 in Shanghai, so a formatter still on the old zone
    // would show here.
    EXPECT_EQ(b->format(NSDateFromSeconds(0)), "1970-01-01 08:00:00");
}
