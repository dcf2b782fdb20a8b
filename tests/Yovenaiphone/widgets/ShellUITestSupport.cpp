#include "tests/Yovenaiphone/widgets/ShellUITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Every test starts with a fresh application object (with the platform's clients as its system,
// whichever of this suite's resets runs last), toast centre and loading cover.
const bool shellUIResetsRegistered = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        TMMessageCenter::resetForTesting();
        YVLoadingCoverManager::resetForTesting();
    });
    return true;
}();
}  // namespace

namespace shellui {
double drawnAlpha(const UIView& view) { return view.layer()->presentation(yv::RunLoop::main().now()).opacity; }

void advance(double seconds) {
    yv::RunLoop::main().fastForwardBy(seconds);
    yv::RunLoop::main().runUntilIdle();
}

std::string compareScreenWithGolden(const std::string& name) {
    auto canvas = yv::UIRender::renderScreen(2);
    if (!canvas) return "nothing rendered";
    return testenv::compareWithGolden(*canvas, "Yovenaiphone/widgets", name, 12, 0.004);
}
}  // namespace shellui
