/*
 * Checks small helpers for hashes, version numbers, texts, colours and times against tables of
 * inputs with exact results. Hash, version, text and colour results depend on the arguments alone.
 * The time formatter also depends on the device's time zone and locale and on the test clock, so
 * its test sets these before it asks for a text. Expected colour components are computed with the
 * same precision as the function under test, through two small conversion helpers.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/NSObjectValidString.h"
#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "TMCommon/TMUtility/NSStringVersionCheck.h"
#include "TMCommon/TMUtility/TMTimeFormatter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "tests/support/TestEnvironment.h"

// The scheme is 32-bit FNV-1a with two peculiarities. The number of rounds is the length in UTF-16
// units, but each round takes a byte of the UTF-8 form, so "中文" (two units, six bytes) hashes just
// E4 and B8. Each byte is sign-extended before the exclusive or, so E4 enters as FFFFFFE4; plain
// ASCII is unaffected.
TEST(Hashes, FNVVariantSignExtendsAndCountsUTF16Units) {
    struct Case {
        const char* text;
        const char* hex;
        const char* decimal;
    };
    const Case cases[] = {
        {"", "811C9DC5", "-2128831035"},
        {"a", "E40C292C", "-468965076"},
        {"abc", "1A47E90B", "440920331"},
        {"foobar", "BF9CF968", "-1080231576"},
        {"中", "E0F379F3", "-520914445"},                                        // one round over E4 sign-extended
        {"中文", "2BB76811", "733440017"},                                       // two rounds: E4 B8
        {"é", "C5F34F72", "-973910158"},                                         // one round: C3
        {"🙂", "54860BD0", "1418070992"},                                      // two UTF-16 units: F0 9F
        {"Yovena/3.6.0 (iPhone; iPhone OS 8.1; zh_CN)", "20BC7B3", "34326451"},  // no leading zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FNVhashHEX(c.text), c.hex) << c.text;
        // The decimal form shows the same 32 bits as a signed number: the empty text leaves the
        // start value 811C9DC5, which is 2166136261 unsigned and -2128831035 signed.
        EXPECT_EQ(FNVhash(c.text), c.decimal) << c.text;
    }
}

TEST(Hashes, MD5OfUTF8Bytes) {
    struct Case {
        std::string text;
        std::optional<std::string> md5;
    };
    // An empty text has no digest here, although MD5 defines one. The embedded zero needs the
    // explicit length 5 to get into the string, and the result is the digest of "ab".
    const Case cases[] = {
        {"", std::nullopt},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string("ab\0cd", 5), "187ef4436122d1cc2f40dc2b92f0eba0"},  // up to the terminating zero
    };
    for (const auto& c : cases) EXPECT_EQ(stringFromMD5(c.text), c.md5) << c.text;
}

TEST(VersionCheck, ComparesPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // Parts are read as leading integers, so "4.0beta" equals "4.0" and an empty part counts as 0.
    // If the shared parts are equal, the text with more parts is greater: "1.2.0" beats "1.2"
    // although the extra part is 0. Large parts stop at 2147483647, which makes "99999999999"
    // equal to it and keeps "2147483648" above 2147483646 instead of turning negative.
    const Case cases[] = {
        {"1.2.10", "1.2.9", 1},
        {"1.2.9", "1.2.10", -1},
        {"1.2", "1.2.0", -1},
        {"1.2.0", "1.2", 1},
        {"1.2", "1.2", 0},
        {"1.2", "1.10", -1},
        {"1.0", "1", 1},
        {"2", "10", -1},
        {"3.6.0", "3.6.0.1", -1},
        {"", "", 0},
        {"", "0", 0},
        {"a.b", "0.0", 0},
        {" 3.1", "3.1", 0},
        {"-1", "0", -1},
        {"1..2", "1.0.2", 0},
        {"4.0beta", "4.0", 0},
        {"99999999999", "2147483647", 0},
        {"2147483648", "2147483646", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(compareVersion(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(ValidString, OnlyNonEmptyTexts) {
    EXPECT_FALSE(isValidString(std::string()));
    EXPECT_TRUE(isValidString(std::string("a")));
    EXPECT_TRUE(isValidString("a"));
    EXPECT_TRUE(isValidString(std::string_view("a")));
    EXPECT_FALSE(isValidString(std::string_view()));
    EXPECT_FALSE(isValidString(""));
    // The cast selects the character pointer form, since a bare nullptr has a type of its own.
    EXPECT_FALSE(isValidString(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(isValidString(std::optional<std::string>()));
    EXPECT_TRUE(isValidString(std::optional<std::string>("x")));
    // A value that is not a text is refused rather than converted, so a JSON number 5 is no valid
    // string either.
    EXPECT_FALSE(isValidString(5));
    EXPECT_FALSE(isValidString(nlohmann::json(5)));
    EXPECT_FALSE(isValidString(nlohmann::json::object({{"a", "b"}})));
    EXPECT_FALSE(isValidString(nlohmann::json("")));
    EXPECT_TRUE(isValidString(nlohmann::json("openid")));
    EXPECT_FALSE(isValidString(nlohmann::json()));
}

namespace {
struct RGBA {
    double r, g, b, a;
};
// A failed assertion leaves this helper alone, so the calling test goes on with its next colour.
void expectColor(const UIColorRef& c, RGBA want, const std::string& what) {
    ASSERT_TRUE(c) << what;
    EXPECT_DOUBLE_EQ(c->red, want.r) << what;
    EXPECT_DOUBLE_EQ(c->green, want.g) << what;
    EXPECT_DOUBLE_EQ(c->blue, want.b) << what;
    EXPECT_DOUBLE_EQ(c->alpha, want.a) << what;
}
// Divides in single precision and then widens. For most bytes this differs from the double
// quotient by far more than EXPECT_DOUBLE_EQ tolerates, so f and d cannot be exchanged.
double f(unsigned byte) { return static_cast<double>(static_cast<float>(byte) / 255.0f); }
double d(unsigned byte) { return byte / 255.0; }
}  // namespace

TEST(HexColours, FromTexts) {
    struct Case {
        const char* text;
        RGBA color;
    };
    // Number signs are dropped first, then the length decides. Three digits are doubled and six
    // get an opaque alpha: "f0a" is read as FF00AAFF. Other lengths are read as one number
    // RRGGBBAA, so "1234" is 00001234, with blue 12 and alpha 34. In "0x1234" the prefix counts
    // towards the six characters, which gives 001234FF.
    const Case cases[] = {
        {"#FFF", {1, 1, 1, 1}},
        {"#000000", {0, 0, 0, 1}},
        {"12345678", {f(0x12), f(0x34), f(0x56), f(0x78)}},
        {"", {0, 0, 0, 0}},
        {"#f1f1f1", {f(0xf1), f(0xf1), f(0xf1), 1}},
        {"f0a", {1, 0, f(0xaa), 1}},
        {"##0c82da#", {f(0x0c), f(0x82), f(0xda), 1}},
        {"1234", {0, 0, f(0x12), f(0x34)}},
        {"0x1234", {0, f(0x12), f(0x34), 1}},  // six characters: made opaque
        {"  fff", {0, 0, f(0x0f), f(0xff)}},   // five characters: read as they stand
        {"zzzzzz", {0, 0, 0, 0}},
        {"f4564d", {f(0xf4), f(0x56), f(0x4d), 1}},
        {"FFFFFFFFFF", {1, 1, 1, 1}},  // too large: the largest value
    };
    for (const auto& c : cases) expectColor(colorFromHexString(c.text), c.color, c.text);

    // This family divides in double precision and does not strip number signs. The scanner skips
    // leading blanks and an optional 0x, then stops at the first character that is no hexadecimal
    // digit, so "tail" is ignored.
    expectColor(colorWithRGBAHexString("0x0C82DA80"), {d(0x0c), d(0x82), d(0xda), d(0x80)}, "rgba string");
    expectColor(colorWithRGBAHexString(" \n0C82DA80tail"), {d(0x0c), d(0x82), d(0xda), d(0x80)}, "blanks");
    expectColor(colorWithRGBAHexString("#0C82DA80"), {0, 0, 0, 0}, "number sign stops the scanner");
    expectColor(colorWithRGBHexString("0C82DA"), {d(0x0c), d(0x82), d(0xda), 1}, "rgb string");
    EXPECT_EQ(scanHexInt("0xg"), 0u);
    EXPECT_EQ(scanHexInt("x12"), 0u);
    // Leading zeros do not count as overflow: sixteen digits still give 255.
    EXPECT_EQ(scanHexInt("00000000000000ff"), 0xffu);
}

TEST(HexColours, FromNumbersAndBack) {
    expectColor(colorWithRGBHex(0x0C82DA), {d(0x0c), d(0x82), d(0xda), 1}, "rgb");
    expectColor(colorWithRGBHex(0xFF0C82DA), {d(0x0c), d(0x82), d(0xda), 1}, "top byte ignored");
    expectColor(colorWithRGBAHex(0xCE564280), {d(0xce), d(0x56), d(0x42), d(0x80)}, "rgba");
    // Each byte has to survive the division by 255 and the way back, which needs rounding and not
    // truncation. Shifting by 8 drops the alpha byte.
    for (uint32_t v : {0x0C82DAFFu, 0x22222280u, 0x00000000u, 0xFFFFFFFFu, 0x12345678u}) {
        EXPECT_EQ(hexRGBA(colorWithRGBAHex(v)), v);
        EXPECT_EQ(hexRGB(colorWithRGBAHex(v)), v >> 8);
    }
    EXPECT_EQ(hexRGBA(colorFromHexString("#FF7E00")), 0xFF7E00FFu);
    // The text is not padded: 0x0C82DA loses its leading zero and comes out five characters long.
    EXPECT_EQ(hexDescreptionRGB(colorWithRGBHex(0x0C82DA)), "c82da");
    EXPECT_EQ(hexDescreptionRGBA(colorWithRGBHex(0x0C82DA)), "c82daff");
    EXPECT_EQ(hexRGBA(nullptr), 0u);
    EXPECT_EQ(hexDescreptionRGB(nullptr), "0");
}

TEST(TimeFormatter, MinutesTodayThisYearAndEarlier) {
    yv::DeviceProfile::current().timeZone = "Asia/Shanghai";
    yv::DeviceProfile::current().locale = "zh_CN";
    // 2026-03-05 10:00:00 in Shanghai.
    const double current = 1772676000;
    auto at = [](double s) { return NSDateFromSeconds(s); };
    struct Case {
        double date;
        const char* text;
    };
    // Both borders are midnights in Shanghai, not in UTC, and are right only with the time zone
    // set above.
    const double dayStart = current - 10 * 3600, yearStart = 1767196800;  // 2026-01-01 00:00 Shanghai
    // Ages under an hour give the whole minutes plus one: 59 seconds is 1, 60 seconds is 2 and
    // 3599 seconds is 60. Older dates are compared with the start of the day and then of the year,
    // and have to be strictly later to get the shorter form.
    const Case cases[] = {
        {current, "1分钟前"},           {current - 59, "1分钟前"},       {current - 60, "2分钟前"},
        {current - 3599, "60分钟前"},   {current - 3600, "今天 09:00"},  {dayStart + 1, "今天 00:00"},
        {dayStart, "03-05 00:00"},  // the start of the day itself is not later than it
        {yearStart + 1, "01-01 00:00"}, {yearStart, "2026-01-01 00:00"}, {yearStart - 60, "2025-12-31 23:59"},
        {current + 3600, "今天 11:00"},  // later than the current date
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMTimeFormatter::getTimeStringAtCurrent(at(c.date), at(current)), c.text) << c.date;

    // The next two calls take the present from the test clock. An age of 125 seconds holds two
    // whole minutes and so reads as 3.
    testenv::clock()->set(current);
    EXPECT_EQ(TMTimeFormatter::getTimeString(at(current - 125)), "3分钟前");
    EXPECT_EQ(TMTimeFormatter::getTimeStringByUnixtime(current - 7200), "今天 08:00");
    EXPECT_EQ(TMTimeFormatter::getTimeString(std::nullopt), "");

    auto parsed = TMTimeFormatter::parseTimeStringFormateString("2014-03-05 12:00:00", "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(NSDateSeconds(*parsed), 1393992000);
    // A text that lacks part of the pattern yields nothing; the missing time is not filled in with
    // zeros.
    EXPECT_FALSE(TMTimeFormatter::parseTimeStringFormateString("2014-03-05", "yyyy-MM-dd HH:mm:ss"));
    // English day and month names are understood although the device locale is Chinese. With no
    // time in the pattern the result is midnight in Shanghai.
    auto english = TMTimeFormatter::parseTimeStringFormateString("Wed Mar 05 2014", "EEE MMM dd yyyy");
    ASSERT_TRUE(english);
    EXPECT_EQ(NSDateSeconds(*english), 1393948800);
}
