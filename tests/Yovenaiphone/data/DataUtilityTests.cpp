/*
 * Checks the texts and addresses made from dates, clipped strings, picture ids and question
 * states, mostly by running tables of inputs against expected results. The date tests share a
 * fixture that fixes the clock, time zone and locale before each of them, because the texts depend
 * on the present moment and the device's zone. Some of them then move the clock or the zone
 * midway, so the order of statements matters there. The picture test sets the configured hosts
 * itself, and the remaining tests need no setup.
 */
#include <gtest/gtest.h>

#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/YVDataDefinition.h"
#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The manual clock at 2026-03-12 10:00:00 in Shanghai (02:00 UTC).
constexpr double kNow = 1773280800;
// Counts back from kNow, not from the manual clock, so moving that clock does not change the
// result. A negative argument gives a date in the future.
NSDate ago(double seconds) { return NSDateFromSeconds(kNow - seconds); }

class DateTexts : public ::testing::Test {
protected:
    // Runs before each test of this fixture, so a zone or clock changed by one test does not reach
    // the next.
    void SetUp() override {
        yv::DeviceProfile::current().timeZone = "Asia/Shanghai";
        yv::DeviceProfile::current().locale = "zh_CN";
        testenv::clock()->set(kNow);
    }
};
}  // namespace

// Minutes are whole minutes plus one: 60 s gives 2 and 3599 s gives 59 + 1 = 60. Hours and days
// are rounded down, so 86399 s is still 23 hours. From six full days (518400 s) the text becomes a
// month and day, or a year and month when the date lies in an earlier year.
TEST_F(DateTexts, RelativeTimeText) {
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // Rows come in pairs around each change of form, such as 86399 and 86400, so a comparison that
    // is off by one fails.
    const Case cases[] = {
        {-3600, "刚刚"},  // a date in the future
        {0, "刚刚"},
        {59.9, "刚刚"},
        {60, "2分钟前"},
        {119, "2分钟前"},
        {120, "3分钟前"},
        {3540, "60分钟前"},
        {3599, "60分钟前"},
        {3600, "1小时前"},
        {86399, "23小时前"},
        {86400, "1天前"},
        {518399, "5天前"},
        {518400, " 3月 6日"},  // six days back, this year: padded month and day
        {7 * 86400, " 3月 5日"},
        {40 * 86400, " 1月31日"},
        {kNow - 1767196800, " 1月 1日"},    // 2026-01-01 00:00 in Shanghai
        {kNow - 1767196799, "2025年12月"},  // one second before it
        {kNow - 1393992000, "2014年 3月"},
    };
    for (const auto& c : cases) EXPECT_EQ(YVDateFormatter::getTimeString(ago(c.secondsAgo)), c.text) << c.secondsAgo;
    // A missing date gives an empty text, not the one for "just now".
    EXPECT_EQ(YVDateFormatter::getTimeString(std::nullopt), "");

    // Years are those of the device's time zone: at 2026-01-01 07:00 in Shanghai (still 2025 in
    // UTC) a date of 2025-12-25 is last year in Shanghai and this year in UTC.
    testenv::clock()->set(1767222000);                       // 2026-01-01 07:00 Shanghai, 2025-12-31 23:00 UTC
    const NSDate christmas = NSDateFromSeconds(1766635200);  // 2025-12-25 12:00 Shanghai
    // The date is 586800 s back, past the six-day limit of 518400 s, so the comparison of years
    // decides its form.
    EXPECT_EQ(YVDateFormatter::getTimeString(christmas), "2025年12月");
    yv::DeviceProfile::current().timeZone = "UTC";
    // Neither date nor clock has moved: the zone is looked up again at each call.
    EXPECT_EQ(YVDateFormatter::getTimeString(christmas), "12月25日");
}

