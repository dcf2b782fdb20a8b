/*
 * Lets the player choose a riddle category and starts a quiz with the first batch of riddles. The
 * chosen category is kept in the title of pickButton: the wheel's confirm button writes it and
 * currentCategory reads it back. start() sends the request and puts up the loading cover, and one
 * of the two modelDidFinish callbacks takes the cover down, then opens the quiz or shows a failure
 * message. The provider field marks the request in progress, so answers from any other provider
 * are dropped.
 */
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVRiddleGameProvider.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// True just for the 640 by 960 pixel mode, 320 by 480 points at scale 2, where the start button's
// usual top of 464 would leave it almost wholly off the screen.
bool menuShortScreen() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 960;
}
}  // namespace

// The random choice has to stay first: pickerViewConfirm takes row 0 as "no category" and rows 1
// to 19 as categories. The names are both what the wheel shows and what is passed to the provider
// as the category, so rewording one changes the request too.
YVRiddleGameMenuViewController::YVRiddleGameMenuViewController()
    : pickerData{kRandomTitle, "字谜", "成语", "数学", "动物", "植物", "人名", "地名", "物品", "药品",
                 "影视",       "音乐", "书报", "俗语", "词语", "称谓", "诗词", "体育", "名词", "食品"} {}

// Records a click under this page's name, so callers pass just the button's name.
void YVRiddleGameMenuViewController::click(const std::string& button) {
    YVStatisticsManager::buttonClickedAtPageExtra(button, kPageName, std::nullopt);
}

