/*
 * Runs one listed journey per test and turns the failures it gathered into a single expectation.
 */
#include "tests/journeys/JourneyTest.h"

#include <cmath>
#include <ostream>
#include <string>

namespace journey {
std::string caseName(const testing::TestParamInfo<std::tuple<Case, double>>& info) {
    // The zoom is rounded to a whole number: "qq_quick" at 2.0 gives "qq_quick_zoom2".
    return std::string(std::get<0>(info.param).name) + "_zoom" +
           std::to_string(static_cast<int>(std::lround(std::get<1>(info.param))));
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

TEST_P(Journeys, Run) {
    const auto& [journeyCase, zoom] = GetParam();
    // caseName reads only the parameter, so the index 0 does not affect the name.
    Journey journey(caseName(testing::TestParamInfo<std::tuple<Case, double>>(GetParam(), 0)), zoom);
    journeyCase.run(journey);
    EXPECT_TRUE(journey.failures().empty()) << journey.report();
}
}  // namespace journey
