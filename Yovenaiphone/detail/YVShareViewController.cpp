/*
 * Builds the share sheet in code, hands the chosen target's texts and link to QLWeiXinLoginManager
 * or the collect service, and takes itself off the screen again. A send gives no direct answer:
 * its outcome arrives as a notification observed since viewDidLoad, which raises an alert or
 * closes the panel. Collecting answers through the provider callbacks instead, where only the
 * request held in provider counts. The panel's own closers all go through hideShare, and closing_
 * lets just the first one pass. Texts, links and shareMode are read at the tap, so they may be set
 * until then.
 */
#include "Yovenaiphone/detail/YVShareViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVMyCollectProvider.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"

using Panel = YVShareViewController;

namespace {
// The page each share mode's usage events name; modes outside the table name none.
std::optional<std::string> pageOfMode(int64_t mode) {
    // Modes 3 to 6 give one name, so the page alone does not tell them apart; for a mode such as 7
    // the event goes out with no page.
    switch (mode) {
        case 0:
            return "QuestionDetailViewController";
        case 1:
            return "newDailyViewController";
        case 2:
            return "YVAcrosticViewController";
        case 3:
        case 4:
        case 5:
        case 6:
            return "YVRiddleGameSearchViewController";
        default:
            return std::nullopt;
    }
}

// A target: its image, its caption and its action.
struct Target {
    const char* image;
    const char* caption;
    void (Panel::*action)();
};
// Entry i dresses button i and label i of the arrays in viewDidLoad, so the orders must agree.
// Moving an entry here alone would put, say, the QQ action on weixinBtn, which is disabled when
// WeChat is missing.
const Target kTargets[] = {
    {"weixin.png", "微信好友", &Panel::weixinShare}, {"weixinFZ.png", "朋友圈", &Panel::weixinFCShare},
    {"qq.png", "QQ好友", &Panel::qqShare},           {"qqZone.png", "QQ空间", &Panel::qqZoneShare},
    {"collect.png", "收藏", &Panel::collect},
};

// The targets' row in the sheet: the buttons' top, the pictures' top (50 × 50) and the captions.
constexpr double kShareTargetTop = 34;
// A 50-point picture from 40 ends at 90, 6 above the caption, and the caption ends at 116, within
// the 150 points of bottomMiddleView.
constexpr double kSharePictureTop = 40;
constexpr double kShareCaptionTop = 96;
constexpr double kShareCaptionHeight = 20;

// Gives a reference into the optional itself, or to a static that outlives the call, so the result
// must not be kept longer than the argument lives.
const std::string& orEmpty(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}
}  // namespace

Panel::YVShareViewController(std::optional<std::string> nib) : nibName(std::move(nib)) {}

