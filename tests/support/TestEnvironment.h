#pragma once
// Every test starts from a clean state: a fresh temporary sandbox, a manual clock on the main
// run loop, default device profile and bundle information, empty user defaults and no
// notification observers (nor an observer of damaged files). Layers with singletons of their own add a reset here.
#include <functional>
#include <memory>
#include <string>

namespace yv {
class ManualClock;
}

namespace testenv {
// Called before every test, after the foundation's own reset, in registration order.
// Register from a static initialiser in the test file or from a fixture's SetUp.
void addPerTestReset(std::function<void()> reset);
// The manual clock of the current test.
std::shared_ptr<yv::ManualClock> clock();
// The sandbox folder of the current test.
const std::string& sandbox();
// Path of a file under the source tree (for fixtures).
std::string sourcePath(const std::string& relative);
}  // namespace testenv
