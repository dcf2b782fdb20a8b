#include <string>

#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/games/YVRiddleGameSearchViewController.h"
#include "Yovenaiphone/widgets/SnowFallForButtonView.h"
#include "app/tour/HubTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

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

// The idiom board: the cell at a place (0 to 3), one character, then the return key.
void typeOnBoard(Driver& d, int place, const std::string& character) {
    auto* screen = Driver::visibleScreen();
    const UIView* cell =
        screen ? Driver::findVisible(
                     *screen->view(),
                     [&](const UIView& v) { return dynamic_cast<const UITextField*>(&v) && v.tag() == place; })
               : nullptr;
    if (!cell) return d.fail("no idiom board cell " + std::to_string(place));
    d.tapView(*cell, "idiom board cell");
    d.typeText(character);
    // The keyboard's return key ends the typing, as the user does before tapping "开始".
    if (!yv::UIKeyboard::typeReturn()) d.fail("the keyboard takes no return");
}
}  // namespace

void prepareGames(Driver& d) { loadHub(d); }

// The highlights hub loaded, and the acrostic writer's first visit (its sample poems) over.
void prepareRiddlesAndPoems(Driver& d) {
    loadHub(d);
    d.openURL("yovena://poemgame");
    d.settle(1.5);
    d.tapPicture("acrostic_close.png");
    d.settle(1.0);
    d.returnHome();
}

// The stops of the games, from the home screen: the daily magazine and one of its articles, and
// the idiom game's search and solitaire, each from the highlights hub.
std::vector<Stop> gamesStops() {
    return {
        {"magazine-list", "YVNewDailyViewController",
         [](Driver& d) {
             d.tapTab(2);
             d.tapText("悠维日刊");
         }},
        {"magazine-article", "YVDailyWebViewController", [](Driver& d) { d.tapText("清晨一杯温水，真的有用吗？"); }},
        {"magazine-back", "YVNewDailyViewController", [](Driver& d) { d.tapText("返回"); }},
        {"highlights-back", "YVRemarkableViewController", [](Driver& d) { d.tapText("返回"); }},
        {"idiom-game", "YVIdiomGameViewController", [](Driver& d) { d.tapText("成语树下"); }},
        {"idiom-search-input", "YVIdiomInputViewController",
         [](Driver& d) { d.tapPicture("idiomFirstPageBtnSearchNormal.png"); }},
        {"idiom-search-results", "YVIdiomSearchResultViewController",
         [](Driver& d) {
             typeOnBoard(d, 0, "一");
             d.tapText("开始");
         }},
        {"idiom-search-back", "YVIdiomInputViewController", [](Driver& d) { d.tapPicture("idiomCloseButton.png"); }},
        {"idiom-game-back", "YVIdiomGameViewController",
         [](Driver& d) { d.tapPicture("idiomInputViewLeftBackIcon.png"); }},
        {"idiom-solitaire-input", "YVIdiomInputViewController",
         [](Driver& d) { d.tapPicture("idiomFirstPageBtnSolitaireNormal.png"); }},
        {"idiom-solitaire", "YVIdiomResultListViewController",
         [](Driver& d) {
             typeOnBoard(d, 1, "心");
             d.tapText("开始");
             // The candidates drop in one after another.
             d.settle(2);
         }},
        {"idiom-solitaire-next", "YVIdiomResultListViewController",
         [](Driver& d) {
             d.tapText("一心一意");
             d.settle(2);
         }},
        {"idiom-solitaire-back", "YVIdiomInputViewController", [](Driver& d) { d.tapPicture("idiomCloseButton.png"); }},
        {"idiom-home", "YVIdiomGameViewController", [](Driver& d) { d.tapPicture("idiomInputViewLeftBackIcon.png"); }},
        {"idiom-game-close", "YVRemarkableViewController", [](Driver& d) { d.tapPicture("idiomCloseButton.png"); }},
    };
}

// The riddle game (its search, a quiz and its result) from the highlights hub; then the acrostic
// writer from its link (its first visit over, so it starts on the input board) with its snow: a
// text typed and confirmed brings the service's poems, a shake the next one, and the sparks view
// is laid over it; last the idiom game again, by reading.
std::vector<Stop> riddlesAndPoemsStops() {
    return {
        {"riddle-game", "YVRiddleGameViewController",
         [](Driver& d) {
             d.tapTab(2);
             d.tapText("灯谜会");
         }},
        {"riddle-search", "YVRiddleGameSearchViewController", [](Driver& d) { d.tapText("出谜语"); }},
        {"riddle-search-results", "YVRiddleGameSearchViewController",
         [](Driver& d) {
             d.typeText("月");
             if (!yv::UIKeyboard::typeReturn()) d.fail("the keyboard takes no return");
         }},
        {"riddle-search-back", "YVRiddleGameViewController",
         [](Driver& d) {
             // The first result row brings the one-time cell guide over the screen: a tap takes
             // it away, the next one reaches the cancel button.
             d.tapText("取消");
             if (dynamic_cast<YVRiddleGameSearchViewController*>(Driver::visibleScreen())) d.tapText("取消");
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
        // The writer's snow, two flakes a second drifting down over the page.
        {"acrostic-snow", "YVAcrosticViewController", [](Driver& d) { d.settle(12); }},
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
        // The sparks view, which no screen makes: laid over the writer's lower half, where a
        // button would throw them, sparking until the writer closes.
        {"acrostic-sparks", "YVAcrosticViewController",
         [](Driver& d) {
             auto* screen = acrosticWriter(d);
             if (!screen) return;
             const CGRect b = screen->view()->bounds();
             auto sparks = std::make_shared<SnowFallForButtonView>(
                 CGRectMake(0, b.size.height / 2, b.size.width, b.size.height / 2));
             sparks->setUserInteractionEnabled(false);
             screen->view()->addSubview(sparks);
         }},
        // The idiom game again, by reading: "中" in the last cell with "同音" offers its readings;
        // "zhòng" finds idioms ending in that sound, whatever their character, and starts a chain.
        {"idiom-game-again", "YVIdiomGameViewController",
         [](Driver& d) {
             d.tapPicture("acrostic_close.png");
             d.settle(1);
             d.tapText("成语树下");
         }},
        {"idiom-reading-choices", "YVIdiomInputViewController",
         [](Driver& d) {
             d.tapPicture("idiomFirstPageBtnSolitaireNormal.png");
             d.settle(1);
             typeOnBoard(d, 3, "中");
             d.settle(1);
             d.tapText("   选择筛选条件");
             d.settle(0.5);
             d.tapText("同音");
             d.settle(1);
         }},
        {"idiom-reading-sheet", "YVIdiomInputViewController",
         [](Driver& d) {
             d.tapText("   选择哪个读音？");
             d.settle(0.5);
         }},
        {"idiom-reading-chain", "YVIdiomResultListViewController",
         [](Driver& d) {
             d.tapText("[ zhòng ]");
             d.settle(0.5);
             d.tapText("开始");
             d.settle(2);
         }},
    };
}

}  // namespace yv::tour
