/*
 * Makes the riddles, the server's XML and the running application that the riddle tests work on.
 * The fixture points the app at a local test server, shows the start menu in a window, and then
 * plays the quiz through simulated touches while moving the main run loop's clock by hand. The
 * server's handler reads the fixture's server fields at each request, so a test changes them
 * before the request it wants to affect. Helpers that act on the quiz need openQuiz, or a quiz set
 * by the test, to have come first.
 */
#include "tests/Yovenaiphone/games/RiddleQuizSupport.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/games/YVRiddleGamePlayButton.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

namespace riddletest {

// Each call makes a new object, so tests can tell riddles apart by pointer even when the texts are
// equal.
std::shared_ptr<YVRiddleData> riddle(const std::string& face, const std::string& answer, const std::string& prompts,
                                     const std::string& hint) {
    auto r = std::make_shared<YVRiddleData>();
    r->face = face;
    r->answer = answer;
    r->prompts = prompts;
    r->hint = hint;
    r->category = "字谜";
    return r;
}

// Faces are numbered from first: batch(30, 100) runs from 谜面100 to 谜面129. All share the answer
// 甲乙丙, which answer() relies on, and a count of 0 gives an empty batch.
std::vector<std::shared_ptr<YVRiddleData>> batch(int count, int first) {
    std::vector<std::shared_ptr<YVRiddleData>> out;
    for (int i = first; i < first + count; ++i) out.push_back(riddle("谜面" + std::to_string(i), "甲乙丙"));
    return out;
}

// The riddles are written whatever the status, so a refusal can still carry a full batch. Their
// faces begin with 续谜, which sets them apart from those of batch(), and their answer is the same
// 甲乙丙.
std::string answerXML(int count, int status) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) +
                      "</status><message>服务器忙</message></result>";
    for (int i = 0; i < count; ++i)
        xml += "<riddle><answer>甲乙丙</answer><hint>打一词</hint><category>字谜</category><face>续谜" +
               std::to_string(i + 1) + "</face><prompts>" + kPrompts + "</prompts></riddle>";
    return xml + "</yovena>";
}

void QuizFixture::SetUp() {
    // Application, covers, messages and navigation are shared by the whole process, so what an
    // earlier test left there is cleared before any screen is built.
    UIApplication::resetForTesting();
    YVLoadingCoverManager::resetForTesting();
    TMMessageCenter::resetForTesting();
    YVQANavigationManager::resetForTesting();
    YVRiddleGamePlayViewController::resetTipsCleanupForTesting();
    // A constant in place of chance makes whatever the buttons draw from this source the same in
    // every run.
    YVRiddleGamePlayButton::setRandomSourceForTesting([] { return 0U; });
    YVRegisterAllModels();
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVServerURL::resetToProduction();
    YVSetupRequestLayer();
    // serverFails outranks the status and the batch size: the reply is then a 500 with no body.
    // The delay applies to both kinds of reply.
    server.on("/front/riddle", [this](const testenv::TestServer::Request&) {
        auto reply = serverFails ? testenv::TestServer::Reply::text("", 500)
                                 : testenv::TestServer::Reply::text(answerXML(serverBatch, serverStatus));
        reply.delay = serverDelay;
        return reply;
    });
    window = testenv::keyWindow();
    menu = std::make_shared<YVRiddleGameMenuViewController>();
    nav = std::make_shared<UINavigationController>(menu);
    nav->setNavigationBarHidden(true);  // the game screens draw their own bars, as in the application
    window->setRootViewController(nav);
    // Views need their final frames before a simulated touch can hit them.
    window->layoutIfNeeded();
    yv::RunLoop::main().runUntilIdle();
}

void QuizFixture::TearDown() {
    // Requests still under way are cancelled and then allowed to settle, so that no late answer
    // reaches the next test.
    yv::HTTPClient::cancelAllOperations();
    testenv::settle();
    YVRiddleGamePlayButton::setRandomSourceForTesting(nullptr);
    YVLoginManager::sharedLoginManager()->resetForTesting();
    YVServerURL::resetToProduction();
}

// Popping first leaves just the menu below the new quiz, so a test may open several in turn.
// startedAt is taken before the board settles, so the time the buttons need to spring up counts as
// quiz time.
std::shared_ptr<YVRiddleGamePlayViewController> QuizFixture::openQuiz(
    const std::vector<std::shared_ptr<YVRiddleData>>& first, const std::string& type) {
    nav->popToRootViewControllerAnimated(false);
    quiz = std::make_shared<YVRiddleGamePlayViewController>(type, first);
    nav->pushViewController(quiz, false);
    window->layoutIfNeeded();
    yv::RunLoop::main().runUntilIdle();
    startedAt = yv::RunLoop::main().now();
    settleBoard();
    return quiz;
}

// Looks only among the options still showing, so it returns false for a character that is absent
// or already used.
bool QuizFixture::tapOption(const std::string& character) {
    auto option = quiz->optionButtonWithTilteIsHidden(character, false);
    return option && yv::UITouchSimulation::tapView(*option);
}

bool QuizFixture::tapSlot(size_t index) {
    auto slots = quiz->answerButtons();
    return index < slots.size() && yv::UITouchSimulation::tapView(*slots[index]);
}

// Works only for riddles whose answer is 甲乙丙. The wrong answer is the same characters in reverse,
// so it fills the row just as the right one does. It returns once the next riddle's delay has
// passed and the board takes touches again.
void QuizFixture::answer(bool right) {
    for (const char* ch :
         right ? std::vector<const char*>{"甲", "乙", "丙"} : std::vector<const char*>{"丙", "乙", "甲"})
        EXPECT_TRUE(tapOption(ch)) << ch;
    yv::RunLoop::main().fastForwardBy(YVRiddleGamePlayViewController::kNextQuestionDelay);
    settleBoard();
}

void QuizFixture::settleBoard() {
    // Buttons that spring up take no touches until they are up.
    yv::RunLoop::main().fastForwardBy(YVRiddleGamePlayButton::kAppearDuration +
                                      3 * YVRiddleGamePlayButton::kAppearStep);
}

// Counts from the quiz's opening: with 3 seconds already gone, a value of 10 moves the clock by 7.
// Time spent in answer() is thus already included.
void QuizFixture::advanceToQuizTime(double seconds) {
    yv::RunLoop::main().fastForwardBy(startedAt + seconds - yv::RunLoop::main().now());
}

// Returns at once when nothing is loading, and a failed batch ends the wait as well as a good one.
bool QuizFixture::waitForBatch() {
    return testenv::settle(0, [&] { return !quiz->loadingData; });
}

// Empty when no cover is up as well as when the cover has no text, so an empty result does not
// tell the two apart.
std::string QuizFixture::coverText() const {
    auto cover = YVLoadingCoverManager::defaultManager();
    return cover->loadingView && cover->textLabel ? cover->textLabel->text() : "";
}

std::string QuizFixture::alertTitle() const {
    auto alert = UIAlertView::visibleAlertView();
    return alert ? alert->title() : "";
}

// False when no alert is up or no button has this title. After the tap the alert's animation is
// played out, so the caller sees the state after it has closed.
bool QuizFixture::tapAlertButton(const std::string& title) {
    auto alert = UIAlertView::visibleAlertView();
    if (!alert) return false;
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i)
        if (alert->buttonTitleAtIndex(i) == title) {
            const bool tapped = alert->tapButtonAtIndex(i);
            yv::RunLoop::main().fastForwardBy(UIAlertView::kAnimationDuration);
            return tapped;
        }
    return false;
}

}  // namespace riddletest
