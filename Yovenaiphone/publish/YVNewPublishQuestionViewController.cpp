/*
 * Runs the screen on which a question is written, or a rejected question or answer is repaired and
 * sent again. The two judge flags choose the mode, which decides the start text, the limits, the
 * posted fields and what follows success. A submission passes from onSubmit, which checks network
 * and login, to submit, which checks the text and collects the fields; YVPublishFormPost then
 * hands back a submitter whose answer ends in onUpdateFinished. submitting_ spans that whole path,
 * and paramDic and paramImages keep what was sent for the success page.
 */
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"

#include <utility>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/publish/YVComposerAppearance.h"
#include "Yovenaiphone/publish/YVPublishFormPost.h"
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"

using QuestionComposer = YVNewPublishQuestionViewController;

namespace {
constexpr int64_t kSubtypeDisplayQuestion = 10;
constexpr int64_t kSubtypeSubmitQuestion = 11;
constexpr int64_t kSubtypeSuccessQuestion = 12;
}  // namespace

QuestionComposer::YVNewPublishQuestionViewController(std::optional<std::string> nibName)
    : nibName_(std::move(nibName)) {}

// The text view and the submitter are shared objects that can outlive the composer, so neither may
// be left with it as delegate.
QuestionComposer::~YVNewPublishQuestionViewController() {
    if (navigationBar) navigationBar->removeFromSuperview();
    if (textView) textView->setDelegate(nullptr);
    if (submitter) submitter->setDelegate(nullptr);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// Tries the record against the four types it can have and returns an empty Repair when none fits
// or the record is null. Meant for the two repair modes: in Ask mode it would look at
// reAnswerObject.
QuestionComposer::Repair QuestionComposer::repairRecord() const {
    const auto& record = mode() == Mode::ReAsk ? reAskObject : reAnswerObject;
    if (auto q = std::dynamic_pointer_cast<YVUserQuestionObject>(record)) return {q->title, q->content, q->auditId};
    if (auto q = std::dynamic_pointer_cast<YVUserCenterQuestionObject>(record))
        return {q->title, q->content, q->auditId};
    if (auto a = std::dynamic_pointer_cast<YVMyAnswerObject>(record)) return {std::nullopt, a->content, a->auditId};
    if (auto a = std::dynamic_pointer_cast<YVUserCenterAnswerObject>(record))
        return {std::nullopt, a->content, a->auditId};
    return {};
}

QuestionComposer::Mode QuestionComposer::mode() const {
    // Re-asking wins if both flags are set.
    if (judgeReAsk) return Mode::ReAsk;
    if (judgeReAnswer) return Mode::ReAnswer;
    return Mode::Ask;
}

int64_t QuestionComposer::usageAction() const {
    switch (mode()) {
        case Mode::ReAsk:
            return 1;
        case Mode::ReAnswer:
            return 3;
        default:
            return 0;
    }
}

// Gives the text the box opens with. A title "A" and content "B" become "A" and "B" on two lines;
// with the title missing the text starts with an empty line. For a new question placeHolderString
// is put in as real text, not as a hint.
std::string QuestionComposer::startText() const {
    switch (mode()) {
        case Mode::ReAsk: {
            const auto r = repairRecord();
            return r.title.value_or("") + "\n" + r.content.value_or("");
        }
        case Mode::ReAnswer:
            return repairRecord().content.value_or("");
        default:
            return placeHolderString.value_or("");
    }
}

// The order matters: the bar gets its frame before followBar measures it, its delegate before it
// can be used, and its location setup before a rejected question's extras are restored.
void QuestionComposer::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<QuestionComposer>();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const bool modern = YVSystemVersionAtLeast7();
    const double top = YVTopBarHeight();

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, top));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString("编辑问题"), me);
    root->addSubview(navigationBar);

    submitButton = UIButton::buttonWithType(UIButtonType::Custom);
    submitButton->setTitle("提交", UIControlStateNormal);
    submitButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    submitButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    // From iOS 7 on the view reaches under the status bar, so the button sits 20 points lower.
    submitButton->setFrame(CGRectMake(272, modern ? 27 : 7, 46, 30));
    submitButton->addTarget(me, &QuestionComposer::onSubmitButton, UIControlEventTouchUpInside);
    navigationBar->addSubview(submitButton);

    textView = YVNewPublishTextView::loadFromInterfaceFile(CGRectMake(0, top, 320, kTextBoxHeight));
    textView->setDelegate(me);
    textView->pullToDisappear = true;
    textView->textView->setAccessibilityLabel(mode() == Mode::ReAnswer ? "补充回答" : "问题内容");
    root->addSubview(textView);

    bottomView = YVNewPublishBottomView::loadFromInterfaceFile();
    const CGRect barFrame = bottomView->frame();
    // Before iOS 7 the view starts below the status bar, and applicationFrame leaves that bar out
    // of the height.
    const double screenHeight =
        modern ? UIScreen::mainScreen()->bounds().size.height : UIScreen::mainScreen()->applicationFrame().size.height;
    const double stripHeight = bottomView->keyBoardTopView ? bottomView->keyBoardTopView->frame().size.height : 0;
    // Only the strip shows at rest; the panels hang below the screen until slideBar lifts the bar.
    // With a screen of 568 and a strip of 40 the bar starts at 528.
    bottomView->setFrame(
        CGRectMake(barFrame.origin.x, screenHeight - stripHeight, barFrame.size.width, barFrame.size.height));
    bottomView->setDelegate(me);
    // Called before setUpLoCation, so there is no button to change yet; it records whether the
    // place is permitted.
    bottomView->dealWithShowLocationBtnAfterSetting();
    root->addSubview(bottomView);

    textView->showPlaceHolderWithStyle(mode() == Mode::Ask ? 1 : 2);
    // The record comes from "my questions" / "my answers" or from the message box; each kind
    // restores its reward, anonymous flag and pictures.
    if (mode() == Mode::ReAnswer) {
        bottomView->initPublishAnswerStyle();
        if (auto a = std::dynamic_pointer_cast<YVMyAnswerObject>(reAnswerObject))
            bottomView->recoverAnswerExtraInformationWith(*a);
        else if (auto m = std::dynamic_pointer_cast<YVUserCenterAnswerObject>(reAnswerObject))
            bottomView->recoverAnswerExtraInformationWith(*m);
    } else {
        // Only questions set up the place button and ask for a fix; a repaired answer does not
        // start one here.
        bottomView->setUpLoCation();
        if (mode() == Mode::ReAsk) {
            if (auto q = std::dynamic_pointer_cast<YVUserQuestionObject>(reAskObject))
                bottomView->recoverAskExtraInformationWith(*q);
            else if (auto m = std::dynamic_pointer_cast<YVUserCenterQuestionObject>(reAskObject))
                bottomView->recoverAskExtraInformationWith(*m);
        }
    }
    // The text box was loaded with a fixed height and now gets its real one, down to the bar.
    followBar();

    textView->doBecomeFirstResponser();
    textView->textView->setText(startText());
    YVStatisticsManager::defaultManager()->statisticsForActionWithSubTypeWithLogin(
        usageAction(), kSubtypeDisplayQuestion, yv::composer::signedIn());
}