Panel::~YVShareViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void Panel::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<Panel>();
    auto& center = NSNotificationCenter::defaultCenter();
    // The observers do not ask who posted: the answer to a share sent from elsewhere also reaches
    // a panel that is open.
    center.addObserver(me, QLWeiXinLoginManager::kShareFinishNotification, yv::weakBind(this, &Panel::onShareFinish));
    center.addObserver(me, QLWeiXinLoginManager::kShareCancelNotification, yv::weakBind(this, &Panel::onShareCancel));
    center.addObserver(me, QLWeiXinLoginManager::kNoWXInstalledNotification,
                       yv::weakBind(this, &Panel::onNoWXInstalled));
    center.addObserver(me, YVLoginManager::kLoginNotification, yv::weakBind(this, &Panel::afterLogin));

    // The parent's frame has to be taken before the bounds are read, since the sheet is placed
    // from them. The panel must therefore be a child before anything loads its view, and both
    // showShare and HideCollectMethod load it.
    if (auto parent = parentViewController()) view()->setFrame(parent->view()->frame());
    const auto bounds = view()->bounds();
    const double width = bounds.size.width;
    view()->setBackgroundColor(UIColor::clearColor());

    blackMiddleView = std::make_shared<UIView>(bounds);
    blackMiddleView->setBackgroundColor(UIColor::blackColor());
    // Starts invisible; showShare brings it to 0.5 and hideShare back to 0.
    blackMiddleView->setAlpha(0);
    blackMiddleView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &Panel::hideShare));
    view()->addSubview(blackMiddleView);

    // This is the resting place: in a view 568 points high the sheet starts at 368. Sliding is
    // done with a transform on top of it.
    bottomView = std::make_shared<UIView>(CGRectMake(0, bounds.size.height - kSheetHeight, width, kSheetHeight));
    bottomView->setBackgroundColor(colorFromHexString("#f0f2f4"));
    // Added after the dimming view, so it lies above it. The closing tap belongs to that sibling,
    // so a tap between the targets does not close the panel.
    view()->addSubview(bottomView);
    bottomMiddleView = std::make_shared<UIView>(CGRectMake(0, 0, width, kSheetHeight - 50));
    bottomMiddleView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    bottomView->addSubview(bottomMiddleView);

    // These point at the members, which are still null here; the loop fills them through the
    // pointers. Both arrays need as many entries as kTargets, because the loop runs to 5 over the
    // three of them.
    std::shared_ptr<UIButton>* buttons[] = {&weixinBtn, &weixinFCBtn, &qqBtn, &qqZoneBtn, &collectBtn};
    std::shared_ptr<UILabel>* labels[] = {&shareLabel1, &shareLabel2, &shareLabel3, &shareLabel4, &shareLabel5};
    for (size_t i = 0; i < 5; ++i) {
        // A target's button takes its whole slot, picture and caption: the picture at its top,
        // the caption (which takes no touches) laid over its lower part, so a tap on either is a
        // tap on the target. The slots are laid out by layOutTargets.
        auto& b = *buttons[i] = UIButton::buttonWithType(UIButtonType::Custom);
        b->setImage(UIImage::imageNamed(kTargets[i].image), UIControlStateNormal);
        b->setContentVerticalAlignment(UIControlContentVerticalAlignment::Top);
        // The inset counts from the button's own top, not the row's: 40 - 34 = 6 puts the picture
        // at 40 in the row.
        b->setImageEdgeInsets(UIEdgeInsetsMake(kSharePictureTop - kShareTargetTop, 0, 0, 0));
        b->addTarget(me, kTargets[i].action, UIControlEventTouchUpInside);
        bottomMiddleView->addSubview(b);
        auto& l = *labels[i] = std::make_shared<UILabel>(CGRectZero);
        l->setTextAlignment(NSTextAlignment::Center);
        l->setFont(UIFont::systemFontOfSize(12));
        l->setText(kTargets[i].caption);
        l->setTextColor(colorFromHexString("#333333"));
        bottomMiddleView->addSubview(l);
    }

    // The lower 50 points of the sheet: the line covers 150.5 to 151 and the cancel button 151 to
    // 200, so they meet without overlapping.
    seperateLine = std::make_shared<UIView>(CGRectMake(0, kSheetHeight - 50 + 0.5, width, 0.5));
    seperateLine->setBackgroundColor(colorFromHexString("#a0a0a0"));
    bottomView->addSubview(seperateLine);
    cancelBtn = UIButton::buttonWithType(UIButtonType::Custom);
    cancelBtn->setFrame(CGRectMake(0, kSheetHeight - 49, width, 49));
    cancelBtn->setTitle("取消", UIControlStateNormal);
    cancelBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    cancelBtn->setBackgroundColor(colorFromHexString("#f0f2f4"));
    cancelBtn->addTarget(me, &Panel::cancelShare, UIControlEventTouchUpInside);
    bottomView->addSubview(cancelBtn);

    // Comes after the loop because it replaces the picture and colour set there. The two targets
    // are disabled but not hidden, so they keep their slots. WeChat is looked for once, when the
    // view loads.
    if (!yv::WeChatClient::isWXAppInstalled()) {
        weixinBtn->setImage(UIImage::imageNamed("weixin_enable.png"), UIControlStateNormal);
        weixinFCBtn->setImage(UIImage::imageNamed("weixinFZ_enable.png"), UIControlStateNormal);
        weixinBtn->setEnabled(false);
        weixinFCBtn->setEnabled(false);
        shareLabel1->setTextColor(colorFromHexString("#999999"));
        shareLabel2->setTextColor(colorFromHexString("#999999"));
    }
    // Gives the buttons and captions their first frames, through layOutTargets.
    HideCollectMethod(false);
}

