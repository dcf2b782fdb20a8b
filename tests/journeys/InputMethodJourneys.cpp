// Typing Chinese through the desktop's input method, with what ibus with its pinyin engine really
// sent (tests/support/InputMethodRecordings.h): the input method is there only where typing
// composes (not over a screen without a field, not in the QQ number or the password), and a
// composition ends with the input it was typed into (a composer left or cancelled mid-word): the
// input method is reset, nothing of it reaches the next composer, which starts clean.
#include <string>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;
using Use = yv::WindowInput::InputMethodUse;

// A question of the answer tab, not the user's and not solved: it can be answered.
const char* const kQuestion = "手机进水了第一时间应该怎么处理？";

// The first `count` events of the recording `name` (all of them when 0): a word still being
// composed when cut short.
std::vector<testenv::InputMethodEvent> recorded(const std::string& name, size_t count = 0) {
    for (const auto& r : testenv::pinyinRecordings())
        if (r.name == name) return {r.events.begin(), count ? r.events.begin() + count : r.events.end()};
    return {};
}

const char* useName(Use use) {
    switch (use) {
        case Use::Off:
            return "off";
        case Use::Keys:
            return "keys alone";
        case Use::Compose:
            return "composing";
    }
    return "?";
}

void expectInputMethod(Journey& j, const std::string& step, Use use) {
    const Use now = yv::WindowInput::inputMethodUse();
    if (now != use) j.fail(step + ": the input method is " + useName(now) + ", not " + useName(use));
    // A candidate window only where the input method composes, at the caret of the input edited.
    const CGRect caret = yv::WindowInput::textInputRect();
    if ((use == Use::Compose) == (caret.size.height == 0))
        return j.fail(step + ": the candidate window's place does not follow the input method");
    if (use == Use::Compose &&
        !CGRectContainsPoint(Journey::editedInput()->convertRectToView(Journey::editedInput()->bounds(), nullptr),
                             {caret.origin.x, CGRectGetMidY(caret)}))
        j.fail(step + ": the candidate window's place is not in the input edited");
}

std::string composed() {
    auto* input = dynamic_cast<UITextInput*>(UIResponder::currentFirstResponder().get());
    if (!input) return "";
    const NSRange marked = input->markedTextRange();
    return yv::Text::utf16Substring(input->text(), marked.location, marked.length);
}

void expectEdited(Journey& j, const std::string& step, const std::string& text, const std::string& marked) {
    if (Journey::editedText() != text)
        j.fail(step + ": the text is \"" + Journey::editedText() + "\", not \"" + text + "\"");
    if (composed() != marked) j.fail(step + ": \"" + composed() + "\" is being composed, not \"" + marked + "\"");
}

// Without the QQ application: no input method on the login screen, keys alone in the QQ number
// and the password (what the input method would have composed there goes nowhere; the password
// is typed whole), and the input method composing in the cover's search, its candidate window at
// the caret.
void inputMethodOnlyWhereTypingComposes(Journey& j) {
    yv::AppConfig::shared().qqInstalled = false;
    journey::firstStart(j);
    expectInputMethod(j, "login-screen", Use::Off);
    j.composeRefused("ni");
    j.click("QQ登录");
    j.step("qq-account", "YVQQLoginInputViewController");
    j.click("请填写您的QQ帐号");
    expectInputMethod(j, "qq-number", Use::Keys);
    j.composeRefused("一");
    j.type("10000");
    j.click("请填写密码");
    expectInputMethod(j, "password", Use::Keys);
    // What ibus composed of "yovena2016" when the password took its compositions.
    j.composeRefused("哟vena");
    const std::string password = yv::AppConfig::shared().qqDemoPassword;
    j.type(password);
    j.step("password-typed", "YVQQLoginInputViewController");
    expectEdited(j, "password-typed", password, "");
    j.key(SDLK_ESCAPE);
    expectInputMethod(j, "keyboard-gone", Use::Off);
    j.key(SDLK_ESCAPE);
    j.step("login-screen-again", "YVQQLoginViewController");
    journey::skipLogin(j);
    j.step("home", "YVSHomepageViewController");
    expectInputMethod(j, "home", Use::Off);
    j.composeRefused("ni");
    j.click("请输入您的问题");
    j.step("search", "YVSearchViewController");
    expectInputMethod(j, "search", Use::Compose);
    j.typeThroughTheInputMethod(recorded("word_completed_twice"), "zenmeyang");
    j.step("search-typed", "YVSearchViewController");
    expectEdited(j, "search-typed", "怎么样", "");
    expectInputMethod(j, "search-typed", Use::Compose);
}