void QuestionComposer::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    yv::composer::willAppear(*this, {&QuestionComposer::waitingForLogin_, &QuestionComposer::onkeyboardWillShow,
                                     &QuestionComposer::onkeyboardWillHide, &QuestionComposer::afterLogin});
    // Paired with the removal in viewWillDisappear, so that a composer covered by a pushed page
    // does not push the rules page itself.
    NSNotificationCenter::defaultCenter().addObserver(
        self(), YVNewPublishTextView::kAuditRulesNotification,
        yv::weakBind(this, [](QuestionComposer& c, const NSNotification&) { c.gotoAuditRules(); }));
}

void QuestionComposer::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The text box took the keyboard as the screen loaded, before the screen it was pushed over
    // left; that one may put the keyboard away as it goes. The composer opens with the caret in
    // its text all the same, as the answer composer does; later appearances keep what the user did.
    if (std::exchange(appeared_, true) || !textView || !textView->textView) return;
    if (!textView->textView->isFirstResponder()) textView->doBecomeFirstResponser();
}

void QuestionComposer::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The login screen is presented over the composer; the composer must still hear its "login".
    if (presentedViewController()) return;
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // Drops the pending score and place name requests; the fix already taken survives and can
    // still be posted when the user comes back.
    if (bottomView) bottomView->celarProvider();
    YVStatisticsManager::defaultManager()->stopRealTimeStatistics();
}

// Makes the text box end where the bar begins. A bar's frame includes its transform, so this also
// holds while it is raised: a box starting at 64 under a bar at 312 becomes 248 high.
void QuestionComposer::followBar() {
    if (!textView || !bottomView) return;
    const CGRect t = textView->frame();
    textView->setFrame(CGRectMake(t.origin.x, t.origin.y, t.size.width, bottomView->frame().origin.y - t.origin.y));
}

