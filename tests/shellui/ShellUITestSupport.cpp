/*
 * Gives the shell UI tests a clean state, a window to draw in, control over time and a comparison
 * of the screen with stored pictures. A reset registered during static initialization renews the
 * shared UI singletons for each test. A test typically shows a key window, moves the main run loop
 * forward and then checks a view's drawn opacity or the whole screen. Time comes from the run
 * loop's own clock, so animations need no real waiting.
 */
#include "tests/shellui/ShellUITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/shell/YVLoadingCoverManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Every test starts with a fresh application object, toast centre and loading cover.
const bool registered = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        TMMessageCenter::resetForTesting();
        YVLoadingCoverManager::resetForTesting();
    });
    return true;
}();
}  // namespace

namespace shellui {
std::shared_ptr<UIWindow> keyWindow() {
    auto w = std::make_shared<UIWindow>();
    w->setBackgroundColor(UIColor::whiteColor());
    w->makeKeyAndVisible();
    return w;
}

// Reads the presentation layer at the run loop's current time, so during a fade this is the value
// on screen, not the final one.
double drawnAlpha(const UIView& view) { return view.layer()->presentation(RunLoop::main().now()).opacity; }

void advance(double seconds) {
    RunLoop::main().fastForwardBy(seconds);
    RunLoop::main().runUntilIdle();
}

// Returns an empty string on a match and otherwise the reason. With YV_UPDATE_GOLDENS set to
// exactly "1" it writes the golden and compares nothing.
std::string compareScreenWithGolden(const std::string& name) {
    auto canvas = UIRender::renderScreen(2);
    if (!canvas) return "nothing rendered";
    std::string golden = testenv::sourcePath("tests/shellui/goldens/" + name + ".png");
    const char* update = std::getenv("YV_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        if (!canvas->writePNG(golden)) return "could not write " + golden;
        return {};
    }
    auto expected = UIImage::imageWithContentsOfFile(golden);
    if (!expected) return "missing golden " + golden + " (run with YV_UPDATE_GOLDENS=1 to create it)";
    std::string failureBase = (std::filesystem::current_path() / "shellui-failures" / name).string();
    std::filesystem::create_directories(std::filesystem::path(failureBase).parent_path());
    auto result = compareImages(*canvas->snapshot(), *expected, 12, 0.004, failureBase);
    return result.same ? std::string() : result.message;
}
}  // namespace shellui
