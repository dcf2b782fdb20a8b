#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIApplication.h"

namespace yv::tour {
namespace {
// The acrostic writer on top, or a failure.
YVAcrosticViewController* acrosticWriter(Driver& d) {
    auto* screen = dynamic_cast<YVAcrosticViewController*>(Driver::visibleScreen());
    if (!screen) d.fail("the acrostic writer is not on top");
    return screen;
}
// The quiz on top, or null.
YVRiddleGamePlayViewController* quiz() {
    return dynamic_cast<YVRiddleGamePlayViewController*>(Driver::visibleScreen());
}
}  // namespace

// The stops of the games and campaigns, from the home screen: the riddle quiz from the
// highlights, then the acrostic writer from its link (the shell's stops already showed its
// sample poems, so it starts on the input board); a text typed and confirmed brings the
// service's poems, and a shake the next one.
std::vector<Stop> gamesStops() {
    return {
        {"riddle-game", "YVRiddleGameViewController",
         [](Driver& d) {
             d.tapTab(2);
             d.tapText("灯谜会");
         }},
        {"riddle-start-menu", "YVRiddleGameMenuViewController", [](Driver& d) { d.tapText("猜谜语"); }},
        {"riddle-quiz", "YVRiddleGamePlayViewController",
         [](Driver& d) {
             d.tapText("开始");
             d.settle(3);
             // The first option character goes into the first slot.
             auto* screen = quiz();
             auto options = screen ? screen->optionButtons() : std::vector<std::shared_ptr<UIButton>>{};
             if (!options.empty()) d.tapView(*options.front(), "an option");
         }},
        {"riddle-result", "YVRiddleGameFinishViewController",
         [](Driver& d) {
             d.settle(YVRiddleGamePlayViewController::kTimeLimit);
             d.tapText("看看我的战绩");
             d.settle(1);
         }},
        {"acrostic-writer", "YVAcrosticViewController",
         [](Driver& d) {
             d.openURL("yovena://poemgame");
             d.settle(1.5);
         }},
        {"acrostic-poems", "YVAcrosticViewController",
         [](Driver& d) {
             auto* screen = acrosticWriter(d);
             if (!screen) return;
             d.tapView(*screen->menuView->inputView, "the text field");
             d.typeText("春风十里");
             d.typeText("\n");  // the keyboard goes, uncovering the buttons
             d.settle(0.5);
             d.tapView(*screen->menuView->confirmBtn, "the confirm button");
             d.settle(3.0);
         }},
        {"acrostic-next-poem", "YVAcrosticViewController",
         [](Driver& d) {
             UIApplication::sharedApplication()->simulateShake();
             d.settle(2.0);
         }},
    };
}

}  // namespace yv::tour