// The translation counts from the bar's resting place and not from where it is now: -216 lifts it
// by 216 however often it is called, and 0 puts it back.
void QuestionComposer::slideBar(double translation) {
    auto bar = bottomView;
    if (!bar) return;
    // UIKit keeps the animation curve in the option bits from 16 upwards, hence the shift.
    UIView::animateWithDuration(
        animationDurationValue, 0, static_cast<UIViewAnimationOptions>(animationCurve) << 16,
        yv::weakBind(this,
                     [translation](QuestionComposer& c) {
                         // The transform comes first because followBar reads the frame it
                         // produces. Inside one animation the box and the bar move together.
                         c.bottomView->setTransform(CGAffineTransformMakeTranslation(0, translation));
                         c.followBar();
                     }),
        nullptr);
}

void QuestionComposer::onkeyboardWillShow(const NSNotification& note) {
    keyboardRect = yv::UIKeyboard::frameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey);
    // Duration and curve are kept in fields because slideBar also runs without a keyboard
    // notification, from onBarClicked and onScrollViewDragging.
    YVPublishFormPost::keyboardTiming(note, animationDurationValue, animationCurve);
    slideBar(-keyboardRect.size.height);
    if (bottomView) bottomView->clearBarChoose();
}

// The bar is not lowered here. onBarClicked and onScrollViewDragging put the keyboard away and
// slide the bar themselves, and lowering it would work against onBarClicked, which wants it raised
// over its panel.
void QuestionComposer::onkeyboardWillHide(const NSNotification&) { followBar(); }

void QuestionComposer::onBarClicked() {
    if (textView) textView->doResignFirstResponser();
    // Lifts the bar by the height of its panel, which takes the place the keyboard leaves.
    if (bottomView && bottomView->keyBoardBottomView) slideBar(-bottomView->keyBoardBottomView->frame().size.height);
}

// Dragging the text closes both the keyboard and the panel, so the bar returns to rest.
void QuestionComposer::onScrollViewDragging(YVNewPublishTextView*) {
    if (textView) textView->doResignFirstResponser();
    slideBar(0);
}

void QuestionComposer::pushPage(const std::shared_ptr<UIViewController>& page) {
    // Has to be set before the push, which is when the navigation controller reads it.
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

namespace {
std::shared_ptr<YVStaticViewController> composerRulePage(const char* title, int64_t type) {
    auto page = std::make_shared<YVStaticViewController>();
    page->setTitleStr(title);
    page->setStatisticType(type);
    return page;
}
}  // namespace

void QuestionComposer::gotoAuditRules() {
    auto page = composerRulePage("审核规则", 2);
    page->setNeedFeedBackBtn(true);
    pushPage(page);
}

void QuestionComposer::gotoScoreRulesController() {
    auto page = composerRulePage("积分规则", 1);
    page->initScoreView();
    pushPage(page);
}

// Does the pop itself after cutting the bar and the text view loose, so that neither calls back
// during the transition. keep holds the composer until the method returns, as the pop may release
// the last other reference.
bool QuestionComposer::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    auto keep = self<QuestionComposer>();
    YVStatisticsManager::buttonClickedAtPageExtra("backBtn", kStatisticsPage, std::nullopt);
    YVStatisticsManager::defaultManager()->stopRealTimeStatistics();
    if (bottomView) {
        bottomView->celarProvider();
        bottomView->setDelegate(nullptr);
    }
    if (textView) textView->setDelegate(nullptr);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// Runs a second time from afterLogin when the first attempt found nobody signed in, so the
// statistics of such a post are logged for both passes.
void QuestionComposer::onSubmit() {
    auto keep = self<QuestionComposer>();
    YVStatisticsManager::buttonClickedAtPageExtra("commitBtn", kStatisticsPage, std::nullopt);
    // Tested before anything is stopped, so an attempt without a network leaves the bar's requests
    // running.
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
        return;
    }
    auto stats = YVStatisticsManager::defaultManager();
    stats->stopRealTimeStatistics();
    if (bottomView) bottomView->celarProvider();
    stats->statisticsForActionWithSubTypeWithLogin(usageAction(), kSubtypeSubmitQuestion, yv::composer::signedIn());
    if (!yv::composer::signedIn()) {
        // Set before the login screen is presented, so that its notification finds the submission
        // waiting.
        waitingForLogin_ = true;
        YVQQLoginViewController::presentFrom(keep);
        return;
    }
    submit();
}

