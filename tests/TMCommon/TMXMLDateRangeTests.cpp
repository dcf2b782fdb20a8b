// The XML reader on dates at and beyond NSDate's range, in both formats the readers use: the
// date saturates at the nearest end and the writer writes it back as that end (to the second).
#include <gtest/gtest.h>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "tests/TMCommon/TestModels.h"

using namespace tmtest;

TEST(XMLDateRange, DatesBeyondTheRangeReadAsTheNearestEnd) {
    registerTestModels();
    auto answers = yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US");
    struct Case {
        std::shared_ptr<yv::DateFormatter> format;  // null: the reader's default
        const char* text;
        NSDate expected;
    };
    const Case cases[] = {
        {nullptr, "Wed Nov 15 06:13:20 +0802 0302", NSDateDistantPast()},
        {nullptr, "Wed Nov 15  06:13:20 +0802 0302", NSDateDistantPast()},
        {nullptr, "Fri Dec 31  23:59:59 +0800 9999", NSDateDistantFuture()},
        {nullptr, "Wed Nov 15  06:13:20 +0800 2023", NSDateFromSeconds(1700000000)},
        {answers, "0302-11-15 06:13:20", NSDateDistantPast()},
        {answers, "9999-12-31 23:59:59", NSDateDistantFuture()},
        {answers, "2262-04-12 07:47:16", NSDateFromSeconds(9223372036)},
        {answers, "2262-04-12 07:47:17", NSDateDistantFuture()},
        {answers, "1677-09-21 08:12:44", NSDateFromSeconds(-9223372036)},
        {answers, "1677-09-21 08:12:43", NSDateDistantPast()},
    };
    for (const auto& c : cases) {
        auto s = TMXMLSerializer::createWithRootObjectClass(TUser::classInfo());
        s->setTmDateFormatter(c.format);
        auto u = std::make_shared<TUser>();
        std::string xml = std::string("<u><birthday>") + c.text + "</birthday><dates>" + c.text + "</dates></u>";
        ASSERT_FALSE(s->deserializeIntoObject(xml, *u)) << c.text;
        ASSERT_TRUE(u->birthday.has_value()) << c.text;
        EXPECT_EQ(*u->birthday, c.expected) << c.text;
        ASSERT_EQ(u->dates.size(), 1u);
        EXPECT_EQ(u->dates[0], c.expected) << c.text;
        // Written back: the end itself (to the second), which reads as the same second.
        std::string written = s->serializeDate(*u->birthday);
        auto back = s->getTMDateFormatter()->parse(written);
        ASSERT_TRUE(back.has_value()) << written;
        EXPECT_NEAR(NSDateSeconds(*back), NSDateSeconds(c.expected), 1.0) << written;
    }
}
