/*
 * Runs the sliding answer and comment composer: it builds the panels, moves them with the
 * keyboard, checks the text and posts it. A submit goes from onSubmit through the login check to
 * submit, which freezes the input into a record and starts a submitter; the submitter's callbacks
 * lead to onUpdateFinished, which either shows the failure or hides the composer and notifies the
 * question screen. Two flags steer this: waitingForLogin_ lets a login resume a post, and
 * submitting_ bars a second one. Keyboard notifications supply the animation timing that later
 * slides reuse.
 */
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/publish/YVComposerAppearance.h"
#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"
#include "Yovenaiphone/publish/YVPublishFormPost.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"

using AnswerComposer = YVNewPublishAnswerViewController;

namespace {
constexpr int64_t kActionAnswerAnswer = 2;
constexpr int64_t kSubtypeDisplayAnswer = 10;
constexpr int64_t kSubtypeSubmitAnswer = 11;
constexpr int64_t kSubtypeSuccessAnswer = 12;
}  // namespace

AnswerComposer::YVNewPublishAnswerViewController(std::optional<std::string> nibName) : nibName_(std::move(nibName)) {}

AnswerComposer::~YVNewPublishAnswerViewController() {
    // The submitter is shared and can outlive the composer, so it must stop reporting here first.
    if (submitter) submitter->setDelegate(nullptr);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void AnswerComposer::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<AnswerComposer>();
    auto root = view();
    const double top = YVTopBarHeight();
    const CGRect f = root->frame();
    // The root moves down by the bar's height and loses as much from its own: with a bar of 64, a
    // view 568 high becomes 504, and its bottom edge stays where it was.
    root->setFrame(CGRectMake(f.origin.x, top, f.size.width, f.size.height - top));

    backGroundView = std::make_shared<UIView>(CGRectMake(0, 0, 320, root->bounds().size.height));
    backGroundView->setBackgroundColor(UIColor::blackColor());
    backGroundView->setAlpha(0);
    backGroundView->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &AnswerComposer::backgroundTapped));
    auto swipe = std::make_shared<UISwipeGestureRecognizer>(me, &AnswerComposer::backgroundTapped);
    swipe->direction = UISwipeGestureRecognizerDirectionDown;
    backGroundView->addGestureRecognizer(swipe);
    // Subviews are added from back to front: background, text box, bottom bar. The bar must come
    // last, since it covers the lowest 35 points of the text box.
    root->addSubview(backGroundView);

    // Gives the resting place just past the visible area. In the root's coordinates a screen of
    // 568 under a bar of 64 ends at 504, so the text box starts there; with its height of 95, the
    // bar below starts at 504 + 95 - 35 = 564.
    const double screenHeight = YVSystemVersionAtLeast7() ? UIScreen::mainScreen()->bounds().size.height
                                                          : UIScreen::mainScreen()->applicationFrame().size.height;
    publishTextView =
        YVNewPublishTextView::loadFromInterfaceFile(CGRectMake(0, screenHeight - top, 320, kTextBoxHeight));
    publishTextView->setDelegate(me);
    publishTextView->pullToDisappear = false;
    textView = publishTextView->textView;
    textView->setAccessibilityLabel("回答内容");
    root->addSubview(publishTextView);

    bottomView = YVNewPublishBottomView::loadFromInterfaceFile();
    const CGRect bar = bottomView->frame();
    bottomView->setFrame(
        CGRectMake(bar.origin.x, CGRectGetMaxY(publishTextView->frame()) - kOverlap, bar.size.width, bar.size.height));
    bottomView->setDelegate(me);
    // The style is picked once, from the type held at load time. A later change of publishType
    // alters what is posted but not how the panels look.
    if (publishType == kPublishComment) {
        bottomView->initPublishCommentStyle();
        publishTextView->doTransformStyleForComment();
    } else {
        bottomView->initPublishAnswerStyle();
        publishTextView->doTransformStyle();
    }
    bottomView->doTransformStyle();
    bottomView->setUpLoCation();
    root->addSubview(bottomView);
    // The host may have set these two flags before the bottom bar existed; now they can take
    // effect.
    showBottomQQNotificationBtn(bottomQQNotificationBtnShown);
    showBottomAnonymousBtn(bottomAnonymousBtnShown);
}

void AnswerComposer::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    yv::composer::willAppear(*this, {&AnswerComposer::waitingForLogin_, &AnswerComposer::onkeyboardWillShow,
                                     &AnswerComposer::onkeyboardWillHide, &AnswerComposer::afterLogin});
}