// Loading the view runs viewDidLoad, which itself calls this with false. As that happens before
// the lines below, the value of the outer call is the one that stays.
void Panel::HideCollectMethod(bool hide) {
    view();  // the buttons exist once the view is loaded
    collectBtn->setHidden(hide);
    shareLabel5->setHidden(hide);
    layOutTargets();
}

void Panel::layOutTargets() {
    // The targets shown share the row in equal slots, so hiding collecting leaves no hole at the
    // row's end.
    const std::pair<UIButton*, UILabel*> targets[] = {
        {weixinBtn.get(), shareLabel1.get()}, {weixinFCBtn.get(), shareLabel2.get()}, {qqBtn.get(), shareLabel3.get()},
        {qqZoneBtn.get(), shareLabel4.get()}, {collectBtn.get(), shareLabel5.get()},
    };
    size_t shown = 0;
    for (auto [button, caption] : targets) shown += button->isHidden() ? 0 : 1;
    // With no target shown there is nothing to place, and the division below would be by zero.
    if (shown == 0) return;
    // In a row 320 wide, five targets get 64 points each, at 0, 64, 128, 192 and 256; with
    // collecting hidden, four get 80 each.
    const double slot = bottomMiddleView->bounds().size.width / double(shown);
    double x = 0;
    for (auto [button, caption] : targets) {
        // A hidden target keeps its old frame and does not move x, so the next one takes its
        // place.
        if (button->isHidden()) continue;
        // The height is 96 + 20 - 34 = 82, from the button's top down to the caption's lower edge.
        button->setFrame(
            CGRectMake(x, kShareTargetTop, slot, kShareCaptionTop + kShareCaptionHeight - kShareTargetTop));
        caption->setFrame(CGRectMake(x, kShareCaptionTop, slot, kShareCaptionHeight));
        x += slot;
    }
}

// ---- showing and closing -------------------------------------------------------------------------

void Panel::showShare() {
    // Loads the view if nothing has yet; bottomView is null before that.
    view();
    const double height = bottomView->frame().size.height;
    // Set outside the animation, so the sheet is below the edge at once and the slide back to the
    // identity starts from there.
    bottomView->setTransform(CGAffineTransformMakeTranslation(0, height));
    UIView::animateWithDuration(kSlideDuration, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(this,
                                             [](Panel& p) {
                                                 p.bottomView->setTransform(CGAffineTransformIdentity);
                                                 p.blackMiddleView->setAlpha(0.5);
                                             }),
                                nullptr);
}

