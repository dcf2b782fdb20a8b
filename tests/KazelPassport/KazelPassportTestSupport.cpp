/*
 * Registers a per-test reset while static objects are set up: it puts the application, message
 * centre, library and login manager back to their start, empties the shared line list and installs
 * the log observer that fills it again.
 */
#include "tests/KazelPassport/KazelPassportTestSupport.h"

#include "KazelPassport/KZALog.h"
#include "KazelPassport/KazelPassport.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/services/YVKZLoginManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace kztest {
namespace {
// Built on first use, so the list exists whichever static initialiser runs first.
std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

const bool kReset = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        TMMessageCenter::resetForTesting();
        KazelPassport::resetForTesting();
        YVKZLoginManager::resetForTesting();
        lines().clear();
        yv::KZALog::setObserver([](const std::string& line) { lines().push_back(line); });
    });
    return true;
}();
}  // namespace

const std::vector<std::string>& logLines() { return lines(); }

bool runUntil(const std::function<bool()>& done) { return testenv::settle(0, done); }
}  // namespace kztest
