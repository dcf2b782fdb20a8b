#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/login/YVLoginManager.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/publish/YVPublishFormPost.h"
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"
#include "Yovenaiphone/shell/YVLocalizedString.h"
#include "Yovenaiphone/shell/YVNavigationBar.h"
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"
#include "Yovenaiphone/shell/YVStatisticsManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"

using Composer = YVNewPublishQuestionViewController;

namespace {
constexpr int64_t kSubtypeDisplay = 10;
constexpr int64_t kSubtypeSubmit = 11;
constexpr int64_t kSubtypeSuccess = 12;
bool signedIn() { return YVLoginManager::sharedLoginManager()->userObject != nullptr; }
}  // namespace

Composer::YVNewPublishQuestionViewController(std::optional<std::string> nibName) : nibName_(std::move(nibName)) {}

Composer::~YVNewPublishQuestionViewController() {
    if (navigationBar) navigationBar->removeFromSuperview();
    if (textView) textView->setDelegate(nullptr);
    if (submitter) submitter->setDelegate(nullptr);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

Composer::Mode Composer::mode() const {
    if (judgeReAsk) return Mode::ReAsk;
    if (judgeReAnswer) return Mode::ReAnswer;
    return Mode::Ask;
}

int64_t Composer::usageAction() const {
    switch (mode()) {
        case Mode::ReAsk:
            return 1;
        case Mode::ReAnswer:
            return 3;
        default:
            return 0;
    }
}

std::string Composer::startText() const {
    switch (mode()) {
        case Mode::ReAsk:
            return reAskObject ? reAskObject->title.value_or("") + "\n" + reAskObject->content.value_or("") : "";
        case Mode::ReAnswer:
            return reAnswerObject ? reAnswerObject->content.value_or("") : "";
        default:
            return placeHolderString.value_or("");
    }
}

void Composer::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<Composer>();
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
    submitButton->setFrame(CGRectMake(272, modern ? 27 : 7, 46, 30));
    submitButton->addTarget(me, &Composer::onSubmitButton, UIControlEventTouchUpInside);
    navigationBar->addSubview(submitButton);

    textView = YVNewPublishTextView::loadFromInterfaceFile(CGRectMake(0, top, 320, kTextBoxHeight));
    textView->setDelegate(me);
    textView->pullToDisappear = true;
    root->addSubview(textView);

    bottomView = YVNewPublishBottomView::loadFromInterfaceFile();
    const CGRect barFrame = bottomView->frame();
    const double screenHeight =
        modern ? UIScreen::mainScreen()->bounds().size.height : UIScreen::mainScreen()->applicationFrame().size.height;
    const double stripHeight = bottomView->keyBoardTopView ? bottomView->keyBoardTopView->frame().size.height : 0;
    bottomView->setFrame(
        CGRectMake(barFrame.origin.x, screenHeight - stripHeight, barFrame.size.width, barFrame.size.height));
    bottomView->setDelegate(me);
    bottomView->dealWithShowLocationBtnAfterSetting();
    root->addSubview(bottomView);

    textView->showPlaceHolderWithStyle(mode() == Mode::Ask ? 1 : 2);
    if (mode() == Mode::ReAnswer) {
        bottomView->initPublishAnswerStyle();
        if (reAnswerObject) bottomView->recoverAnswerExtraInformationWith(*reAnswerObject);
    } else {
        bottomView->setUpLoCation();
        if (mode() == Mode::ReAsk && reAskObject) bottomView->recoverAskExtraInformationWith(*reAskObject);
    }
    followBar();

    textView->doBecomeFirstResponser();
    textView->textView->setText(startText());
    YVStatisticsManager::defaultManager()->statisticsForActionWithSubTypeWithLogin(usageAction(), kSubtypeDisplay,
                                                                                   signedIn());
}

void Composer::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (bottomView) bottomView->updateImagesWithType(1);
    auto me = self<Composer>();
    auto& center = NSNotificationCenter::defaultCenter();
    // Appearing again (after the login screen it presented) must not double the observers.
    center.removeObserver(this);
    center.addObserver(me, UIKeyboardWillShowNotification, yv::weakBind(this, &Composer::onkeyboardWillShow));
    center.addObserver(me, UIKeyboardWillHideNotification, yv::weakBind(this, &Composer::onkeyboardWillHide));
    center.addObserver(me, YVNewPublishTextView::kAuditRulesNotification,
                       yv::weakBind(this, [](Composer& c, const NSNotification&) { c.gotoAuditRules(); }));
    center.addObserver(me, YVLoginManager::kLoginNotification, yv::weakBind(this, &Composer::afterLogin));
    // A submission that waited for a login is dropped when that user leaves again.
    center.addObserver(me, YVLoginManager::kLogoutNotification,
                       yv::weakBind(this, [](Composer& c, const NSNotification&) { c.waitingForLogin_ = false; }));
}

