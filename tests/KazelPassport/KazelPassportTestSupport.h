#pragma once
// Shared pieces of the account library's suites: per-test resets, the library's log lines, and
// waiting for its answers on the main run loop.
#include <functional>
#include <string>
#include <vector>

namespace kztest {
// The library's diagnostic lines of the current test.
const std::vector<std::string>& logLines();
// Runs the main run loop until `done` (wall time out of 10 s); false on time-out.
bool runUntil(const std::function<bool()>& done);
}  // namespace kztest
