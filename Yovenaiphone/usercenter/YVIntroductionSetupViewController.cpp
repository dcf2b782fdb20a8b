/*
 * Lets the user edit a short text and sends it as a profile change. The save button and the
 * question asked on leaving both lead to updateIntroduction, which checks the length and starts a
 * request with this controller as delegate. Both kinds of reply end in onUpdateFinished, which
 * pops the screen on success. `submitter` holds the current request, and replies from another one
 * are ignored.
 */
#include "Yovenaiphone/usercenter/YVIntroductionSetupViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

YVIntroductionSetupViewController::YVIntroductionSetupViewController() = default;

std::string YVIntroductionSetupViewController::openingText(const std::string& text) {
    // A cut in the middle of a surrogate pair would leave half a character that the service
    // cannot store: the prefix stops before the pair instead (39 units then).
    return yv::Text::utf16Prefix(text, kMaxLength);
}

void YVIntroductionSetupViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<YVIntroductionSetupViewController>();
    const double barHeight = YVTopBarHeight();
    inputView = YVTextField::createWithFrame(CGRectMake(0, barHeight, 320, 150));
    inputView->setDelegate(me);
    inputView->setMaxWordNumber(kMaxLength);
    inputView->textView->setAccessibilityLabel("个人简介");
    if (introduction) inputView->textView->setText(openingText(*introduction));
    // Called after the limit and the opening text are set, so that the label starts from both;
    // without an introduction it still has to show its first value.
    inputView->updateCountLabel();
    root->addSubview(inputView);
    root->setBackgroundColor(UIColor::whiteColor());
    inputView->textView->becomeFirstResponder();

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, barHeight));
    navigationBar->setLeftArrowBackItemWithWord("个人设置", kTitle, me);
    root->addSubview(navigationBar);

    saveButton = UIButton::buttonWithType(UIButtonType::Custom);
    // From system 7 on, views reach up under the 20-point status bar, hence a button 20 points
    // lower.
    saveButton->setFrame(CGRectMake(272, YVSystemVersionAtLeast7() ? 27 : 7, 46, 30));
    saveButton->setTitle("保存", UIControlStateNormal);
    saveButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    saveButton->addTarget(me, &YVIntroductionSetupViewController::onSubmit, UIControlEventTouchUpInside);
    navigationBar->addSubview(saveButton);
}

void YVIntroductionSetupViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter().addObserver(
        self<YVIntroductionSetupViewController>(), UIKeyboardWillShowNotification,
        yv::weakBind(this, &YVIntroductionSetupViewController::onkeyboardWillShow));
}

// Undoes the registration made by viewWillAppear. Without it each return to the screen would add
// another observer, and the box would react to keyboards raised by other screens.
void YVIntroductionSetupViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVIntroductionSetupViewController::onkeyboardWillShow(const NSNotification& note) {
    if (!inputView) return;
    const double keyboard = yv::UIKeyboard::frameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey).size.height;
    auto screen = UIScreen::mainScreen();
    const double screenHeight =
        YVSystemVersionAtLeast7() ? screen->bounds().size.height : screen->applicationFrame().size.height;
    CGRect f = inputView->frame();
    // The box fills the space between bar and keyboard, less a 10-point gap: a screen of 568, a
    // bar of 64 and a keyboard of 216 leave 278.
    f.size.height = screenHeight - YVTopBarHeight() - keyboard - 10;
    inputView->setFrame(f);
}

void YVIntroductionSetupViewController::onSubmit() { updateIntroduction(); }

void YVIntroductionSetupViewController::updateIntroduction() {
    if (!inputView) return;
    const std::string text = inputView->textView->text();
    // Exactly 40 units pass and 41 are refused. A character outside the basic plane, such as most
    // emoji, counts as two.
    if (static_cast<int64_t>(yv::Text::utf16Length(text)) > kMaxLength) {
        auto alert = std::make_shared<UIAlertView>("错误", "您所编辑的内容长度超过字数限制。",
                                                   self<YVIntroductionSetupViewController>(), "知道了");
        alert->setTag(kLengthAlertTag);
        alert->show();
        return;
    }
    inputView->textView->resignFirstResponder();
    // A second save replaces the first request, which must no longer report here.
    if (submitter) submitter->setDelegate(nullptr);
    submitter = YVProfileUpdate::makeSubmitter({{"introduction", text}}, self<YVIntroductionSetupViewController>());
    // Started after `submitter` is assigned, because the reply handlers compare the sender with
    // that field.
    YVProfileUpdate::start(submitter);
}

void YVIntroductionSetupViewController::popSelf() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVIntroductionSetupViewController::onBackButtonClicked() {
    const std::string typed = inputView ? inputView->textView->text() : std::string();
    // A missing introduction counts as the empty text, so leaving an untouched empty box asks
    // nothing.
    if (introduction.value_or("") == typed) return popSelf();
    std::make_shared<UIAlertView>("提示", "是否要保存修改？", self<YVIntroductionSetupViewController>(), "不保存",
                                  std::vector<std::string>{"保存"})
        ->show();
}

void YVIntroductionSetupViewController::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    // Both alerts report here. The length alert has just one button, index 0, which would
    // otherwise be taken for "不保存" and close the editor with the typed text lost.
    if (alertView && alertView->tag() == kLengthAlertTag) return;
    if (buttonIndex == 0) return popSelf();
    updateIntroduction();
}

// No value in `failure` means success. YVProfileUpdate::finish gets either outcome, before the
// screen may be popped.
void YVIntroductionSetupViewController::onUpdateFinished(const std::optional<std::string>& failure) {
    YVProfileUpdate::finish(failure);
    if (!failure) popSelf();
}

void YVIntroductionSetupViewController::submitterDidFinishLoadWithResult(
    TMFormDataSubmiter* from, const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != submitter.get()) return;
    // A request that loaded may still carry a refusal in its answer; failureText turns that into
    // the same form as a load error.
    onUpdateFinished(YVProfileUpdate::failureText(result));
}

void YVIntroductionSetupViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from,
                                                                        const NSError& error) {
    if (!from || from != submitter.get()) return;
    onUpdateFinished(error.localizedDescription);
}

bool YVIntroductionSetupViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    popSelf();
    return true;
}
