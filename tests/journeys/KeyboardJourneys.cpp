// The desktop's keyboard: Tab and Shift+Tab through a sign-in form (the QQ number refusing a
// letter), Return signing in and submitting the picture's characters, Return on an alert's default
// button, and Escape going back wherever a screen has a way back: the account library's web login
// page, the cover's search screen with text in it, the games' (x) screens, a quiz that asks before
// it ends, a composer with text, and the cover's voice screen.
#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "platform/clients/QQLoginClient.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

// The placeholder of the field being edited, or "" when none is.
std::string editedField() {
    const auto* field = dynamic_cast<const UITextField*>(Journey::editedInput());
    return field ? field->placeholder() : std::string();
}

void expectEditing(Journey& j, const std::string& step, const std::string& placeholder) {
    if (editedField() != placeholder) j.fail(step + ": editing \"" + editedField() + "\", not \"" + placeholder + "\"");
}

// Without the QQ application: the QQ number and the password reached by Tab in reading order (and
// back by Shift+Tab), a letter refused by the number, Return signing in; then the picture's
// characters, reached by Tab, submitted by Return.
void signInByTabAndReturn(Journey& j) {
    yv::AppConfig::shared().qqInstalled = false;
    journey::firstStart(j);
    j.click("QQ登录");
    j.step("qq-account", "YVQQLoginInputViewController");
    j.key(SDLK_TAB);
    expectEditing(j, "tab", "请填写您的QQ帐号");
    j.type("10000");
    j.typeRefused("a");
    j.type("2");
    j.key(SDLK_TAB);
    expectEditing(j, "tab-again", "请填写密码");
    j.type(yv::AppConfig::shared().qqDemoPassword);
    j.key(SDLK_TAB, KMOD_SHIFT);
    expectEditing(j, "shift-tab", "请填写您的QQ帐号");
    if (Journey::editedText() != "100002") j.fail("shift-tab: the QQ number is \"" + Journey::editedText() + "\"");
    j.key(SDLK_TAB);
    j.step("form-filled", "YVQQLoginInputViewController");
    j.key(SDLK_RETURN);
    j.step("picture-code", "YVPicCodeViewController");
    j.key(SDLK_TAB);
    expectEditing(j, "picture-code", "请输入图中的字符");
    j.type(yv::QQLoginClient::currentPictureCode());
    j.key(SDLK_RETURN);
    j.step("signed-in", "YVSHomepageViewController");
    journey::userCentreShows(j, "user-centre", "老王爱钓鱼");
}

// The riddle quiz asks before it ends, on its back arrow as on Escape: Escape then takes the
// alert's "取消" and the quiz goes on; Return takes its default button ("确定") and the quiz ends.
void returnOnAnAlert(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    j.clickTab(2);
    j.click("灯谜会");
    j.click("猜谜语");
    j.click("开始");
    j.step("quiz", "YVRiddleGamePlayViewController");
    j.key(SDLK_ESCAPE);
    j.step("asks", "YVRiddleGamePlayViewController");
    if (!j.sees("确定要终止游戏吗？")) j.fail("asks: the quiz does not ask before it ends");
    j.key(SDLK_ESCAPE);
    j.step("goes-on", "YVRiddleGamePlayViewController");
    if (j.sees("确定要终止游戏吗？")) j.fail("goes-on: the question is still there");
    j.key(SDLK_ESCAPE);
    j.key(SDLK_RETURN);
    j.step("ended", "YVRiddleGameMenuViewController");
}

// Escape on each screen whose way back is not a back button: the account library's web login
// page (its page's "返回"), the cover's search screen once it has text (its "取消" shows only
// while the search is empty), the games' (x) pictures at the top right, and the comment composer
// with text (its "取消", which keeps the text for the next time it opens); the voice screen laid over
// the cover (its close picture at the top right).
void escapeOnEveryWayBack(Journey& j) {
    journey::firstStart(j);
    j.click("使用卡泽账号登录");
    j.step("account-page", "KZAKazelLoginViewController");
    j.key(SDLK_ESCAPE);
    j.step("account-page-left", "YVQQLoginViewController");
    journey::skipLogin(j);

    j.click("请输入您的问题");
    j.step("search", "YVSearchViewController");
    j.type("长城");
    j.step("search-with-text", "YVSearchViewController");
    j.key(SDLK_ESCAPE);
    j.key(SDLK_ESCAPE);
    j.step("search-left", "YVSHomepageViewController");

    // The voice screen laid over the cover: Escape takes its close picture.
    auto* cover = dynamic_cast<YVSHomepageViewController*>(Journey::screen());
    if (!cover || !cover->voiceBtn) return j.fail("search-left: no voice button on the cover");
    j.click(*cover->voiceBtn, "the voice button");
    j.step("voice", "YVSHomepageViewController");
    if (!cover->recorderView.lock()) j.fail("voice: no voice screen over the cover");
    j.key(SDLK_ESCAPE);
    j.step("voice-left", "YVSHomepageViewController");
    if (cover->recorderView.lock()) j.fail("voice-left: the voice screen is still there");

    j.clickTab(2);
    j.click("成语树下");
    j.step("idiom-game", "YVIdiomGameViewController");
    j.key(SDLK_ESCAPE);
    j.step("idiom-game-left", "YVRemarkableViewController");
    j.click("灯谜会");
    j.step("riddle-game", "YVRiddleGameViewController");
    j.key(SDLK_ESCAPE);
    j.step("riddle-game-left", "YVRemarkableViewController");
    j.click("舞文弄墨");
    j.step("poem-game", "YVAcrosticViewController");
    j.key(SDLK_ESCAPE);
    j.step("poem-game-left", "YVRemarkableViewController");

    // The comment composer of an answer to a question the answer robot found.
    j.clickTab(0);
    j.click("请输入您的问题");
    j.type("长城");
    j.key(SDLK_RETURN);
    j.step("answer", "YVNewQAViewController");
    j.click("长城到底是不是从太空能看到？");
    j.clickPicture("answerComment.png");
    j.step("comments", "YVCommentsViewController");
    j.click("添加评论");
    j.step("composer", "YVCommentsViewController");
    j.type("站在月球上也看不到。");
    j.key(SDLK_ESCAPE);
    j.key(SDLK_ESCAPE);
    j.step("composer-left", "YVCommentsViewController");
    if (j.sees("提交")) j.fail("composer-left: the composer is still open");
    j.click("添加评论");
    j.step("composer-again", "YVCommentsViewController");
    if (!j.sees("站在月球上也看不到。")) j.fail("composer-again: the text written before is gone");
    j.key(SDLK_ESCAPE);
    j.key(SDLK_ESCAPE);
    j.key(SDLK_ESCAPE);
    j.step("comments-left", "YVMutipleQuestionDetailViewController");
}
}  // namespace

namespace journey {
JOURNEYS(Keyboard, {"sign_in_by_tab_and_return", signInByTabAndReturn}, {"return_on_an_alert", returnOnAnAlert},
         {"escape_on_every_way_back", escapeOnEveryWayBack});
}
