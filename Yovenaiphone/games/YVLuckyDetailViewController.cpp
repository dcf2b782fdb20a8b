/*
 * Shows one red envelope as a card above a picture, with a button that opens a share panel.
 * viewDidLoad builds the views and starts the only request for the envelope, so lmid has to be set
 * before the view loads. An accepted answer becomes currentContainer, from which updateContent
 * fills the card and shareToOutSide takes its links. shareStarted_ ties the share notifications to
 * a panel opened here, and a finished share is reported through shareProvider. Both providers
 * answer to the same delegate methods, which tell them apart by pointer.
 */
#include "Yovenaiphone/games/YVLuckyDetailViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVLuckyDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVYearCelebrateProviders.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVYearCelebrateViewController.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr const char* kTextColour = "#333333";
constexpr const char* kGreyColour = "#796D6D";

// Compares the screen mode in pixels, not points: 640 x 1136 is 320 x 568 points at scale 2. Both
// sides must match exactly; any other screen gets the second set of offsets.
bool luckyDetailFourInch() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 1136;
}

// The needed-friends line's place; the congratulation moves it 10 points left and makes it 40
// points taller, always from this place, so a second answer does not move it again.
CGRect invitersFrame() { return CGRectMake(79, luckyDetailFourInch() ? 158 : 148, 200, 18); }
}  // namespace

YVLuckyDetailViewController::~YVLuckyDetailViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// The result has three runs even when `value` is empty, so a missing amount still leaves the words
// around it on the card.
yv::AttributedText YVLuckyDetailViewController::highlighted(const std::string& before, const std::string& value,
                                                            const std::string& after, double fontSize,
                                                            const char* colour) {
    auto font = UIFont::systemFontOfSize(fontSize);
    auto colourRef = colorFromHexString(colour);
    return {{before, font, colourRef},
            {value, UIFont::boldSystemFontOfSize(fontSize), colorFromHexString(kHighlightColour)},
            {after, font, colourRef}};
}

void YVLuckyDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const double W = root->frame().size.width;
    const double H = root->frame().size.height;
    const bool fourInch = luckyDetailFourInch();

    // Starts below the 64-point bar, so everything placed inside counts from the bar's lower edge:
    // a root 568 high leaves 504 here.
    contentView_ = std::make_shared<UIView>(CGRectMake(0, 64, W, H - 64));
    contentView_->setBackgroundColor(colorFromHexString("#C4004E"));
    root->addSubview(contentView_);

    navigationBar_ = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, W, 64));
    navigationBar_->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle),
                                                 self<YVLuckyDetailViewController>());
    root->addSubview(navigationBar_);

    card_ = std::make_shared<UIView>(CGRectMake(5, 0, W - 10, 400));
    card_->setBackgroundColor(colorFromHexString("#FFF6D9"));
    contentView_->addSubview(card_);
    const yv::LabelOptions cardLabelLook{.alignment = NSTextAlignment::Left, .background = UIColor::clearColor()};
    totalLabel = yv::makeLabel(cardLabelLook, {.font = UIFont::systemFontOfSize(18),
                                               .color = colorFromHexString(kTextColour),
                                               .frame = CGRectMake(77, 80, 230, 20)});
    card_->addSubview(totalLabel);
    ownLabel = yv::makeLabel(cardLabelLook, {.font = UIFont::systemFontOfSize(16),
                                             .color = colorFromHexString(kTextColour),
                                             .frame = CGRectMake(67, 113, 190, 20)});
    card_->addSubview(ownLabel);
    invitersLabel = yv::makeLabel(
        cardLabelLook,
        {.font = UIFont::systemFontOfSize(16), .color = colorFromHexString(kGreyColour), .frame = invitersFrame()});
    card_->addSubview(invitersLabel);
    infoLabel = yv::makeLabel(cardLabelLook, {.font = UIFont::systemFontOfSize(16),
                                              .color = colorFromHexString(kGreyColour),
                                              .frame = CGRectMake(60, fourInch ? 188 : 178, 190, 18)});
    card_->addSubview(infoLabel);

    const double contentHeight = contentView_->frame().size.height;
    // On the four-inch screen the picture ends flush with the content: 504 - 328 puts its top at
    // 176. Elsewhere it starts 270 above the bottom, so its lowest 58 points run past the edge.
    envelopePicture_ = std::make_shared<UIImageView>(CGRectMake(0, contentHeight - (fourInch ? 328 : 270), W, 328));
    envelopePicture_->setImage(UIImage::imageNamed("LuckyFace.png"));
    // An image view ignores touches by default, and its subviews then get none either; without
    // this line askBtn could not be tapped.
    envelopePicture_->setUserInteractionEnabled(true);
    contentView_->addSubview(envelopePicture_);

    askBtn = UIButton::buttonWithType(UIButtonType::Custom);
    // The frame is relative to the picture, so the button moves with it: with the picture's top at
    // 176 it lies 386 below the bar.
    askBtn->setFrame(CGRectMake(15, 210, 290, 48));
    askBtn->setBackgroundImage(UIImage::imageNamed("luckyAskBtn.png"), UIControlStateNormal);
    askBtn->setBackgroundImage(UIImage::imageNamed("luckyAskBtn.png"), UIControlStateHighlighted);
    askBtn->setTitle(kAskTitle, UIControlStateNormal);
    askBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    askBtn->titleLabel()->setFont(UIFont::systemFontOfSize(18));
    askBtn->addTarget(self<YVLuckyDetailViewController>(), &YVLuckyDetailViewController::shareToOutSide,
                      UIControlEventTouchUpInside);
    // Stays hidden until updateContent finds that friends are still needed, so there is nothing to
    // tap while the envelope is loading.
    askBtn->setHidden(true);
    envelopePicture_->addSubview(askBtn);

    // Comes after the views because the delegate methods use the labels and askBtn without
    // checking them, and the delegate is set before the start so that no answer is missed.
    luckyDetailProvider = YVLuckyDetailProvider::createWithlmid(lmid);
    luckyDetailProvider->setDelegate(self<YVLuckyDetailViewController>());
    luckyDetailProvider->startRefresh();

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(self(), QLWeiXinLoginManager::kShareFinishNotification,
                       yv::weakBind(this, &YVLuckyDetailViewController::dealWithShareFinishNoti));
    center.addObserver(self(), QLWeiXinLoginManager::kShareCancelNotification,
                       yv::weakBind(this, &YVLuckyDetailViewController::dealWithShareCancelNoti));
}

// Null text stands for success; a text is the reason the load brought nothing to show.
void YVLuckyDetailViewController::onUpdateFinished(const std::optional<std::string>& text) {
    YVYearCelebrateViewController::showUpdateFinished(text);
}

void YVLuckyDetailViewController::shareToOutSide() {
    if (!currentContainer) return;
    auto panel = std::make_shared<YVShareViewController>("YVShareViewController");
    panel->setShareMode(kShareMode);
    panel->setShareUrl(currentContainer->qqurl);
    panel->setWeixinUrl(currentContainer->wxurl);
    panel->setTitleStr(kShareTitle);
    panel->setDescriptionStr(kShareDescription);
    panel->setWeixinFCTitle(kShareDescription);
    // Being a child controller keeps the panel alive once the local pointer is gone; adding its
    // view alone would not.
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->showShare();
    panel->HideCollectMethod(true);
    shareStarted_ = true;
}

void YVLuckyDetailViewController::dealWithShareFinishNoti(const NSNotification&) {
    // Shares of other screens are not this envelope's, and a share is reported once.
    if (!shareStarted_) return;
    // Lowered before the checks below, so a repeated finish notification is ignored even when this
    // one sends no report.
    shareStarted_ = false;
    if (!currentContainer || !currentContainer->lmid || currentContainer->lmid->empty()) return;
    // Only the newest report may call back; an earlier one still running is cut off before its
    // pointer is replaced.
    if (shareProvider) shareProvider->setDelegate(nullptr);
    shareProvider = YVYearShareProvider::createWithlmid(currentContainer->lmid);
    shareProvider->setDelegate(self<YVLuckyDetailViewController>());
    shareProvider->startRefresh();
}

