#pragma once
// The journeys as GoogleTest cases: each journey of a suite's JOURNEYS list runs at a window zoom
// of 1 and of 2, each a case (and a CTest test) of its own, "Suite/Journeys.Run/name_zoom2", from
// a fresh installation with a fresh demo service.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/journeys/Journey.h"

namespace journey {
class Journeys : public testing::TestWithParam<std::tuple<Case, double>> {};
// "<name>_zoom<z>".
std::string caseName(const testing::TestParamInfo<std::tuple<Case, double>>& info);
// A journey's name in test output.
void PrintTo(const Case& c, std::ostream* out);
}  // namespace journey

// JOURNEYS(SignIn, {"qq_quick", signInQuickly}, {"qq_password", signInWithPassword})
#define JOURNEYS(suite, ...)                                                                                     \
    INSTANTIATE_TEST_SUITE_P(                                                                                    \
        suite, Journeys,                                                                                         \
        testing::Combine(testing::ValuesIn(std::vector<journey::Case>{__VA_ARGS__}), testing::Values(1.0, 2.0)), \
        journey::caseName)