// Places the whole page inside bgView at fixed heights, then corrects two buttons for the short
// screen. The underline comes last because it is measured from the picker button's final position.
void YVRiddleGameMenuViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<YVRiddleGameMenuViewController>();
    const double W = root->bounds().size.width;

    bgView = YVGamePicture::viewNamed("riddleGame_playMenu_bg.jpg", {320, 568});
    // Needed because image views ignore touches by default in UIKit, and the back, category and
    // start buttons are all children of this one.
    bgView->setUserInteractionEnabled(true);
    root->addSubview(bgView);

    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    auto arrow = UIImage::imageNamed("riddleGame_playMenu_arrow_left.png");
    // Without the picture the button still gets a usable size; the extra 20 by 10 points widen the
    // touch area around the arrow.
    const CGSize arrowSize = arrow ? arrow->size() : CGSize{12, 21};
    back->setImage(arrow, UIControlStateNormal);
    back->setFrame(CGRectMake(3, 27, arrowSize.width + 20, arrowSize.height + 10));
    back->addTarget(me, &YVRiddleGameMenuViewController::popSelf, UIControlEventTouchUpInside);
    bgView->addSubview(back);

    // Centres by the size the view reports, not by the size passed in, so a picture that comes out
    // at another size is still in the middle.
    auto centred = [&](const char* name, CGSize drawnFor, double top) {
        auto v = YVGamePicture::viewNamed(name, drawnFor);
        const CGSize s = v->bounds().size;
        v->setFrame(CGRectMake((W - s.width) / 2, top, s.width, s.height));
        bgView->addSubview(v);
    };
    centred("riddleGame_play_title.png", {140, 30}, 23);
    centred("riddleGame_playMenu_icon.png", {200, 200}, 80);

    auto line = [&](const CGRect& frame, const std::string& text) {
        auto l = std::make_shared<UILabel>(frame);
        l->setText(text);
        l->setFont(UIFont::systemFontOfSize(16));
        l->setTextColor(colorFromHexString("#efcb97"));
        l->setTextAlignment(NSTextAlignment::Center);
        l->setBackgroundColor(UIColor::clearColor());
        bgView->addSubview(l);
        return l;
    };
    auto headline = line(CGRectMake(0, 306, W, 16), "挑战极限 —— 3分钟猜灯谜");
    // The number of tips is read from the quiz's own constant, so this text follows when the limit
    // changes.
    auto tips = line(CGRectMake(0, 0, W, 16),
                     "（每天提供" + std::to_string(YVRiddleGamePlayViewController::kTipsPerDay) + "个解谜锦囊）");
    // Leaves a gap of 8 points and adds 8 for half of the label's height: the headline ends at
    // 322, the centre is at 338 and the text starts at 330.
    tips->setCenter(CGPointMake(headline->center().x, CGRectGetMaxY(headline->frame()) + 8 + 8));

    pickButton = UIButton::buttonWithType(UIButtonType::Custom);
    pickButton->setFrame(CGRectMake(50, 380, 220, 50));
    // The title is also the stored choice, so it must start as kRandomTitle for currentCategory to
    // report no category.
    pickButton->setTitle(kRandomTitle, UIControlStateNormal);
    pickButton->setTitleColor(colorFromHexString("#c92b20"), UIControlStateNormal);
    pickButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    pickButton->setImage(UIImage::imageNamed("riddleGame_playMenu_arrow_down.png"), UIControlStateNormal);
    pickButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Center);
    pickButton->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    pickButton->setImageEdgeInsets(UIEdgeInsets{0, 230, 0, 0});
    pickButton->addTarget(me, &YVRiddleGameMenuViewController::showPickView, UIControlEventTouchUpInside);
    bgView->addSubview(pickButton);

    startButton = UIButton::buttonWithType(UIButtonType::Custom);
    auto startImage = UIImage::imageNamed("riddleGame_menu_start_btn.png");
    const CGSize startSize = startImage ? startImage->size() : CGSize{180, 44};
    startButton->setBackgroundImage(startImage, UIControlStateNormal);
    startButton->setFrame(CGRectMake((W - startSize.width) / 2, 464, startSize.width, startSize.height));
    startButton->setTitle("开始", UIControlStateNormal);
    startButton->titleLabel()->setFont(UIFont::systemFontOfSize(19));
    startButton->setTitleColor(colorFromHexString("#efcb97"), UIControlStateNormal);
    startButton->addTarget(me, &YVRiddleGameMenuViewController::start, UIControlEventTouchUpInside);
    bgView->addSubview(startButton);

    // The start button moves up by 50 points and the category button is placed relative to it.
    // With the fallback size of 180 by 44, the start button's centre is at 436 and the category
    // button's at 436 - 44 - 20 = 372, so the latter ends at 397, 17 points above the start
    // button's top of 414.
    if (menuShortScreen()) {
        startButton->setFrame(CGRectMake((W - startSize.width) / 2, 414, startSize.width, startSize.height));
        pickButton->setCenter(CGPointMake(W / 2, startButton->center().y - startSize.height - 20));
    }
    // Sits 3 points above the button's lower edge: at 427 normally, or 394 in the short-screen
    // example above. Creating it before the correction would leave it at the old height.
    underline = std::make_shared<UIView>(CGRectMake(38, CGRectGetMaxY(pickButton->frame()) - 3, W - 76, 0.5));
    underline->setBackgroundColor(colorFromHexString("#c92b20"));
    bgView->addSubview(underline);
}

void YVRiddleGameMenuViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // Only the riddle cover is this screen's: the quiz pushed over it may already show its own
    // waiting cover, which the one cover manager would otherwise take away.
    auto covers = YVLoadingCoverManager::defaultManager();
    // A circle that is not in a window is not on screen, so a riddle cover that exists but is not
    // showing is left alone.
    if (covers->riddleIndicatorCircle && covers->riddleIndicatorCircle->windowPointer()) covers->dismissRiddleLoading();
}

// ---- the wheel ------------------------------------------------------------------------------