// If the flag stayed up after a cancel, the next share finished on another screen would be
// reported as this envelope's.
void YVLuckyDetailViewController::dealWithShareCancelNoti(const NSNotification&) { shareStarted_ = false; }

void YVLuckyDetailViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                               const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != luckyDetailProvider.get()) return;  // a share report's answer is not shown
    auto answer = std::dynamic_pointer_cast<YVLuckyDetailContainerObject>(result);
    // The cast gives null for a missing result as well as for one of another type. This exit and
    // the next leave currentContainer unset, so the button stays hidden and shareToOutSide does
    // nothing.
    if (!answer) return onUpdateFinished(std::string(kNoAnswer));
    // An answer that carries no status object at all is accepted like one with status 0.
    if (answer->result && answer->result->status != 0) return onUpdateFinished(std::string(kRefused));
    onUpdateFinished(std::nullopt);
    currentContainer = answer;
    updateContent();
}

void YVLuckyDetailViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (error.domain == "NSXMLParserErrorDomain") return;
    // shareProvider is null until the first report, so a null sender would otherwise compare equal
    // to it below and show a toast.
    if (!from) return;
    if (from == luckyDetailProvider.get()) {
        askBtn->setEnabled(false);
        invitersLabel->setText(kFailedText);
    } else if (from != shareProvider.get()) {
        return;
    }
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

void YVLuckyDetailViewController::updateContent() {
    if (!currentContainer) return;
    const auto& c = *currentContainer;
    totalLabel->setAttributedText(highlighted("本红包共价值", c.qb.value_or(""), "Q币", 18, kTextColour));

    // The loop does not stop at the first match: if several entries are marked as the owner's, the
    // last one is shown. Null entries are skipped.
    std::shared_ptr<YVLuckyDetailItemObject> own;
    if (c.details)
        for (const auto& entry : c.details->detail)
            if (entry && entry->owner) own = entry;
    // Without an entry of the user's own the line stays empty rather than claim a share.
    if (own)
        ownLabel->setAttributedText(highlighted("您抢到了其中的", own->qb.value_or(""), "Q币", 16, kTextColour));
    else
        ownLabel->setText("");

    // With 5 inviters and 3 users, 2 friends are still needed; with 7 users the result is -2,
    // which counts as opened just like 0.
    const int64_t needed = c.inviters - c.users;
    CGRect frame = invitersFrame();
    if (needed <= 0) {
        // Makes room for two lines: x goes from 79 to 69 and the height from 18 to 58, while 0
        // lines lifts the label's line limit so the text after the break shows.
        frame.origin.x -= 10;
        frame.size.height += 40;
        invitersLabel->setFrame(frame);
        invitersLabel->setNumberOfLines(0);
        // The label is left-aligned, so the eleven spaces are what indent the second line beneath
        // the first.
        invitersLabel->setText("恭喜你！红包已经拆开了！\n" + std::string(11, ' ') + "快去提现吧！");
        infoLabel->setHidden(true);
        askBtn->setHidden(true);
    } else {
        invitersLabel->setFrame(frame);
        invitersLabel->setNumberOfLines(1);
        invitersLabel->setAttributedText(
            highlighted("还需要", std::to_string(needed), "个小伙伴拆开", 16, kGreyColour));
        infoLabel->setHidden(false);
        askBtn->setHidden(false);
    }
    infoLabel->setText(kInfoText);
}

// The bar is this screen's own view, so the pop has to be done here; without a navigation
// controller nothing is popped, yet the answer is still true.
bool YVLuckyDetailViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
