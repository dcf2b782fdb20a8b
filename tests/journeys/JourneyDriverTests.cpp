// The journeys' own checks: a click or key that changed nothing (moving only the caret, the
// selection or the on-screen keyboard's page counts as a change), a click on a view another one covers,
// another screen on top than a step expects, and a quit that keeps what the application wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/journeys/Journey.h"

namespace {
bool failedWith(const journey::Journey& j, const std::string& part) {
    return std::any_of(j.failures().begin(), j.failures().end(),
                       [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

void toHome(journey::Journey& j) {
    j.launch();
    if (j.sees("暂不更新")) j.click("暂不更新");
    j.click("跳过直接进入");
}

TEST(Journey, ReportsAClickThatChangedNothing) {
    journey::Journey j("driver-click-nothing", 1);
    toHome(j);
    j.click("可以这样来问我");  // the sample questions' heading
    j.step("home", "YVSHomepageViewController");
    EXPECT_TRUE(failedWith(j, "01-home: clicking \"可以这样来问我\" did nothing")) << j.report();
}

// While editing, keys and on-screen keys that move only the caret or the selection, or turn the
// keyboard's page or shift, did something; a second Home, with the caret already there, did not.
TEST(Journey, CaretSelectionAndKeyboardPageCountAsAChange) {
    journey::Journey j("driver-caret-moves", 1);
    toHome(j);
    j.click("请输入您的问题");
    j.type("长城");
    j.key(SDLK_LEFT);
    j.key(SDLK_LEFT, KMOD_SHIFT);
    j.key(SDLK_HOME);
    j.key(SDLK_HOME);
    j.clickKey("shift");
    j.clickKey("123");
    j.step("search", "YVSearchViewController");
    ASSERT_EQ(j.failures().size(), 1u) << j.report();
    EXPECT_TRUE(failedWith(j, "01-search: the key Home did nothing")) << j.report();
}

TEST(Journey, RefusesToClickAViewAnotherCovers) {
    journey::Journey j("driver-click-covered", 2);
    toHome(j);
    j.clickTab(1);
    j.clickTab(2);  // under the answer tab's guide
    j.step("answer-tab", "YVRemarkableViewController");
    EXPECT_TRUE(failedWith(j, "cannot click the tab 2")) << j.report();
    EXPECT_TRUE(failedWith(j, "expected YVRemarkableViewController on top, found YVDadaBasicViewController"))
        << j.report();
}

TEST(Journey, AQuitKeepsWhatWasWrittenAndForgetsTheRest) {
    journey::Journey j("driver-restart", 1);
    toHome(j);
    NSUserDefaults::standardUserDefaults().setString("kept", "journeyProbe");
    NSUserDefaults::standardUserDefaults().synchronize();
    j.restart();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().stringForKey("journeyProbe"), "kept");
    j.step("second-start", "YVQQLoginViewController");
    EXPECT_TRUE(j.failures().empty()) << j.report();
}
}  // namespace