void Composer::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The login screen is presented over the composer; the composer must still hear its "login".
    if (presentedViewController()) return;
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (bottomView) bottomView->celarProvider();
    YVStatisticsManager::defaultManager()->stopRealTimeStatistics();
}

void Composer::followBar() {
    if (!textView || !bottomView) return;
    const CGRect t = textView->frame();
    textView->setFrame(CGRectMake(t.origin.x, t.origin.y, t.size.width, bottomView->frame().origin.y - t.origin.y));
}

void Composer::slideBar(double translation) {
    auto bar = bottomView;
    if (!bar) return;
    UIView::animateWithDuration(
        animationDurationValue, 0, static_cast<UIViewAnimationOptions>(animationCurve) << 16,
        yv::weakBind(this,
                     [translation](Composer& c) {
                         c.bottomView->setTransform(CGAffineTransformMakeTranslation(0, translation));
                         c.followBar();
                     }),
        nullptr);
}

void Composer::onkeyboardWillShow(const NSNotification& note) {
    keyboardRect = yv::UIKeyboard::frameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey);
    YVPublishFormPost::keyboardTiming(note, animationDurationValue, animationCurve);
    slideBar(-keyboardRect.size.height);
    if (bottomView) bottomView->clearBarChoose();
}

void Composer::onkeyboardWillHide(const NSNotification&) { followBar(); }

void Composer::onBarClicked() {
    if (textView) textView->doResignFirstResponser();
    if (bottomView && bottomView->keyBoardBottomView) slideBar(-bottomView->keyBoardBottomView->frame().size.height);
}

void Composer::onScrollViewDragging(YVNewPublishTextView*) {
    if (textView) textView->doResignFirstResponser();
    slideBar(0);
}

void Composer::pushPage(const std::shared_ptr<UIViewController>& page) {
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The rule and feedback pages belong to the user centre; until it has them, a titled page
// stands in so the links lead somewhere.
void Composer::gotoAuditRules() { pushPage(std::make_shared<YVPlaceholderViewController>("审核规则", "返回")); }

void Composer::gotoScoreRulesController() {
    pushPage(std::make_shared<YVPlaceholderViewController>("积分规则", "返回"));
}

bool Composer::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    auto keep = self<Composer>();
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

void Composer::onSubmit() {
    auto keep = self<Composer>();
    YVStatisticsManager::buttonClickedAtPageExtra("commitBtn", kStatisticsPage, std::nullopt);
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
        return;
    }
    auto stats = YVStatisticsManager::defaultManager();
    stats->stopRealTimeStatistics();
    if (bottomView) bottomView->celarProvider();
    stats->statisticsForActionWithSubTypeWithLogin(usageAction(), kSubtypeSubmit, signedIn());
    if (!signedIn()) {
        waitingForLogin_ = true;
        YVQQLoginViewController::presentFrom(keep);
        return;
    }
    submit();
}

void Composer::afterLogin(const NSNotification&) {
    if (judgeCloseLoginCallBack) {
        judgeCloseLoginCallBack = false;
        return;
    }
    // Only the submission that asked for this login is redone, and only once.
    if (!waitingForLogin_) return;
    waitingForLogin_ = false;
    unDirectlySumbit = true;
    if (bottomView) bottomView->updateScoreButtonsStatus();
    onSubmit();
}