void AnswerComposer::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The login screen the composer presents must still reach it with its "login".
    if (presentedViewController()) return;
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void AnswerComposer::showBottomQQNotificationBtn(bool show) {
    // Stored even when there is no bar yet; viewDidLoad applies it later.
    bottomQQNotificationBtnShown = show;
    if (bottomView && bottomView->qqNotificationBtn) bottomView->qqNotificationBtn->setHidden(!show);
}

void AnswerComposer::showBottomAnonymousBtn(bool show) {
    bottomAnonymousBtnShown = show;
    if (bottomView) bottomView->showBottomAnonymousBtn(show);
}

void AnswerComposer::tellDelegate(bool shown) {
    auto d = delegate.lock();
    // The delegate is kept as a plain NSObject, so the cast finds out whether it takes these
    // calls. A missing delegate and one of another class both end at the null check, and `d` keeps
    // the object alive during the call.
    auto host = dynamic_cast<YVNewPublishAnswerViewControllerDelegate*>(d.get());
    if (!host) return;
    if (shown)
        host->publishDidShow();
    else
        host->publishDidHide();
}

// Both panels always carry the same translation, moved with the keyboard's own timing.
void AnswerComposer::slidePanels(double translation, std::function<void()> completion, double alpha) {
    // The keyboard's curve number belongs in the option bits from 16 up, so curve 7 becomes 7 <<
    // 16. Until the first keyboard notification the duration is 0 and the panels jump.
    UIView::animateWithDuration(animationDurationValue, 0, static_cast<UIViewAnimationOptions>(animationCurve) << 16,
                                yv::weakBind(this,
                                             [translation, alpha](AnswerComposer& c) {
                                                 // The translation counts from the resting place, not
                                                 // from the current one: repeating a value moves
                                                 // nothing, and 0 brings both panels back down.
                                                 const auto t = CGAffineTransformMakeTranslation(0, translation);
                                                 c.publishTextView->setTransform(t);
                                                 c.bottomView->setTransform(t);
                                                 // The default alpha of -1 means the dimming stays as
                                                 // it is.
                                                 if (alpha >= 0) c.backGroundView->setAlpha(alpha);
                                             }),
                                [completion = std::move(completion)](bool) {
                                    if (completion) completion();
                                });
}

void AnswerComposer::onkeyboardWillShow(const NSNotification& note) {
    keyboardRect = yv::UIKeyboard::frameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey);
    // Taken before the early return, so the timing is known even if the panels are not there yet.
    YVPublishFormPost::keyboardTiming(note, animationDurationValue, animationCurve);
    if (!publishTextView || !bottomView) return;
    const double strip = bottomView->keyBoardTopView ? bottomView->keyBoardTopView->frame().size.height : 0;
    // Lifts the panels until the bar's top strip rests on the keyboard. With keyboard 216, text
    // box 95 and strip 40 the shift is -(216 + 95 + 40) + 35 = -316: a bar resting at 564 rises to
    // 248, and its strip ends at 288, which is 504 - 216.
    slidePanels(-(keyboardRect.size.height + publishTextView->frame().size.height + strip) + kOverlap);
    bottomView->clearBarChoose();
}

void AnswerComposer::onkeyboardWillHide(const NSNotification& note) {
    // Only the timing is kept. The keyboard also goes away when a bar button is pressed, and the
    // panels must then stay up, so whoever dismisses it chooses the slide.
    YVPublishFormPost::keyboardTiming(note, animationDurationValue, animationCurve);
}

void AnswerComposer::onBarClicked() {
    if (!publishTextView || !bottomView) return;
    publishTextView->doResignFirstResponser();
    // Shows the whole bar where the keyboard was. With a text box of 95 and a bar of 256 the shift
    // is -(95 + 256) + 35 = -316, which takes the bar from 564 to 248 and its lower edge to 504,
    // the bottom of the view.
    slidePanels(-(publishTextView->frame().size.height + bottomView->frame().size.height) + kOverlap);
}

void AnswerComposer::publishShow() {
    // Asking for the view first makes it load, and viewDidLoad creates the text box used below.
    auto root = view();
    if (publishType == kPublishAnswer)
        YVStatisticsManager::defaultManager()->statisticsForActionWithSubTypeWithLogin(
            kActionAnswerAnswer, kSubtypeDisplayAnswer, yv::composer::signedIn());
    // Nothing here slides the panels: focus brings up the keyboard, and onkeyboardWillShow does
    // the lifting. This method only unhides the view and fades the background from 0 to 0.5.
    publishTextView->doBecomeFirstResponser();
    root->setHidden(false);
    UIView::animateWithDuration(
        kShowDuration, 0, UIViewAnimationOptionCurveEaseOut, [bg = backGroundView] { bg->setAlpha(0.5); }, nullptr);
    tellDelegate(true);
}

