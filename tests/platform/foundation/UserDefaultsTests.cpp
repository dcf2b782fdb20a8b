#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"

using nlohmann::json;

namespace {
NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
}  // namespace

struct Coercion {
    const char* name;
    json stored;
    bool asBool;
    int64_t asInteger;
    double asDouble;
    std::optional<std::string> asString;
};
// Cases print by name in test listings and failures.
void PrintTo(const Coercion& c, std::ostream* os) { *os << c.name; }

class UserDefaultsCoercion : public testing::TestWithParam<Coercion> {};

TEST_P(UserDefaultsCoercion, ReadsEveryStoredKindAsEachType) {
    const auto& c = GetParam();
    defaults().setObject(c.stored, "k");
    EXPECT_EQ(defaults().boolForKey("k"), c.asBool) << c.name;
    EXPECT_EQ(defaults().integerForKey("k"), c.asInteger) << c.name;
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("k"), c.asDouble) << c.name;
    EXPECT_EQ(defaults().stringForKey("k"), c.asString) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDefaultsCoercion,
    testing::Values(Coercion{"true", true, true, 1, 1, "1"}, Coercion{"false", false, false, 0, 0, "0"},
                    Coercion{"int", 42, true, 42, 42, "42"}, Coercion{"zero", 0, false, 0, 0, "0"},
                    Coercion{"double", 2.75, true, 2, 2.75, "2.75"}, Coercion{"text YES", "YES", true, 0, 0, "YES"},
                    Coercion{"text number", "12", true, 12, 12, "12"}, Coercion{"text word", "abc", false, 0, 0, "abc"},
                    Coercion{"huge double saturates", 1e30, true, INT64_MAX, 1e30, "1e+30"},
                    Coercion{"array", json::array({1}), false, 0, 0, std::nullopt}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(UserDefaults, AbsentDiffersFromNo) {
    EXPECT_FALSE(defaults().objectForKey("alertSwitchValue").has_value());
    EXPECT_FALSE(defaults().boolForKey("alertSwitchValue"));
    defaults().setBool(false, "alertSwitchValue");
    ASSERT_TRUE(defaults().objectForKey("alertSwitchValue").has_value());
    EXPECT_EQ(*defaults().objectForKey("alertSwitchValue"), json(false));
    defaults().removeObjectForKey("alertSwitchValue");
    EXPECT_FALSE(defaults().objectForKey("alertSwitchValue").has_value());
}

TEST(UserDefaults, RegisteredDefaultsAnswerButAreNeverPersisted) {
    defaults().registerDefaults({{"UserAgent", "registered"}, {"flag", true}});
    defaults().setString("mine", "own");
    EXPECT_EQ(defaults().stringForKey("UserAgent"), "registered");
    defaults().setString("stored", "UserAgent");
    EXPECT_EQ(defaults().stringForKey("UserAgent"), "stored");  // a stored value wins
    defaults().removeObjectForKey("UserAgent");
    EXPECT_EQ(defaults().stringForKey("UserAgent"), "registered");
    ASSERT_TRUE(defaults().synchronize());

    NSUserDefaults::resetStandardUserDefaults();  // as after a relaunch
    EXPECT_EQ(defaults().stringForKey("own"), "mine");
    EXPECT_FALSE(defaults().objectForKey("UserAgent").has_value());
    EXPECT_FALSE(defaults().objectForKey("flag").has_value());
}

TEST(UserDefaults, EveryKindSurvivesARoundTripThroughTheFile) {
    auto date = NSDateFromSeconds(1700000000.5);
    std::vector<uint8_t> bytes{0, 1, 2, 255, 'x'};
    defaults().setBool(true, "b");
    defaults().setInteger(-7, "i");
    defaults().setDouble(0.125, "d");
    defaults().setString("中文 text", "s");
    defaults().setDate(date, "date");
    defaults().setData(bytes, "data");
    defaults().setObject({{"a", 1}, {"list", {1, 2}}}, "dict");
    defaults().setObject(json::array({"x", "y"}), "arr");
    ASSERT_TRUE(defaults().synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(defaults().boolForKey("b"));
    EXPECT_EQ(defaults().integerForKey("i"), -7);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("d"), 0.125);
    EXPECT_EQ(defaults().stringForKey("s"), "中文 text");
    ASSERT_TRUE(defaults().dateForKey("date").has_value());
    EXPECT_DOUBLE_EQ(NSDateSeconds(*defaults().dateForKey("date")), 1700000000.5);
    EXPECT_EQ(defaults().dataForKey("data"), bytes);
    EXPECT_EQ(defaults().dictionaryForKey("dict")->at("list"), json({1, 2}));
    EXPECT_EQ(*defaults().arrayForKey("arr"), json::array({"x", "y"}));
    EXPECT_FALSE(defaults().dictionaryForKey("date").has_value());
    EXPECT_FALSE(defaults().arrayForKey("dict").has_value());
}

TEST(UserDefaults, DamagedFileIsReportedOnceAndReadAsEmpty) {
    std::string path = defaults().filePath();
    NSUserDefaults::resetStandardUserDefaults();
    {
        std::ofstream out(path);
        out << "{\"half\": tru";
    }
    EXPECT_FALSE(defaults().objectForKey("half").has_value());
    EXPECT_FALSE(defaults().boolForKey("other"));
    EXPECT_EQ(defaults().damagedReports(), 1);
    defaults().setInteger(3, "n");
    ASSERT_TRUE(defaults().synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey("n"), 3);
    EXPECT_EQ(defaults().damagedReports(), 0);
}

TEST(UserDefaults, FileLivesUnderPreferencesOfTheSandbox) {
    EXPECT_EQ(defaults().filePath().rfind(yv::Sandbox::preferences(), 0), 0u);
}
