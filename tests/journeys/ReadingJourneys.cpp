// Reading: a question's and an answer's text selected and copied as on the phone (a long press
// or the right button, the edit menu's "拷贝", Ctrl+A and Ctrl+C), while a click on an answer still
// opens it; a link of a web page clicked in the middle of its box; and a screen covered by another
// resting, the window drawing nothing while nothing seen moves.
#include <string>

#include "platform/uikit/UITextView.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

const char* const kQuestion = "长城到底是不是从太空能看到？";
const char* const kAnswer =
    "这是一个流传很广的误会。长城虽然很长，但宽度只有几米，在近地轨道上用肉眼几乎看不到，宇航员杨利伟也说过没有看到长城"
    "。";

void expectPasteboard(Journey& j, const std::string& step, const std::string& text) {
    if (Journey::pasteboard() != text) j.fail(step + ": the pasteboard holds \"" + Journey::pasteboard() + "\"");
}

void copyAnAnswerAndOpenIt(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    j.click("请输入您的问题");
    j.type("长城");
    j.key(SDLK_RETURN);
    j.step("answer", "YVNewQAViewController");
    j.click(kQuestion);
    j.step("question", "YVMutipleQuestionDetailViewController");
    const UIView* answer = Journey::find(kAnswer);
    if (!answer) return j.fail("question: the first answer's text is not on screen");
    // Held on the answer: the word there is selected and the menu offers to copy it.
    j.longPress(*answer, "the first answer");
    j.step("answer-word-selected", "YVMutipleQuestionDetailViewController");
    j.clickMenuItem("拷贝");
    const std::string word = Journey::pasteboard();
    if (word.empty() || std::string(kAnswer).find(word) == std::string::npos)
        j.fail("word-copied: the pasteboard holds \"" + word + "\", not a piece of the answer");
    // The whole answer: Ctrl+A, Ctrl+C.
    j.longPress(*answer, "the first answer");
    j.key(SDLK_a, KMOD_CTRL);
    j.key(SDLK_c, KMOD_CTRL);
    expectPasteboard(j, "answer-copied", kAnswer);
    // The question's text, by the right button.
    const UIView* question = Journey::find(kQuestion);
    if (!question) return j.fail("the question's text is not on screen");
    j.rightClick(*question, "the question");
    j.step("question-word-selected", "YVMutipleQuestionDetailViewController");
    j.key(SDLK_a, KMOD_CTRL);
    j.key(SDLK_c, KMOD_CTRL);
    expectPasteboard(j, "question-copied", kQuestion);
    // A click puts the selection away; the next click on the answer opens it.
    j.click(*question, "the selected question");
    j.click(*Journey::find(kAnswer), "the first answer");
    j.step("answer-opened", "YVCoupleQuestionDetailViewController");
}

// The account library's login page lists its demo accounts as boxes: a click in the middle of a
// box, away from the account's name, signs that account in.
void clickInALinksBox(Journey& j) {
    journey::firstStart(j);
    j.click("使用卡泽账号登录");
    j.step("account-page", "KZAKazelLoginViewController");
    const CGRect box = Journey::linkBox("userid=kzu10001");
    if (CGRectIsEmpty(box)) return j.fail("account-page: no account 小悠同学 on the page");
    j.clickAt({CGRectGetMaxX(box) - 30, CGRectGetMidY(box)}, "the right of 小悠同学's box");
    j.step("signed-in", "YVSHomepageViewController");
    journey::userCentreShows(j, "user-centre", "小悠同学");
}

// The first start lays the login screen over the tabs; under it the home screen's dot pulses for
// ever. Nothing seen moves: the window draws nothing. Once the login screen goes the dot is seen,
// and its frames are drawn again.
void aCoveredScreenRests(Journey& j) {
    journey::firstStart(j);
    const Journey::Frames covered = j.framesDrawnIn(10);
    if (covered.partial > 1 || covered.whole > 2)
        j.fail("login-screen: the window drew " + std::to_string(covered.whole) + " whole and " +
               std::to_string(covered.partial) + " partial frames in 10 s with nothing seen moving");
    journey::skipLogin(j);
    j.step("home", "YVSHomepageViewController");
    const Journey::Frames shown = j.framesDrawnIn(2);
    if (shown.partial < 60) j.fail("home: the dot's frames are not drawn (" + std::to_string(shown.partial) + ")");
}
}  // namespace

namespace journey {
JOURNEYS(Reading, {"copy_an_answer_and_open_it", copyAnAnswerAndOpenIt}, {"click_in_a_links_box", clickInALinksBox},
         {"a_covered_screen_rests", aCoveredScreenRests});
}