void AnswerComposer::publishHide() {
    YVStatisticsManager::defaultManager()->stopRealTimeStatistics();
    if (bottomView) bottomView->celarProvider();
    if (publishTextView) publishTextView->doResignFirstResponser();
    // The view is hidden once the slide ends, since hiding it at once would cut the animation off.
    // The delegate is told without waiting for that.
    slidePanels(0, yv::weakBind(this, [](AnswerComposer& c) { c.view()->setHidden(true); }), 0);
    tellDelegate(false);
}

void AnswerComposer::clearInput() {
    if (textView) textView->setText("");
    if (bottomView) {
        bottomView->clearBarChoose();
        bottomView->clearBarCount();
    }
}

void AnswerComposer::onSubmit() {
    // Keeps the composer alive through the calls below, whatever they make the host do.
    auto keep = self<AnswerComposer>();
    if (!YVNetWorkStatus::isConnectionAvailable()) return TMMessageCenter::defaultCenter()->sendMessage("网络不给力");
    auto stats = YVStatisticsManager::defaultManager();
    stats->stopRealTimeStatistics();
    if (bottomView) bottomView->celarProvider();
    if (publishType == kPublishAnswer)
        stats->statisticsForActionWithSubTypeWithLogin(kActionAnswerAnswer, kSubtypeSubmitAnswer,
                                                       yv::composer::signedIn());
    if (!yv::composer::signedIn()) {
        // Set before the login screen appears, so a login reported at any moment after that finds
        // the waiting post.
        waitingForLogin_ = true;
        YVQQLoginViewController::presentFrom(keep);
        return;
    }
    submit();
    // Runs whatever submit decided, so a text that was turned down also leaves the panels raised
    // with the whole bar in view.
    if (publishTextView && bottomView)
        slidePanels(-(publishTextView->frame().size.height + bottomView->frame().size.height) + kOverlap);
}

void AnswerComposer::afterLogin(const NSNotification&) {
    // The host uses this flag to have one login ignored; it is used up here without touching the
    // text.
    if (judgeCloseLoginCallBack) {
        judgeCloseLoginCallBack = false;
        return;
    }
    // Only the post that asked for this login is redone, and only once.
    if (!waitingForLogin_) return;
    // Cleared before the retry, so a further login cannot send the same post again.
    waitingForLogin_ = false;
    unDirectlySumbit = true;
    onSubmit();
}

void AnswerComposer::submit() {
    if (submitting_) return;  // one post at a time; its answer is the one shown
    auto center = TMMessageCenter::defaultCenter();
    const bool comment = publishType == kPublishComment;
    const bool answer = publishType == kPublishAnswer;
    const std::string text = textView ? textView->text() : std::string();
    // The limits apply to this count, not to the raw length: 1 is refused and 2 passes, and an
    // answer passes at 10000 but not at 10001. Every other type stops at 1000.
    const size_t counted = YVPublishFormPost::countedLength(text, comment);
    if (counted < 2) return center->sendMessage("描述过短，多说点吧。", true);
    if (answer && counted > kAnswerLimit) return center->sendMessage("回答不可以超过10000个字。", true);
    if (!answer && counted > kFollowLimit) return center->sendMessage("追问不可以超过1000个字。", true);
    // The previous submitter is silenced before it is dropped, so it cannot report into the new
    // post.
    if (submitter) submitter->setDelegate(nullptr);
    submitter.reset();
    // From here the loading toast is up; the submitter's callbacks take it down, on success and on
    // failure alike.
    center->sendMessageWithLoading("");

    // Everything the post carries is taken now, on the main thread, and handed over as values.
    const bool anonymous = bottomView && bottomView->anonymousButton && bottomView->anonymousButton->isSelected();
    auto record = std::make_shared<PostDescription>();
    record->paramType = publishType;
    record->qid = questionID.value_or("");
    record->content = text;
    TMParams fields;
    // An answer belongs to the question alone; the other types also name the answer they refer to.
    if (!answer) {
        record->aid = answerID.value_or("");
        fields.set("aid", record->aid);
    }
    fields.set("qid", record->qid);
    fields.set("content", text);
    YVPublishFormPost::Pictures pictures;
    if (comment) {
        fields.set("judgeAnonymous", anonymous ? "true" : "false");
    } else {
        if (auto place = bottomView ? bottomView->placeForPost() : nullptr) {
            // Missing coordinates go out as empty strings, while a missing name leaves its field
            // out altogether.
            record->latitude = place->latitude.value_or("");
            record->longitude = place->longitude.value_or("");
            record->locationName = place->name.value_or("");
            fields.set("latitude", record->latitude);
            fields.set("longitude", record->longitude);
            if (place->name) fields.set("locationName", *place->name);
        }
        // An unticked answer leaves the record's value empty, and the next line then omits the
        // field. An unticked follow-up sends "false".
        if (anonymous || !answer) record->anonymous = anonymous ? "true" : "false";
        if (!record->anonymous.empty()) fields.set("anonymous", record->anonymous);
        if (bottomView && bottomView->selectedImages) pictures = *bottomView->selectedImages;
    }
    // The same record is shared with the callback below, so the encoded pictures added there also
    // show up in paramDic and in the final notification.
    paramDic = record;
    submitting_ = true;
    const std::string uri = answer ? "answer" : comment ? "comment" : "followup";
    YVPublishFormPost::make(uri, std::move(fields), std::move(pictures),
                            yv::weakBind(this, [record](AnswerComposer& c, std::shared_ptr<TMFormDataSubmiter> s,
                                                        YVPublishFormPost::Encoded images) {
                                record->images = std::move(images);
                                // The submitter is stored before it starts, because its callbacks
                                // are matched against this member and would be ignored otherwise.
                                c.submitter = s;
                                s->setDelegate(c.self<AnswerComposer>());
                                s->startRefresh();
                            }));
}