void Panel::hideShare() {
    // Several closers can meet (a cancel tap and "shareCancelNoti"): the panel leaves once.
    if (closing_ || !isViewLoaded()) return;
    // Set before the slide starts, so a second closer during its 0.3 seconds is turned away. It is
    // not set back, so a panel serves for one showing. A call before the view is loaded returns
    // earlier and leaves it unset.
    closing_ = true;
    const double height = bottomView->frame().size.height;
    auto keep = self<Panel>();  // the parent may release the panel before the slide ends
    UIView::animateWithDuration(
        kSlideDuration, 0, UIViewAnimationOptionCurveEaseOut,
        yv::weakBind(this,
                     [height](Panel& p) {
                         p.bottomView->setTransform(CGAffineTransformMakeTranslation(0, height));
                         p.blackMiddleView->setAlpha(0);
                     }),
        [keep](bool) {
            // The panel is out of its parent before the owner hears of it, so the owner may drop
            // its own reference in the callback; keep holds the panel until this block is
            // released.
            keep->view()->removeFromSuperview();
            keep->removeFromParentViewController();
            // The owner is held weakly and may be any NSObject. If it is gone, or does not
            // implement the interface, the panel leaves without telling anyone.
            auto d = keep->delegate.lock();
            if (auto owner = dynamic_cast<YVShareViewControllerDelegate*>(d.get()))
                owner->YVShareViewControllerDismiss();
        });
}

// ---- targets -------------------------------------------------------------------------------------

void Panel::statisticData(const char* button) {
    // Runs first in each target's action, so it counts taps, not completed shares.
    YVStatisticsManager::buttonClickedAtPageExtra(std::string(button), pageOfMode(shareMode), std::nullopt);
}

void Panel::weixinShare() {
    statisticData("weixin");
    // The choice asks whether a value is set, not whether it has characters: a
    // descriptionStrSpecialForFirend of "" is sent as "" and does not fall back to descriptionStr.
    QLWeiXinLoginManager::sharedInstance()->shareWeixinLinkWithTitleWithDescriptionWithWebUrl(
        orEmpty(titleStr), orEmpty(descriptionStrSpecialForFirend ? descriptionStrSpecialForFirend : descriptionStr),
        orEmpty(weixinUrl ? weixinUrl : shareUrl));
}

void Panel::weixinFCShare() {
    statisticData("weixinFC");
    // Here an empty title counts as unset, unlike the links: with weixinFCTitle "" and titleStr
    // "A" the title is "A", while a weixinFCUrl of "" is used as it is.
    const bool ownTitle = weixinFCTitle && !weixinFCTitle->empty();
    QLWeiXinLoginManager::sharedInstance()->shareWeixinFCLinkWithTitleWithDescriptionWithWebUrl(
        orEmpty(ownTitle ? weixinFCTitle : titleStr), orEmpty(descriptionStr),
        orEmpty(weixinFCUrl ? weixinFCUrl
                : weixinUrl ? weixinUrl
                            : shareUrl));
}

void Panel::qqShare() {
    statisticData("qq");
    QLWeiXinLoginManager::sharedInstance()->shareQQLinkWithTitleWithDescriptionWithWebUrl(
        orEmpty(titleStr), orEmpty(descriptionStrSpecialForFirend ? descriptionStrSpecialForFirend : descriptionStr),
        orEmpty(shareUrl));
}

void Panel::qqZoneShare() {
    statisticData("qqZone");
    QLWeiXinLoginManager::sharedInstance()->shareQQZoneLinkWithTitleWithDescriptionWithWebUrl(
        orEmpty(titleStr), orEmpty(descriptionStr), orEmpty(shareUrl));
}

// ---- collecting ----------------------------------------------------------------------------------

void Panel::collect() {
    statisticData("collect");
    if (!YVLoginManager::sharedLoginManager()->userObject) {
        // Set before the login screen is presented, so afterLogin finds it however soon the
        // sign-in completes.
        collectLoginAsked_ = true;
        YVQQLoginViewController::presentFrom(self<Panel>());
        return;  // the "login" that follows a successful sign-in collects again
    }
    TMParams params;
    switch (shareMode) {
        case 0:
            params.set("type", "question");
            params.set("qid", orEmpty(questionId));
            break;
        case 1:
            params.set("type", "article");
            params.set("url", orEmpty(shareUrl));
            break;
        case 2:
            params.set("type", "poem");
            params.set("url", orEmpty(shareUrl));
            // An unset tag leaves "tags" out, whereas an unset question id or link is put in as an
            // empty text.
            if (poemTag) params.set("tags", *poemTag);
            break;
        default:
            break;
    }
    auto me = self<Panel>();
    // Kept as a member because the callbacks compare the sender with it. Collecting again replaces
    // it, and an answer to the earlier request then no longer matches and is dropped.
    provider = YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
        params, &YVStatusContainerObject::classInfo());
    provider->setDelegate(me);
    provider->startRefresh();
    TMParams none;
    // Has a member of its own because both requests report to this panel, and the sender is what
    // tells them apart. It starts without waiting for the first answer.
    checkProvider = YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClassFormOffset(
        none, &YVMyCollectDataObject::classInfo(), 0);
    checkProvider->setDelegate(me);
    checkProvider->startRefresh();
}

