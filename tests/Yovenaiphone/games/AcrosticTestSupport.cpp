/*
 * Registers a reset for the tests while static objects are being set up, so a suite only has to
 * link this code to get fresh singletons. The helpers then read state without changing it: the
 * opacity at the run loop's present time, the usage log in the sandbox and the sounds played since
 * the last reset.
 */
#include "tests/Yovenaiphone/games/AcrosticTestSupport.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/SystemSounds.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"
#include "tests/support/TestEnvironment.h"

namespace {
const bool registered = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        TMMessageCenter::resetForTesting();
        YVLoadingCoverManager::resetForTesting();
        YVStatisticsManager::resetForTesting();
        yv::SystemSounds::shared().resetForTesting();
    });
    return true;
}();
}  // namespace

namespace acrostictest {
double drawnAlpha(const UIView& view) { return view.layer()->presentation(yv::RunLoop::main().now()).opacity; }

// The ";" is searched along with `what`, so a name that is merely the start of a longer one is not
// counted. Without a log file the result is 0.
size_t logged(const std::string& what) {
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    size_t n = 0;
    for (size_t pos = log.find(what + ";"); pos != std::string::npos; pos = log.find(what + ";", pos + 1)) ++n;
    return n;
}

std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (auto& p : yv::SystemSounds::shared().played()) out.push_back(p.what);
    return out;
}
}  // namespace acrostictest