void YVRiddleGameMenuViewController::showPickView() {
    // The overlay is built at the first tap and afterwards just hidden and shown, so the wheel
    // keeps the row it was left on.
    if (!pickerBgView) {
        auto root = view();
        const double W = root->bounds().size.width;
        const double H = root->bounds().size.height;
        pickerBgView = std::make_shared<UIView>(CGRectMake(0, 0, W, H));
        pickerBgView->setBackgroundColor(UIColor::clearColor());
        root->addSubview(pickerBgView);
        auto dimmer = std::make_shared<UIView>(pickerBgView->bounds());
        dimmer->setBackgroundColor(UIColor::blackColor());
        dimmer->setAlpha(0.3);
        pickerBgView->addSubview(dimmer);
        // The panel covers the lowest 205 points, and the wheel below starts 10 points under the
        // panel's top edge.
        auto panel = std::make_shared<UIImageView>(CGRectMake(0, H - 205, W, 205));
        panel->setImage(UIImage::imageNamed("riddleGame_menu_pickViewBg.png"));
        panel->layer()->setShadowColor(colorFromHexString("#000000"));
        panel->layer()->setShadowOpacity(0.3);
        pickerBgView->addSubview(panel);

        pickerView = std::make_shared<UIPickerView>(CGRectMake(0, H - 195, W, H - 205));
        pickerView->setBackgroundColor(UIColor::clearColor());
        pickerView->setUserInteractionEnabled(true);
        pickerView->setClipsToBounds(false);
        // The data source and the delegate are this controller: it supplies the row count and a
        // label for each row.
        pickerView->setDataSource(self<YVRiddleGameMenuViewController>());
        pickerView->setDelegate(self<YVRiddleGameMenuViewController>());
        pickerBgView->addSubview(pickerView);

        const CGRect wheel = pickerView->frame();
        auto confirm = UIButton::buttonWithType(UIButtonType::Custom);
        confirm->setFrame(CGRectMake(wheel.size.width - 65, wheel.origin.y - 2, 70, 30));
        confirm->setTitle("确定", UIControlStateNormal);
        confirm->titleLabel()->setFont(UIFont::systemFontOfSize(18));
        confirm->setTitleColor(colorFromHexString("#a07e92"), UIControlStateNormal);
        confirm->addTarget(self<YVRiddleGameMenuViewController>(), &YVRiddleGameMenuViewController::pickerViewConfirm,
                           UIControlEventTouchUpInside);
        pickerBgView->addSubview(confirm);
        // Placed from the wheel's frame as it came out, whatever height the platform gave it.
        for (double y : {(wheel.size.height - kRowHeight) / 2, (wheel.size.height + kRowHeight) / 2}) {
            // Two hairlines one row height apart, centred on the middle of the wheel, frame the
            // selected row. For a wheel 216 high and rows of 40 they would lie at 88 and 128. They
            // are children of the wheel, so y is measured from its top.
            auto band = std::make_shared<UIView>(CGRectMake(0, y, W, 0.5));
            band->setBackgroundColor(colorFromHexString("#AC926D"));
            pickerView->addSubview(band);
        }
    }
    // Runs for a new overlay and for one hidden earlier, so both paths end with it visible, and
    // each opening is recorded.
    pickerBgView->setHidden(false);
    click("pickBtn");
}

// Copies the wheel's choice into the button's title, where start() finds it through
// currentCategory. The overlay must have been built by showPickView before this is called.
void YVRiddleGameMenuViewController::pickerViewConfirm() {
    const int64_t row = pickerView ? pickerView->selectedRowInComponent(0) : 0;
    // Row 0 is the random entry, and UIKit's picker reports -1 when nothing is selected; both give
    // kRandomTitle. Row 2 gives "成语".
    const bool category = row >= 1 && row < static_cast<int64_t>(pickerData.size());
    pickButton->setTitle(category ? pickerData[static_cast<size_t>(row)] : kRandomTitle, UIControlStateNormal);
    pickerBgView->setHidden(true);
}

// Hides the overlay without touching the button's title, so the earlier category stays in force.
// It may be called before the overlay exists.
void YVRiddleGameMenuViewController::pickerViewCancel() {
    if (pickerBgView) pickerBgView->setHidden(true);
}

int64_t YVRiddleGameMenuViewController::pickerViewNumberOfRowsInComponent(UIPickerView*, int64_t) {
    return static_cast<int64_t>(pickerData.size());
}