void Composer::submit() {
    auto center = TMMessageCenter::defaultCenter();
    if (submitting_) return;  // one post at a time; its answer is the one shown
    const std::string text = textView ? textView->textView->text() : std::string();
    const bool answer = mode() == Mode::ReAnswer;
    const size_t counted = YVPublishFormPost::countedLength(text);
    if (counted <= 1) return center->sendMessage("描述过短，多说点吧。", true);
    if (!answer && counted > kQuestionLimit) return center->sendMessage("提问不能超过500个字。", true);
    if (answer && counted > kAnswerLimit) return center->sendMessage("回答不可以超过10000个字。", true);
    std::optional<std::string> score = bottomView ? bottomView->offerScore : std::nullopt;
    if (!answer && score) {
        const int64_t offered = std::atoll(score->c_str());
        const auto user = YVLoginManager::sharedLoginManager()->userObject;
        if (offered >= 1 && user && offered > user->score) return center->sendMessage("悬赏分数不足！", true);
    }
    if (bottomView) bottomView->celarProvider();
    if (submitter) submitter->setDelegate(nullptr);
    submitter.reset();
    center->sendMessageWithLoading("");

    // Everything the post carries is taken now, on the main thread, and handed over as values.
    TMParams fields;
    std::optional<std::string> audit;
    if (mode() == Mode::ReAsk && reAskObject) audit = reAskObject->auditId;
    if (mode() == Mode::ReAnswer && reAnswerObject) audit = reAnswerObject->auditId;
    if (mode() != Mode::Ask) fields.set("auditId", audit.value_or(""));
    if (answer) {
        fields.set("content", text);
    } else if (yv::Text::utf16Length(text) <= kTitleUnits) {
        fields.set("title", text);
    } else {
        fields.set("title", yv::Text::utf16Prefix(text, kTitleUnits));
        fields.set("content", text);
    }
    if (bottomView && bottomView->anonymousButton && bottomView->anonymousButton->isSelected())
        fields.set("anonymous", "true");
    if (auto place = bottomView ? bottomView->placeForPost() : nullptr) {
        fields.set("latitude", place->latitude.value_or(""));
        fields.set("longitude", place->longitude.value_or(""));
        if (place->name) fields.set("locationName", *place->name);
    }
    if (!answer && score) fields.set("score", *score);
    YVPublishFormPost::Pictures pictures;
    if (bottomView && bottomView->selectedImages) pictures = *bottomView->selectedImages;

    paramDic.clear();
    for (const auto& [key, value] : fields.entries()) paramDic[key] = value;
    paramDic["paramType"] = answer ? kParamTypeAnswer : kParamTypeQuestion;
    if (!answer) paramType = kParamTypeQuestion;
    paramImages.clear();
    submitting_ = true;
    YVPublishFormPost::make(
        answer ? "answer" : "ask", std::move(fields), std::move(pictures),
        yv::weakBind(this, [](Composer& c, std::shared_ptr<TMFormDataSubmiter> s, YVPublishFormPost::Encoded images) {
            c.paramImages = std::move(images);
            c.submitter = s;
            s->setDelegate(c.self<Composer>());
            s->startRefresh();
        }));
}

void Composer::submitterDidFinishLoadWithResult(TMFormDataSubmiter* s, const std::shared_ptr<TMSerializable>& result) {
    if (s != submitter.get()) return;
    auto keep = self<Composer>();
    submitting_ = false;
    if (YVPublishFormPost::status(result) == YVPublishFormPost::kBannedStatus) {
        TMMessageCenter::defaultCenter()->dissmissLoading();
        auto alert = std::make_shared<UIAlertView>("", "您的账号已封禁", keep, "",
                                                   std::vector<std::string>{"了解规则", "为我申诉"});
        alert->show();
        return;
    }
    onUpdateFinished(YVPublishFormPost::failureText(result));
}

void Composer::submitterDidFinishLoadWithError(TMFormDataSubmiter* s, const NSError& error) {
    if (s != submitter.get()) return;
    submitting_ = false;
    TMMessageCenter::defaultCenter()->dissmissLoadingWithMessage(error.localizedDescription, nullptr);
}

void Composer::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) {
    if (!alertView) return;
    if (buttonIndex == alertView->firstOtherButtonIndex())
        pushPage(std::make_shared<YVPlaceholderViewController>("作弊与处罚", "返回"));
    else
        pushPage(std::make_shared<YVPlaceholderViewController>("意见反馈", "返回"));
}

void Composer::onUpdateFinished(const std::optional<std::string>& failure) {
    auto center = TMMessageCenter::defaultCenter();
    if (failure) return center->dissmissLoadingWithMessage(*failure, nullptr);
    if (paramDic["paramType"] == kParamTypeAnswer) {
        center->dissmissLoadingWithMessage("发布成功\n非常感谢您的帮助", nullptr);
    } else {
        if (unDirectlySumbit) {
            YVStatisticsManager::defaultManager()->statisticsForActionWithSubTypeWithLogin(0, kSubtypeSuccess, false);
            unDirectlySumbit = false;
        }
        center->dissmissLoading();
    }
    if (mode() == Mode::Ask) return gotoPublishSuccess();
    NSNotificationCenter::defaultCenter().postNotificationName(kRefreshAfterReAskOrReanswerNotification);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void Composer::gotoPublishSuccess() {
    auto keep = self<Composer>();
    if (bottomView) bottomView->startCommitMethod();
    auto page = std::make_shared<YVPublishSuccessViewController>(YVPublishSuccessViewController::kInterfaceFile);
    page->setHidesBottomBarWhenPushed(true);
    page->questionDic = paramDic;
    page->questionImages = paramImages;
    auto nav = navigationController();
    if (!nav) return;
    auto stack = nav->viewControllers();
    if (stack.empty() || stack.back() != keep) return nav->pushViewController(page, true);
    stack.back() = page;
    nav->setViewControllers(stack, true);
}
