#pragma once
// Every test starts from a clean state: a fresh temporary sandbox, a manual clock on the main
// run loop, default device profile and bundle information, empty user defaults and no
// notification observers (nor an observer of damaged files). Layers with singletons of their own
// add a reset here. The cases of a suite share a process (cmake/YVTestGroups.cmake), so a case
// must find the process as a fresh one would be: every singleton it can reach back to its start.
#include <functional>
#include <memory>
#include <string>

namespace yv {
class ManualClock;
}

namespace testenv {
// Called before every test, after the foundation's own reset and the layers' resets, in
// registration order. Register from a static initialiser in the test file.
void addPerTestReset(std::function<void()> reset);
// The reset of a whole layer's singletons (tests/support/application/ApplicationResets.cpp),
// called before every test after the foundation's own reset and before those of
// addPerTestReset, whatever order the static initialisers registering them ran in.
void addLayerReset(std::function<void()> reset);
// The application's process ends and starts again within the test, as a quit and a new start
// would leave it: requests in flight and queued tasks are dropped, background work ends, user
// defaults, cookies and the URL cache are read again from the files, notification observers go,
// and the layers' singletons and the suites' resets run as before a case; the sandbox (its files
// and the keychain's), the clock and the configuration stay.
void restartProcess();
// The manual clock of the current test.
std::shared_ptr<yv::ManualClock> clock();
// The sandbox folder of the current test.
const std::string& sandbox();
// Path of a file under the source tree (for fixtures).
std::string sourcePath(const std::string& relative);
// Path of a file under the build folder (executables and modules the suites start or load).
std::string buildPath(const std::string& relative);
}  // namespace testenv
