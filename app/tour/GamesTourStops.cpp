#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

namespace {
// The quiz on top, or null.
YVRiddleGamePlayViewController* quiz() {
    return dynamic_cast<YVRiddleGamePlayViewController*>(Driver::visibleScreen());
}
}  // namespace

// The stops of the games and campaigns, from the home screen.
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
    };
}

}  // namespace yv::tour