void AnswerComposer::submitterDidFinishLoadWithResult(TMFormDataSubmiter* s,
                                                      const std::shared_ptr<TMSerializable>& result) {
    // A result from a submitter that has since been replaced must not end the current post.
    if (s != submitter.get()) return;
    submitting_ = false;
    // An empty optional stands for success; a text is the failure to show.
    onUpdateFinished(YVPublishFormPost::failureText(result));
}

void AnswerComposer::submitterDidFinishLoadWithError(TMFormDataSubmiter* s, const NSError& error) {
    if (s != submitter.get()) return;
    submitting_ = false;
    TMMessageCenter::defaultCenter()->dissmissLoadingWithMessage(error.localizedDescription, nullptr);
}

void AnswerComposer::onUpdateFinished(const std::optional<std::string>& failure) {
    auto keep = self<AnswerComposer>();
    auto center = TMMessageCenter::defaultCenter();
    if (failure) return center->dissmissLoadingWithMessage(*failure, nullptr);
    // The type comes from the record, because the host may have set up another kind of post while
    // this one was under way.
    const std::string type = paramDic ? paramDic->paramType : publishType;
    if (type == kPublishAnswer) {
        // Set by afterLogin when it resumes a post. Clearing it keeps the success event from being
        // counted again for a later answer.
        if (unDirectlySumbit) {
            YVStatisticsManager::defaultManager()->statisticsForActionWithSubTypeWithLogin(
                kActionAnswerAnswer, kSubtypeSuccessAnswer, false);
            unDirectlySumbit = false;
        }
        center->dissmissLoading();
        if (bottomView) bottomView->startCommitMethod();
    } else if (type == kPublishFollowedQuestion) {
        center->dissmissLoadingWithMessage("追问成功", nullptr);
    } else {
        center->dissmissLoadingWithMessage("发布成功\n非常感谢您的帮助", nullptr);
    }
    popSelfWithDoFakeThing();
}

void AnswerComposer::popSelfWithDoFakeThing() {
    if (publishTextView) publishTextView->doResignFirstResponser();
    // Captured by value, so the notification describes this post even if paramDic changes during
    // the animation.
    auto record = paramDic;
    slidePanels(0,
                yv::weakBind(this,
                             [record](AnswerComposer& c) {
                                 auto& center = NSNotificationCenter::defaultCenter();
                                 const std::string type = record ? record->paramType : c.publishType;
                                 // Comments only ask for a refresh. The other types pass the
                                 // record along, so the receiver gets the posted content with the
                                 // notification.
                                 if (type == kPublishComment)
                                     center.postNotificationName(kTellCommentRefreshNotification);
                                 else
                                     center.postNotificationName(kTellDetailViewDoFakeThingNotification, record);
                                 if (type == kPublishAnswer)
                                     YVPublishAnswerSuccessAnimationManager::defaultManager()->showAnimation();
                                 c.view()->setHidden(true);
                             }),
                0);
    // Called as soon as the slide has been started, so publishDidHide can reach the host before
    // the notifications above.
    tellDelegate(false);
}