void QuestionComposer::afterLogin(const NSNotification&) {
    // This flag swallows one notification and leaves waitingForLogin_ as it was.
    if (judgeCloseLoginCallBack) {
        judgeCloseLoginCallBack = false;
        return;
    }
    // Only the submission that asked for this login is redone, and only once.
    if (!waitingForLogin_) return;
    // Cleared before onSubmit, which sets it again if there is still no user.
    waitingForLogin_ = false;
    // Remembers that this post went through a login, so onUpdateFinished can log its success once.
    unDirectlySumbit = true;
    if (bottomView) bottomView->updateScoreButtonsStatus();
    onSubmit();
}

// The checks come before submitting_ is set, so a refused text can be corrected and sent at once.
// Past them the fields are collected, the loading message is up and one of the two submitter
// callbacks has to end both.
void QuestionComposer::submit() {
    auto center = TMMessageCenter::defaultCenter();
    if (submitting_) return;  // one post at a time; its answer is the one shown
    const std::string text = textView ? textView->textView->text() : std::string();
    const bool answer = mode() == Mode::ReAnswer;
    // The limits use this count, while the split into title and content below goes by UTF-16
    // units, so the two lengths need not agree.
    const size_t counted = YVPublishFormPost::countedLength(text);
    if (counted <= 1) return center->sendMessage("描述过短，多说点吧。", true);
    // A text exactly at the limit passes, here and in the check for answers.
    if (!answer && counted > kQuestionLimit) return center->sendMessage("提问不能超过500个字。", true);
    if (answer && counted > kAnswerLimit) return center->sendMessage("回答不可以超过10000个字。", true);
    std::optional<std::string> score = bottomView ? bottomView->offerScore : std::nullopt;
    if (!answer && score) {
        // atoll gives 0 for text that is no number, which skips the comparison. An offer of 50
        // against a score of 30 is refused, and one equal to the score passes.
        const int64_t offered = std::atoll(score->c_str());
        const auto user = YVLoginManager::sharedLoginManager()->userObject;
        if (offered >= 1 && user && offered > user->score) return center->sendMessage("悬赏分数不足！", true);
    }
    if (bottomView) bottomView->celarProvider();
    // An earlier submitter is cut off first; if it still answered, the callbacks would find that
    // it is not the current one.
    if (submitter) submitter->setDelegate(nullptr);
    submitter.reset();
    center->sendMessageWithLoading("");

    // Everything the post carries is taken now, on the main thread, and handed over as values.
    TMParams fields;
    // Ties the repaired post to the rejected record it replaces; a new question has no such id.
    if (mode() != Mode::Ask) fields.set("auditId", repairRecord().auditId.value_or(""));
    if (answer) {
        fields.set("content", text);
    } else if (yv::Text::utf16Length(text) <= kTitleUnits) {
        fields.set("title", text);
    } else {
        // A text too long for the title is sent whole as content, with its first kTitleUnits units
        // repeated as the title. A shorter one goes as the title alone, without content.
        fields.set("title", yv::Text::utf16Prefix(text, kTitleUnits));
        fields.set("content", text);
    }
    if (bottomView && bottomView->anonymousButton && bottomView->anonymousButton->isSelected())
        fields.set("anonymous", "true");
    if (auto place = bottomView ? bottomView->placeForPost() : nullptr) {
        fields.set("latitude", place->latitude.value_or(""));
        fields.set("longitude", place->longitude.value_or(""));
        // The name is left out when it is not known, while a missing coordinate is sent as an
        // empty text.
        if (place->name) fields.set("locationName", *place->name);
    }
    if (!answer && score) fields.set("score", *score);
    YVPublishFormPost::Pictures pictures;
    if (bottomView && bottomView->selectedImages) pictures = *bottomView->selectedImages;

    paramDic.clear();
    // Has to happen before fields is moved into the post below. paramType is added to this copy
    // only and is not among the posted fields.
    for (const auto& [key, value] : fields.entries()) paramDic[key] = value;
    paramDic["paramType"] = answer ? kParamTypeAnswer : kParamTypeQuestion;
    if (!answer) paramType = kParamTypeQuestion;
    paramImages.clear();
    // From here on a second tap returns at once, even while the pictures are still being encoded
    // and no submitter exists.
    submitting_ = true;
    // The submitter arrives only after the pictures are encoded. The callback is bound weakly, so
    // a composer closed in the meantime starts nothing.
    YVPublishFormPost::make(answer ? "answer" : "ask", std::move(fields), std::move(pictures),
                            yv::weakBind(this, [](QuestionComposer& c, std::shared_ptr<TMFormDataSubmiter> s,
                                                  YVPublishFormPost::Encoded images) {
                                c.paramImages = std::move(images);
                                // Stored before startRefresh, because both callbacks ignore a
                                // submitter that is not this one.
                                c.submitter = s;
                                s->setDelegate(c.self<QuestionComposer>());
                                s->startRefresh();
                            }));
}

