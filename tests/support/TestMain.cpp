/*
 * Runs the test suites so that each test starts from the same process-wide state. A listener gives
 * each test a new manual clock and a temporary home folder, returns shared services to their
 * defaults, then runs the resets registered through testenv. After the test it lets background
 * work finish before deleting the folder. restartProcess repeats part of this in the middle of a
 * test but keeps the clock and the folder, so files written earlier are still there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/HeapRelease.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "tests/support/TestEnvironment.h"

namespace {
// A function-local static is built on first use, so a static initialiser in another file can
// register a reset whatever the initialisation order.
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
std::vector<std::function<void()>>& layerResets() {
    static std::vector<std::function<void()>> r;
    return r;
}
std::shared_ptr<yv::ManualClock>& currentClock() {
    static std::shared_ptr<yv::ManualClock> c;
    return c;
}
std::string& currentSandbox() {
    static std::string s;
    return s;
}

class PerTestListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        yv::RunLoop::main().adoptCurrentThreadAsMain();
        yv::RunLoop::main().reset();
        currentClock() = std::make_shared<yv::ManualClock>();
        yv::RunLoop::main().setClock(currentClock());
        currentSandbox() = yv::Sandbox::makeTemporaryFolder("yv-test");
        yv::Sandbox::setHome(currentSandbox());
        NSUserDefaults::resetStandardUserDefaults();
        NSNotificationCenter::defaultCenter().removeAllObservers();
        yv::DeviceProfile::resetToDefaults();
        yv::BundleInfo::resetToDefaults();
        yv::AppConfig::reload();
        yv::HTTPClient::resetForTesting();
        yv::DamagedFiles::setObserver(nullptr);
        yv::HeapRelease::resetForTesting();
        // Never the desktop's keyring: the keyring's own tests choose it on a private bus.
        yv::Keychain::choose(yv::Keychain::Backend::File);
        // Layer resets run before per-test ones, each group in the order of registration.
        for (auto& r : layerResets()) r();
        for (auto& r : resets()) r();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        // Work a test left to the workers (a download cache's writes) ends before its sandbox goes.
        yv::ParsePool::shared().waitUntilIdle();
        yv::RunLoop::main().reset();
        NSNotificationCenter::defaultCenter().removeAllObservers();
        std::error_code ec;
        // The error_code overload reports a failed deletion without throwing out of the listener.
        if (!currentSandbox().empty()) std::filesystem::remove_all(currentSandbox(), ec);
    }
};
}  // namespace

namespace testenv {
void restartProcess() {
    // What a process leaves running ends with it: requests, background writes, queued tasks.
    yv::HTTPClient::resetForTesting();
    yv::waitForBackgroundWork();
    yv::ParsePool::shared().waitUntilIdle();
    yv::RunLoop::main().reset();
    NSUserDefaults::resetStandardUserDefaults();
    NSNotificationCenter::defaultCenter().removeAllObservers();
    yv::DamagedFiles::setObserver(nullptr);
    yv::HeapRelease::resetForTesting();
    yv::Keychain::choose(yv::Keychain::Backend::File);
    for (auto& r : layerResets()) r();
    for (auto& r : resets()) r();
}
// Registrations last for the whole run and are not called here, only at the next test start or
// restartProcess. A reset must not register another, since that would grow the vector being
// iterated.
void addPerTestReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
void addLayerReset(std::function<void()> reset) { layerResets().push_back(std::move(reset)); }
// Null until the first test starts; each test start puts a new clock in its place.
std::shared_ptr<yv::ManualClock> clock() { return currentClock(); }
const std::string& sandbox() { return currentSandbox(); }
}  // namespace testenv

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestListener);
    return RUN_ALL_TESTS();
}