// The answer composer of a question from the answer tab (the tab's one-time guide taken away at
// the first visit; "我来回答" ends the question's answers).
void openTheAnswerComposer(Journey& j, const std::string& step, bool firstVisit) {
    j.clickTab(1);
    if (firstVisit) j.clickAt({160, 300}, "the answer tab's guide");
    j.click(kQuestion);
    j.step(step + "-question", "YVCoupleQuestionDetailViewController");
    if (!j.sees("我来回答")) j.wheel({160, 400}, -10);
    j.click("我来回答");
    j.step(step, "YVCoupleQuestionDetailViewController");
}

// The answer composer cancelled mid-word ("取消") and the question composer left mid-word
// ("返回"): each time the input method is reset and what it sends late goes nowhere. The word
// being composed stays as typed in the answer composer cancelled, which keeps its text for the
// next time it opens on the question, and typing goes on there; the question composer opened next
// starts clean.
void aCompositionEndsWithItsInput(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    openTheAnswerComposer(j, "answer-composer", true);
    expectInputMethod(j, "answer-composer", Use::Compose);
    expectEdited(j, "answer-composer", "", "");
    j.typeThroughTheInputMethod(recorded("cancelled", 6), "zenme");
    expectEdited(j, "answer-composing", "怎么", "怎么");
    uint64_t resets = yv::WindowInput::inputMethodResets();
    j.click("取消");
    j.step("answer-composer-cancelled", "YVCoupleQuestionDetailViewController");
    if (yv::WindowInput::inputMethodResets() <= resets)
        j.fail("answer-composer-cancelled: the input method was not reset");
    expectInputMethod(j, "answer-composer-cancelled", Use::Off);
    j.composeRefused("怎么");
    j.click("我来回答");
    j.step("answer-composer-again", "YVCoupleQuestionDetailViewController");
    expectInputMethod(j, "answer-composer-again", Use::Compose);
    expectEdited(j, "answer-composer-again", "怎么", "");
    j.typeThroughTheInputMethod(recorded("a_syllable_taken_back"), "zhongguo");
    j.step("answer-typed", "YVCoupleQuestionDetailViewController");
    expectEdited(j, "answer-typed", "怎么中国", "");
    j.click("取消");
    j.key(SDLK_ESCAPE);

    j.clickTab(0);
    j.click("请输入您的问题");
    j.type("长城");
    j.key(SDLK_RETURN);
    j.step("answer", "YVNewQAViewController");
    j.click(" 向悠维社区求助");
    j.step("question-composer", "YVNewPublishQuestionViewController");
    expectInputMethod(j, "question-composer", Use::Compose);
    // "jintiantianqi", then "今天" picked from the candidates: "天气" is still being composed.
    j.typeThroughTheInputMethod(recorded("a_phrase_picked_in_parts", 16), "jintiantianqi and a part picked");
    j.step("question-composing", "YVNewPublishQuestionViewController");
    expectEdited(j, "question-composing", "长城今天天气", "今天天气");
    resets = yv::WindowInput::inputMethodResets();
    j.click("返回");
    j.step("question-composer-left", "YVNewQAViewController");
    if (yv::WindowInput::inputMethodResets() <= resets)
        j.fail("question-composer-left: the input method was not reset");
    expectInputMethod(j, "question-composer-left", Use::Off);
    j.composeRefused("天气");
    j.click(" 向悠维社区求助");
    j.step("question-composer-again", "YVNewPublishQuestionViewController");
    expectEdited(j, "question-composer-again", "长城", "");
    j.typeThroughTheInputMethod(recorded("two_syllables"), "shenme");
    expectEdited(j, "question-typed", "长城什么", "");
}
}  // namespace

namespace journey {
JOURNEYS(InputMethod, {"input_method_only_where_typing_composes", inputMethodOnlyWhereTypingComposes},
         {"a_composition_ends_with_its_input", aCompositionEndsWithItsInput});
}