void Panel::modelDidFinishLoadWithResult(TMDataProvider* from, const std::shared_ptr<TMSerializable>& result) {
    if (!provider || from != provider.get()) return;  // the "favorite" refresh is not acted on
    // The cast gives null both for no result and for a result of another class, so either takes
    // the failure path.
    auto answer = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    if (!answer || !answer->result) {
        // Nothing says the item was collected: a failure, as a failed request is, never "已收藏".
        TMMessageCenter::defaultCenter()->sendMessage(kCollectFailed, true);
        return;
    }
    std::string text = "已收藏";
    // Status 0 keeps "已收藏", and 4 has its fixed text even if a message came along. Any other
    // status, 2 for instance, shows its message, or kCollectFailed when that is unset or empty.
    if (answer->result->status != 0) {
        const auto& message = answer->result->message;
        text = answer->result->status == 4 ? "您收藏过啦" : message && !message->empty() ? *message : kCollectFailed;
    }
    showCollectFinishMessage(text);
}

void Panel::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    // A failure of the "favorite" refresh ends here without a word to the user.
    if (!provider || from != provider.get()) return;
    TMMessageCenter::defaultCenter()->sendMessage(kCollectFailed, true);
}

void Panel::showCollectFinishMessage(const std::string& text) {
    // The panel closes here and not on the alert's button: the alert below gets no delegate, so it
    // reports nothing back.
    hideShare();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(kCollectShownKey)) {
        std::make_shared<UIAlertView>(text, "您可以在我的收藏里\n查看所有收藏", nullptr, "知道啦")->show();
    } else {
        TMMessageCenter::defaultCenter()->sendMessage(text, true);
    }
    // Stored in the user defaults, so the hint is not repeated by later panels. Any answer with a
    // result record uses it up, a refusal too.
    defaults.setBool(true, kCollectShownKey);
}

// ---- notifications and alerts --------------------------------------------------------------------

void Panel::showAlert(const std::string& title) {
    // The panel is the alert's delegate, so tapping its button comes back to
    // alertViewClickedButtonAtIndex and closes the panel.
    std::make_shared<UIAlertView>(title, "", self<Panel>(), "确定")->show();
}

// A finished share leaves the panel open until the alert is answered, while a cancelled one closes
// it at once without a message.
void Panel::onShareFinish(const NSNotification&) { showAlert("分享成功"); }
void Panel::onShareCancel(const NSNotification&) { hideShare(); }
void Panel::onNoWXInstalled(const NSNotification&) { showAlert("您尚未安装微信应用"); }
void Panel::afterLogin(const NSNotification&) {
    // Only the sign-in this panel asked for collects, and only once: a sign-in elsewhere while
    // the panel is open must not collect on the user's behalf.
    if (!collectLoginAsked_) return;
    // Cleared before collecting: if collect still finds no user it sets the flag again, and
    // clearing afterwards would wipe that out.
    collectLoginAsked_ = false;
    collect();
}

// The index does not matter, as any button of a showAlert alert closes. If the panel is already
// closing, hideShare returns at once.
void Panel::alertViewClickedButtonAtIndex(UIAlertView*, int64_t) { hideShare(); }