TEST_F(DateTexts, WeekdaysAndPatterns) {
    const char* names[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    for (int i = 0; i < 7; ++i)  // 2026-03-12 is a Thursday
        EXPECT_EQ(YVDateFormatter::getWeekString(NSDateFromSeconds(kNow + i * 86400.0)), names[i]);
    // 2026-03-11 23:30 UTC, a Wednesday there, is Thursday morning in Shanghai.
    EXPECT_EQ(YVDateFormatter::getWeekString(NSDateFromSeconds(1773271800)), "Thursday");
    yv::DeviceProfile::current().timeZone = "UTC";
    EXPECT_EQ(YVDateFormatter::getWeekString(NSDateFromSeconds(1773271800)), "Wednesday");
    yv::DeviceProfile::current().timeZone = "Asia/Shanghai";
    EXPECT_EQ(YVDateFormatter::getWeekString(std::nullopt), "");

    EXPECT_EQ(YVDateFormatter::stringFromDate(NSDateFromSeconds(kNow)), "2026-03-12 10:00:00");
    auto d = YVDateFormatter::dateFromStr("2026-03-12 10:00:00");
    ASSERT_TRUE(d);
    EXPECT_EQ(NSDateSeconds(*d), kNow);
    // The text must fit the whole pattern: a day without its time gives no date.
    EXPECT_FALSE(YVDateFormatter::dateFromStr("2026-03-12"));
    EXPECT_FALSE(YVDateFormatter::dateFromStr(""));
    EXPECT_EQ(YVDateFormatter::dailyStringFromDate(NSDateFromSeconds(kNow)), "03.12");
    auto c = YVDateFormatter::convertDateFromString("2026年03月12日");
    ASSERT_TRUE(c);
    // The pattern has no time, so the result is midnight in the device's zone, 10 * 3600 = 36000 s
    // before kNow.
    EXPECT_EQ(NSDateSeconds(*c), kNow - 10 * 3600);
    EXPECT_FALSE(YVDateFormatter::convertDateFromString("2026-03-12"));
    auto f = std::make_shared<yv::DateFormatter>("HH:mm", "UTC", "en_US");
    // The formatter passed in brings its own zone, which wins over the device's: 10:00 in Shanghai
    // is 02:00 in UTC.
    EXPECT_EQ(YVDateFormatter::stringFromDateFormatter(NSDateFromSeconds(kNow), f), "02:00");
    EXPECT_EQ(YVDateFormatter::stringFromDateFormatter(NSDateFromSeconds(kNow), nullptr), "");
}

// The limit includes the ellipsis: eleven units cut to ten keep nine and add the one-unit "…". A
// text that fits comes back whole with the flag false.
TEST(Clip, ShortensByUTF16Units) {
    struct Case {
        std::string text;
        int64_t n;
        std::string result;
        bool clipped;
    };
    const Case cases[] = {
        {"", 10, "", false},
        {"0123456789", 10, "0123456789", false},
        {"0123456789A", 10, "012345678…", true},
        {"一二三四五六七八九十", 10, "一二三四五六七八九十", false},
        {"一二三四五六七八九十壹", 10, "一二三四五六七八九…", true},
        {"ab🙂cd", 5, "ab🙂…", true},  // the emoji is two units: 2 + 2 + "…"
        {"ab🙂cd", 4, "ab…", true},        // the pair would be split: it is dropped whole
        {"abc", 1, "…", true},
        {"a", 1, "a", false},
        {"whole", INT64_MAX, "whole", false},
    };
    for (const auto& c : cases) {
        auto r = clipStringWithLength(c.text, c.n);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->string, c.result) << c.text << " " << c.n;
        EXPECT_EQ(r->bClip, c.clipped) << c.text << " " << c.n;
    }
    // A missing text gives a null pointer, while an empty text gives an object holding "".
    EXPECT_EQ(clipStringWithLength(std::optional<std::string>(), 10), nullptr);
    auto fresh = std::make_shared<YVStringObject>();
    EXPECT_EQ(fresh->string, "");
    EXPECT_FALSE(fresh->bClip);
}

// The first seven characters of an id name the folder and the whole id names the file. Shorter ids
// give an empty address, but an id containing "/" comes back unchanged even when short. Characters
// are counted, not bytes, as the Chinese id shows.
TEST(PictureAddresses, FromPictureIds) {
    yv::AppConfig::shared().pictureHosts = {"pic.example.test", "baike.example.test"};
    struct Case {
        std::string (*op)(std::string_view);
        const char* id;
        const char* address;
    };
    const Case cases[] = {
        {YVDataUtility::getImageURLString, "abcdef", ""},
        {YVDataUtility::getImageURLString, "", ""},
        {YVDataUtility::getImageURLString, "abcdefgh", "http://pic.example.test/p/abcdefg/abcdefgh"},
        {YVDataUtility::getImageURLString, "abcdefg", "http://pic.example.test/p/abcdefg/abcdefg"},
        {YVDataUtility::getImageURLString, "http://x.test/a.jpg", "http://x.test/a.jpg"},
        {YVDataUtility::getImageURLString, "ab/c", "ab/c"},
        {YVDataUtility::getBaikeImageURLString, "abcdefgh", "http://baike.example.test/p/abcdefg/abcdefgh"},
        {YVDataUtility::getSImageURLString, "abcdefgh", "http://pic.example.test/p/abcdefg/waps-abcdefgh"},
        {YVDataUtility::getCImageURLString, "abcdefgh", "http://pic.example.test/p/abcdefg/wapc-abcdefgh"},
        {YVDataUtility::getMImageURLString, "abcdefgh", "http://pic.example.test/p/abcdefg/wapm-abcdefgh"},
        {YVDataUtility::getImageURLString, "图片一二三四五六",
         "http://pic.example.test/p/图片一二三四五/图片一二三四五六"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.op(c.id), c.address) << c.id;
    // With one host, the encyclopedia's pictures come from it too.
    yv::AppConfig::shared().pictureHosts = {"only.test"};
    EXPECT_EQ(YVDataUtility::getBaikeImageURLString("abcdefgh"), "http://only.test/p/abcdefg/abcdefgh");
}

// Statuses without a text, here 2 and -4, give an empty string, so a caller has to cope with a
// blank label.
TEST(QuestionStatus, Texts) {
    EXPECT_EQ(YVDataDefinition::stringForQuestionStatus(4), "已解决");
    EXPECT_EQ(YVDataDefinition::stringForQuestionStatus(1), "待解决");
    EXPECT_EQ(YVDataDefinition::stringForQuestionStatus(2), "");
    EXPECT_EQ(YVDataDefinition::stringForQuestionStatus(-4), "");
}