void QuestionComposer::submitterDidFinishLoadWithResult(TMFormDataSubmiter* s,
                                                        const std::shared_ptr<TMSerializable>& result) {
    if (s != submitter.get()) return;
    auto keep = self<QuestionComposer>();
    // Cleared ahead of every outcome, so a post the service refused can be sent again.
    submitting_ = false;
    // A banned account gets an alert in place of the failure text; its two buttons are handled in
    // alertViewDidDismissWithButtonIndex.
    if (YVPublishFormPost::status(result) == YVPublishFormPost::kBannedStatus) {
        TMMessageCenter::defaultCenter()->dissmissLoading();
        auto alert = std::make_shared<UIAlertView>("", "您的账号已封禁", keep, "",
                                                   std::vector<std::string>{"了解规则", "为我申诉"});
        alert->show();
        return;
    }
    onUpdateFinished(YVPublishFormPost::failureText(result));
}

// The text, the pictures and the offer stay as they are, so the user can submit again after the
// error.
void QuestionComposer::submitterDidFinishLoadWithError(TMFormDataSubmiter* s, const NSError& error) {
    if (s != submitter.get()) return;
    submitting_ = false;
    TMMessageCenter::defaultCenter()->dissmissLoadingWithMessage(error.localizedDescription, nullptr);
}

void QuestionComposer::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) {
    if (!alertView) return;
    // The first of the two buttons, "了解规则", opens the page on penalties; anything else leads to
    // the feedback page for an appeal.
    if (buttonIndex == alertView->firstOtherButtonIndex())
        pushPage(composerRulePage("作弊与处罚", 4));
    else
        pushPage(std::make_shared<YVFeedBackViewController>());
}

// An empty failure means success. The kind of post is read from paramDic, which was filled when it
// was submitted.
void QuestionComposer::onUpdateFinished(const std::optional<std::string>& failure) {
    auto center = TMMessageCenter::defaultCenter();
    if (failure) return center->dissmissLoadingWithMessage(*failure, nullptr);
    if (paramDic["paramType"] == kParamTypeAnswer) {
        center->dissmissLoadingWithMessage("发布成功\n非常感谢您的帮助", nullptr);
    } else {
        // Only a question sent after a login in between is logged here; clearing the flag keeps a
        // later post from being logged as well.
        if (unDirectlySumbit) {
            YVStatisticsManager::defaultManager()->statisticsForActionWithSubTypeWithLogin(0, kSubtypeSuccessQuestion,
                                                                                           false);
            unDirectlySumbit = false;
        }
        center->dissmissLoading();
    }
    if (mode() == Mode::Ask) return gotoPublishSuccess();
    // Sent before the pop, so the lists that listen can refresh while the composer is still on
    // top.
    NSNotificationCenter::defaultCenter().postNotificationName(kRefreshAfterReAskOrReanswerNotification);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Puts the success page in the composer's place, so going back from it does not return to the
// question just sent. keep holds the composer while the stack lets go of it.
void QuestionComposer::gotoPublishSuccess() {
    auto keep = self<QuestionComposer>();
    if (bottomView) bottomView->startCommitMethod();
    auto page = std::make_shared<YVPublishSuccessViewController>(YVPublishSuccessViewController::kInterfaceFile);
    page->setHidesBottomBarWhenPushed(true);
    page->questionDic = paramDic;
    page->questionImages = paramImages;
    auto nav = navigationController();
    if (!nav) return;
    auto stack = nav->viewControllers();
    // If another page, such as the rules, was pushed while the post was under way, the composer is
    // no longer on top and the success page is pushed over the stack as it is.
    if (stack.empty() || stack.back() != keep) return nav->pushViewController(page, true);
    // A stack of list and composer becomes list and success page.
    stack.back() = page;
    nav->setViewControllers(stack, true);
}
