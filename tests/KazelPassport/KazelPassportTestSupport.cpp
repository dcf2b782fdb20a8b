#include "tests/KazelPassport/KazelPassportTestSupport.h"

#include "KazelPassport/KZALog.h"
#include "KazelPassport/KazelPassport.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/login/YVKZLoginManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace kztest {
namespace {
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

void settle() {
    // An answer can start the next request (a page its pictures, a redirect its target).
    auto& loop = yv::RunLoop::main();
    for (int round = 0; round < 20; ++round) {
        loop.runUntilIdle();
        yv::HTTPClient::waitUntilAllOperationsAreFinished(10);
        loop.runUntilIdle();
        if (yv::HTTPClient::operationsInFlight() == 0 && !loop.hasPendingWork()) return;
    }
}
}  // namespace kztest
