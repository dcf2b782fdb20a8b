// Text edited as on the phone with a desktop's mouse and keyboard: the caret moved with the arrow
// and Home keys, text selected with Shift and Ctrl+A and with the edit menu (the right button),
// copied from one field and pasted into another; and typed on the on-screen keyboard's keys.
#include <cctype>

#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UIKeyboard.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

void expectEdited(Journey& j, const std::string& step, const std::string& text) {
    if (Journey::editedText() != text)
        j.fail(step + ": the text is \"" + Journey::editedText() + "\", not \"" + text + "\"");
}

void editAQuestionAndCopyItToTheSearch(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    j.click("请输入您的问题");
    j.type("长城有多长");
    j.key(SDLK_RETURN);
    j.step("answer", "YVNewQAViewController");
    j.click(" 向悠维社区求助");
    j.step("composer", "YVNewPublishQuestionViewController");
    // It opens with the caret at the end of the question, as the answer composer opens with its
    // caret; the caret moves by keys.
    if (!Journey::editedInput()) j.fail("composer: it opens with nothing being edited");
    expectEdited(j, "composer", "长城有多长");
    for (int i = 0; i < 3; ++i) j.key(SDLK_LEFT);
    j.type("到底");
    j.step("words-put-in", "YVNewPublishQuestionViewController");
    expectEdited(j, "words-put-in", "长城到底有多长");
    j.key(SDLK_LEFT, KMOD_SHIFT);
    j.key(SDLK_LEFT, KMOD_SHIFT);
    j.key(SDLK_BACKSPACE);
    j.step("selection-deleted", "YVNewPublishQuestionViewController");
    expectEdited(j, "selection-deleted", "长城有多长");
    // "长城" copied.
    j.key(SDLK_HOME, KMOD_CTRL);
    j.key(SDLK_RIGHT, KMOD_SHIFT);
    j.key(SDLK_RIGHT, KMOD_SHIFT);
    j.key(SDLK_c, KMOD_CTRL);
    if (Journey::pasteboard() != "长城") j.fail("copied: the pasteboard holds \"" + Journey::pasteboard() + "\"");
    // Back on the answer page (the keyboard goes first), its search takes the words pasted.
    j.key(SDLK_ESCAPE);
    j.key(SDLK_ESCAPE);
    j.step("answer-again", "YVNewQAViewController");
    j.clickPicture("qaSeach.png");
    j.step("search", "YVSearchViewController");
    // The question asked stands selected in the field; the right button on it shows the menu.
    const UIView* field = Journey::editedInput();
    if (!field || Journey::editedText() != "长城有多长")
        return j.fail("search: the question asked is not in the field");
    j.rightClick(*field, "the search field");
    j.step("edit-menu", "YVSearchViewController");
    j.clickMenuItem("粘贴");
    j.type("的历史");
    expectEdited(j, "pasted", "长城的历史");
    j.key(SDLK_RETURN);
    j.step("pasted-question-asked", "YVNewQAViewController");
    if (!j.sees("长城的历史")) j.fail("pasted-question-asked: the answer page is not for 长城的历史");
}

// Types on the on-screen keyboard: digits and letters (lower case; the picture's characters do
// not mind their case), turning to the "123" page for digits and back.
void typeOnKeys(Journey& j, const std::string& text) {
    bool digits = yv::UIKeyboard::page() == yv::UIKeyboard::Page::Numbers;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool numberPad = yv::UIKeyboard::page() == yv::UIKeyboard::Page::NumberPad;
        if (!numberPad && digit != digits) {
            j.clickKey(digit ? "123" : "ABC");
            digits = digit;
        }
        j.clickKey(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
    }
}

// Without the QQ application: the QQ number on the number pad, the password and the picture's
// characters on the letters and digits, a mistake taken back with the delete key, and the return
// key.
void signInOnTheOnScreenKeyboard(Journey& j) {
    yv::AppConfig::shared().qqInstalled = false;
    journey::firstStart(j);
    j.click("QQ登录");
    j.click("请填写您的QQ帐号");
    j.step("number-pad", "YVQQLoginInputViewController");
    if (yv::UIKeyboard::page() != yv::UIKeyboard::Page::NumberPad)
        j.fail("number-pad: the QQ number has no number pad");
    typeOnKeys(j, "1000019");
    j.clickKey("delete");
    expectEdited(j, "qq-number", "100001");
    j.click("请填写密码");
    j.step("letters", "YVQQLoginInputViewController");
    typeOnKeys(j, yv::AppConfig::shared().qqDemoPassword);
    expectEdited(j, "password", yv::AppConfig::shared().qqDemoPassword);
    j.clickKey("return");
    j.step("picture-code", "YVPicCodeViewController");
    j.click("请输入图中的字符");
    typeOnKeys(j, yv::QQLoginClient::currentPictureCode());
    j.step("picture-code-typed", "YVPicCodeViewController");
    j.click("确定");
    j.step("signed-in", "YVSHomepageViewController");
    journey::userCentreShows(j, "user-centre", "小悠同学");
}
}  // namespace

namespace journey {
JOURNEYS(Editing, {"edit_a_question_and_copy_it_to_the_search", editAQuestionAndCopyItToTheSearch},
         {"sign_in_on_the_on_screen_keyboard", signInOnTheOnScreenKeyboard});
}