// Makes a new label for each request and ignores the view offered for reuse, so no text of another
// row can linger. Without a picker the width falls back to 320, and a row outside the list gives
// an empty label.
std::shared_ptr<UIView> YVRiddleGameMenuViewController::pickerViewViewForRowForComponentReusingView(
    UIPickerView* picker, int64_t row, int64_t, const std::shared_ptr<UIView>&) {
    auto l = std::make_shared<UILabel>(CGRectMake(0, 0, picker ? picker->frame().size.width : 320, kRowHeight));
    l->setBackgroundColor(UIColor::clearColor());
    l->setTextColor(colorFromHexString("#efcb97"));
    l->setTextAlignment(NSTextAlignment::Center);
    l->setFont(UIFont::systemFontOfSize(18));
    if (row >= 0 && row < static_cast<int64_t>(pickerData.size())) l->setText(pickerData[static_cast<size_t>(row)]);
    return l;
}

// ---- starting -------------------------------------------------------------------------------

std::string YVRiddleGameMenuViewController::currentCategory() const {
    // Before viewDidLoad there is no button, and the random title stands in for it. That title
    // becomes an empty category, so the display text itself is not sent as a category name.
    const std::string title = pickButton ? pickButton->currentTitle() : kRandomTitle;
    return title == kRandomTitle ? "" : title;
}

void YVRiddleGameMenuViewController::start() {
    // Assigning the field replaces a request still in progress: when the older provider answers,
    // its pointer no longer matches and both callbacks ignore it.
    provider = YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit(currentCategory(), 1,
                                                                                                  kFirstBatch);
    // The delegate has to be set before startRefresh, or an answer could arrive with nobody to
    // receive it.
    provider->setDelegate(self<YVRiddleGameMenuViewController>());
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showRiddleLoading();
    click("startBtn");
}

void YVRiddleGameMenuViewController::modelDidFinishLoadWithResult(TMDataProvider* p,
                                                                  const std::shared_ptr<TMSerializable>& result) {
    if (!provider || p != provider.get()) return;  // an answer of a replaced request
    // Marks the request as done and gives up this screen's hold on the provider, so p must not be
    // used after this line.
    provider = nullptr;
    YVLoadingCoverManager::defaultManager()->dismissRiddleLoading();
    auto answer = std::dynamic_pointer_cast<YVRiddleGameData>(result);
    // An answer without a result part counts as status 0, so it can still open the quiz if it
    // carries riddles. An answer of another type becomes null in the cast and ends in the failure
    // message.
    const int64_t status = answer && answer->result ? answer->result->status : 0;
    auto nav = navigationController();
    // The quiz opens just when there is an answer with status 0, at least one riddle and a
    // navigation controller to push on. If one of these is lacking, control falls through to the
    // message.
    if (answer && status == 0 && !answer->riddle.empty() && nav) {
        nav->pushViewController(std::make_shared<YVRiddleGamePlayViewController>(currentCategory(), answer->riddle),
                                true);
        return;
    }
    TMMessageCenter::defaultCenter()->sendMessage(kLoadFailedText);
}

// Follows the same steps as the success path: ignore a replaced request, release the provider,
// remove the cover. The player then sees the same text as for an unusable answer and can tap start
// again.
void YVRiddleGameMenuViewController::modelDidFinishLoadWithError(TMDataProvider* p, const NSError&) {
    if (!provider || p != provider.get()) return;
    provider = nullptr;
    YVLoadingCoverManager::defaultManager()->dismissRiddleLoading();
    TMMessageCenter::defaultCenter()->sendMessage(kLoadFailedText);
}

// ---- leaving --------------------------------------------------------------------------------

void YVRiddleGameMenuViewController::popSelf() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool YVRiddleGameMenuViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    popSelf();
    return true;
}

// Returns a strip 180 points high taken from the bottom of the target, at one pixel per point, or
// null for no target.
std::shared_ptr<UIImage> YVRiddleGameMenuViewController::takeSnapshotOfView(const std::shared_ptr<UIView>& target) {
    if (!target) return nullptr;
    const double width = target->frame().size.width;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, 180), false, 1);
    target->drawViewHierarchyInRect(
        CGRectMake(0, 180 - view()->frame().size.height, width, target->frame().size.height), true);
    // The image has to be taken before the context is ended, and each begin needs its matching
    // end.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
