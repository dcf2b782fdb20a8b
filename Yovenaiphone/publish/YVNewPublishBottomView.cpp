/*
 * Builds and runs the strip and panels under a composer's text box. The constructor only lays out
 * the views; awakeFromNib then fills in colours, creates the recorder and the toggles, and
 * connects the actions, so the style methods must come after it. A tap on a tab goes through
 * selectTab, which switches the panel, tells the delegate and marks the tab. The toggle row is
 * placed from the right edge leftwards, and is laid out again when a login or QQ notification
 * arrives. The picture list is shared by reference, and the thumbnails follow it only when
 * updateImagesWithType runs.
 */
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// The titled buttons of the bar and the panels: system font 14, dark grey, blue when selected,
// light grey when disabled.
yv::ButtonOptions bottomBarButtonLook() {
    return {.font = UIFont::systemFontOfSize(14),
            .color = colorFromHexString("#333333"),
            .selectedColor = colorFromHexString("#0c82da"),
            .disabledColor = colorFromHexString("#bebebe")};
}
}  // namespace

// ---- the interface file ----

std::shared_ptr<YVNewPublishBottomView> YVNewPublishBottomView::loadFromInterfaceFile() {
    // The frame is 320 wide and 32 + 200 = 232 high, the strip plus one panel. The x positions in
    // buildInterfaceFile are fixed numbers chosen for this width.
    return yv::loadFromInterfaceFile<YVNewPublishBottomView>(CGRectMake(0, 0, 320, kStripHeight + kPanelHeight));
}

// Only views are created here. Observers, targets and delegates need a shared pointer to the bar,
// which does not exist during construction, so they wait for awakeFromNib.
YVNewPublishBottomView::YVNewPublishBottomView(yv::InterfaceFile file) : UIView(file.frame) { buildInterfaceFile(); }

// Subviews added later are drawn over earlier ones, so the order of the addSubview calls matters:
// backgrounds first, then buttons, then the labels and arrows that lie on top of them.
void YVNewPublishBottomView::buildInterfaceFile() {
    const double width = bounds().size.width;
    bigBackgroundView = std::make_shared<UIView>(bounds());
    addSubview(bigBackgroundView);

    keyBoardTopView = std::make_shared<UIView>(CGRectMake(0, 0, width, kStripHeight));
    addSubview(keyBoardTopView);
    topBGView = std::make_shared<UIView>(keyBoardTopView->bounds());
    keyBoardTopView->addSubview(topBGView);
    imageBarButton =
        yv::makeButton(bottomBarButtonLook(), {.title = "图片", .frame = CGRectMake(0, 0, 64, kStripHeight), .tag = 1});
    voiceBarButton = yv::makeButton(bottomBarButtonLook(),
                                    {.title = "语音", .frame = CGRectMake(64, 0, 64, kStripHeight), .tag = 2});
    rewardBarButton = yv::makeButton(bottomBarButtonLook(),
                                     {.title = "悬赏", .frame = CGRectMake(128, 0, 64, kStripHeight), .tag = 3});
    const yv::LabelOptions bottomViewLabelLook{.background = UIColor::clearColor()};
    // Both counts start 48 points into their tab (0 + 48 and 128 + 48), to the right of the title.
    // They start empty, so nothing is shown until there is something to count.
    imageCountLabel = yv::makeLabel(
        bottomViewLabelLook, {.text = "", .font = UIFont::systemFontOfSize(11), .frame = CGRectMake(48, 4, 16, 14)});
    rewardCountLabel = yv::makeLabel(
        bottomViewLabelLook, {.text = "", .font = UIFont::systemFontOfSize(11), .frame = CGRectMake(176, 4, 24, 14)});
    // Each arrow is centred under its 64 point wide tab and ends at the strip's lower edge. For i
    // = 1 it spans x 90 to 102, and its middle, 96, is the middle of the voice tab (64 to 128).
    std::shared_ptr<UIImageView>* arrows[] = {&arrow1, &arrow2, &arrow3};
    for (int i = 0; i < 3; ++i) {
        *arrows[i] = std::make_shared<UIImageView>(CGRectMake(26 + 64 * i, kStripHeight - 6, 12, 6));
        (*arrows[i])->setImage(UIImage::imageNamed("publishBottomTabArrow.png"));
        (*arrows[i])->setHidden(true);
    }
    for (auto& v : {imageBarButton, voiceBarButton, rewardBarButton}) keyBoardTopView->addSubview(v);
    keyBoardTopView->addSubview(imageCountLabel);
    keyBoardTopView->addSubview(rewardCountLabel);
    for (auto* a : arrows) keyBoardTopView->addSubview(*a);
    seperateLine = std::make_shared<UIView>(CGRectMake(0, kStripHeight - 1, width, 1));
    addSubview(seperateLine);

    keyBoardBottomView = std::make_shared<UIView>(CGRectMake(0, kStripHeight, width, kPanelHeight));
    addSubview(keyBoardBottomView);
    // Its position is relative to keyBoardBottomView, so y = 199 is the last point of the panel
    // area. It is added after the three panels so that none of them covers it.
    seperateLine2 = std::make_shared<UIView>(CGRectMake(0, kPanelHeight - 1, width, 1));
    addImageView = std::make_shared<UIView>(keyBoardBottomView->bounds());
    addVoiceView = std::make_shared<UIView>(keyBoardBottomView->bounds());
    addRewardView = std::make_shared<UIView>(keyBoardBottomView->bounds());
    for (auto& panel : {addImageView, addVoiceView, addRewardView}) keyBoardBottomView->addSubview(panel);
    keyBoardBottomView->addSubview(seperateLine2);

    // Picture panel: five slots in a row; the add button takes the place of the first free one.
    // A slot fills its square with the picture, cropped around the middle.
    for (int64_t i = 0; i < static_cast<int64_t>(kMaxPictures); ++i) {
        // Slots are 52 wide with 9 between them: x = 12, 73, 134, 195 and 256, the last ending at
        // 308 and leaving the same 12 points on the right. The tag is the list index plus one;
        // onDeleteImageButtonClicked subtracts it again.
        auto slot = yv::makeButton({.frame = CGRectMake(12 + 61 * i, 24, 52, 52), .tag = i + 1});
        slot->imageView()->setContentMode(UIViewContentMode::ScaleAspectFill);
        slot->setAccessibilityLabel("已选图片");
        deleteImageButtons.push_back(slot);
        addImageView->addSubview(slot);
    }
    // Starts exactly on the first slot. updateImagesWithType moves it to the first free slot as
    // pictures come and go.
    addImageButton = yv::makeButton({.frame = CGRectMake(12, 24, 52, 52), .tag = 0});
    addImageButton->setImage(UIImage::imageNamed("publishAddImage.png"), UIControlStateNormal);
    addImageView->addSubview(addImageButton);

    // Reward panel.
    const int64_t values[] = {5, 10, 20, 50, 100};
    // The order must match values, because the loop pairs the two arrays by index. Each button's
    // value becomes both its title and its tag. The row runs from x = 15 to 255 + 50 = 305, which
    // leaves 15 points on either side.
    std::shared_ptr<UIButton>* buttons[] = {&score5Button, &score10Button, &score20Button, &score50Button,
                                            &score100Button};
    for (int i = 0; i < 5; ++i) {
        *buttons[i] = yv::makeButton(
            bottomBarButtonLook(),
            {.title = std::to_string(values[i]), .frame = CGRectMake(15 + 60 * i, 24, 50, 32), .tag = values[i]});
        (*buttons[i])->layer()->setCornerRadius(4);
        (*buttons[i])->layer()->setBorderWidth(0.5);
        (*buttons[i])->layer()->setBorderColor(colorFromHexString("#bebebe"));
        addRewardView->addSubview(*buttons[i]);
    }
    clearOfferButton =
        yv::makeButton(bottomBarButtonLook(), {.title = "不悬赏", .frame = CGRectMake(15, 70, 80, 28), .tag = 0});
    scoreFixLabel = yv::makeLabel(
        bottomViewLabelLook,
        {.text = "可悬赏的积分：", .font = UIFont::systemFontOfSize(13), .frame = CGRectMake(15, 112, 120, 20)});
    scoreLabel =
        yv::makeLabel(bottomViewLabelLook,
                      {.text = "0", .font = UIFont::systemFontOfSize(13), .frame = CGRectMake(135, 112, 80, 20)});
    scoreNotEnoughInfo = yv::makeLabel(bottomViewLabelLook, {.text = "积分不足5分，暂时不能悬赏",
                                                             .font = UIFont::systemFontOfSize(12),
                                                             .frame = CGRectMake(15, 138, 190, 20)});
    btnGotoScoreRules = yv::makeButton(bottomBarButtonLook(),
                                       {.title = "如何获得积分", .frame = CGRectMake(205, 138, 100, 20), .tag = 0});
    btnGotoScoreRules->titleLabel()->setFont(UIFont::systemFontOfSize(12));
    // The element type is spelled out because the list mixes buttons and labels, from which no
    // common type could be deduced.
    for (auto v : std::initializer_list<std::shared_ptr<UIView>>{clearOfferButton, scoreFixLabel, scoreLabel,
                                                                 scoreNotEnoughInfo, btnGotoScoreRules})
        addRewardView->addSubview(v);
}

// Returns the buttons in ascending order of their tags. They are null until buildInterfaceFile has
// run.
std::vector<std::shared_ptr<UIButton>> YVNewPublishBottomView::scoreButtons() const {
    return {score5Button, score10Button, score20Button, score50Button, score100Button};
}

// ---- set-up and styles ----

void YVNewPublishBottomView::awakeFromNib() {
    auto me = self<YVNewPublishBottomView>();
    auto& center = NSNotificationCenter::defaultCenter();
    // The callbacks are bound weakly, so a registration does not keep the bar alive. Both
    // notifications can change what qqReminderOffered answers, which is why they lead to a new
    // layout.
    center.addObserver(me, "login", yv::weakBind(this, &YVNewPublishBottomView::refreshButtonsPosition));
    center.addObserver(me, YVQQNotificationManager::kInfoChangedQQNotification,
                       yv::weakBind(this, &YVNewPublishBottomView::refreshButtonsPosition));
    locationInfoShow = true;
    fatherViewControllerName = "PublishQuestionViewController";

    auto login = YVLoginManager::sharedLoginManager();
    // Without a user there is no balance to show, so the number is hidden and its caption becomes
    // a prompt to choose a reward.
    if (!login->userObject) {
        scoreLabel->setHidden(true);
        scoreFixLabel->setHidden(false);
        scoreFixLabel->setText("选择你的悬赏积分");
    }
    scoreNotEnoughInfo->setHidden(true);
    btnGotoScoreRules->setHidden(true);
    btnGotoScoreRules->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    topBGView->setBackgroundColor(colorFromHexString("#f0f2f4"));
    // Thins the one point line from the interface file to half a point. Its top stays at y = 31.
    CGRect line = seperateLine->frame();
    line.size.height = 0.5;
    seperateLine->setFrame(line);
    seperateLine->setBackgroundColor(colorFromHexString("#bebebe"));
    seperateLine2->setBackgroundColor(colorFromHexString("#d8d9d9"));
    scoreNotEnoughInfo->setTextColor(colorFromHexString("999999"));
    scoreLabel->setTextColor(colorFromHexString("#999999"));
    scoreFixLabel->setTextColor(colorFromHexString("#999999"));
    keyBoardBottomView->setBackgroundColor(colorFromHexString("#e5e8eb"));
    bigBackgroundView->setBackgroundColor(colorFromHexString("#e5e8eb"));
    imageCountLabel->setTextColor(colorFromHexString("#0c82da"));
    rewardCountLabel->setTextColor(colorFromHexString("#0c82da"));

    // Has to be created before the updateImagesWithType call at the end, which dereferences it
    // without a check.
    selectedImages = std::make_shared<std::vector<std::shared_ptr<UIImage>>>();
    for (auto& b : deleteImageButtons) {
        b->layer()->setCornerRadius(7);
        b->setClipsToBounds(true);
    }
    addImageButton->layer()->setCornerRadius(7);
    addImageButton->setClipsToBounds(true);

    // The panel's frame can serve as the recorder's frame inside that panel because its origin is
    // (0, 0).
    recorderView = YVRecorderView::create(addVoiceView->frame(), YVRecorderView::kStyleComposer);
    recorderView->setDelegate(me);
    recorderView->setBackgroundColor(colorFromHexString("#e5e8eb"));
    addVoiceView->addSubview(recorderView);

    auto anonymousGray = UIImage::imageNamed("publishBottomAnonymousGray.png");
    anonymousButton = UIButton::buttonWithType(UIButtonType::Custom);
    // A missing image gives a button of zero size instead of a null dereference.
    anonymousButton->setFrame(CGRect{CGPointZero, anonymousGray ? anonymousGray->size() : CGSizeZero});
    anonymousButton->setImage(anonymousGray, UIControlStateNormal);
    anonymousButton->setImage(UIImage::imageNamed("publishBottomAnonymousBlue.png"), UIControlStateSelected);
    anonymousButton->addTarget(me, &YVNewPublishBottomView::onAnonymousBoxClicked, UIControlEventTouchUpInside);
    addSubview(anonymousButton);
    anonymousButton->setSelected(false);

    // The button is made here only if the reminder is on offer at this moment.
    // refreshButtonsPosition moves, shows or hides it but does not create it, so the pointer can
    // stay null and is checked at each use.
    if (qqReminderOffered()) {
        auto able = UIImage::imageNamed("qqNotificationAlertAble.png");
        const CGSize size = able ? able->size() : CGSizeZero;
        qqNotificationBtn = UIButton::buttonWithType(UIButtonType::Custom);
        qqNotificationBtn->setImage(able, UIControlStateNormal);
        qqNotificationBtn->setImage(UIImage::imageNamed("qqNotificationAlertEnable.png"), UIControlStateSelected);
        // The touch area is 20 points wider than the picture, and its right edge always falls 10
        // points short of the bar's. With a picture 20 wide on a 320 bar, x runs from 270 to 310
        // and the centre is 290.
        qqNotificationBtn->setFrame(
            CGRectMake(bounds().size.width - size.width - 30, 0, size.width + 20, size.height + 10));
        qqNotificationBtn->addTarget(me, &YVNewPublishBottomView::qqNotificationButtonClicked,
                                     UIControlEventTouchUpInside);
        addSubview(qqNotificationBtn);
        // The frame above settles x and the size; this moves the button vertically onto the row's
        // common centre line and keeps x.
        qqNotificationBtn->setCenter(CGPointMake(qqNotificationBtn->center().x, kToggleRowY));
    }
    // Both toggles must exist by now: the anonymous button is placed relative to the QQ button and
    // is dereferenced unchecked.
    refreshButtonsPosition();

    // The interface file's actions.
    imageBarButton->addTarget(me, &YVNewPublishBottomView::addImageBtnClick, UIControlEventTouchUpInside);
    voiceBarButton->addTarget(me, &YVNewPublishBottomView::addVoiceBtnClick, UIControlEventTouchUpInside);
    rewardBarButton->addTarget(me, &YVNewPublishBottomView::addRewardBtnClick, UIControlEventTouchUpInside);
    addImageButton->addTarget(me, &YVNewPublishBottomView::onAddImageButtonClicked, UIControlEventTouchUpInside);
    for (auto& b : deleteImageButtons)
        b->addTarget(me, &YVNewPublishBottomView::onDeleteImageButtonClicked, UIControlEventTouchUpInside);
    for (auto& b : scoreButtons())
        b->addTarget(me, &YVNewPublishBottomView::onScoreButtonClicked, UIControlEventTouchUpInside);
    clearOfferButton->addTarget(me, &YVNewPublishBottomView::onClearOfferButtonClicked, UIControlEventTouchUpInside);
    btnGotoScoreRules->addTarget(me, &YVNewPublishBottomView::GotoScoreRulesController, UIControlEventTouchUpInside);
    // The list is still empty, so this hides all five slots, puts the add button on the first one
    // and leaves the count blank.
    updateImagesWithType(1);
}

// geoProvider is a public shared pointer and may outlive the bar, so its delegate is cleared here
// to keep a late answer from reaching a destroyed object.
YVNewPublishBottomView::~YVNewPublishBottomView() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    if (geoProvider) geoProvider->setDelegate(nullptr);
}

// Call after awakeFromNib, which would otherwise set the page name back to the question
// composer's. The name is what selectTab reports to the statistics.
void YVNewPublishBottomView::initPublishAnswerStyle() {
    fatherViewControllerName = "DetailQuestionAnswerViewController";
    rewardBarButton->setHidden(true);
}

// Leaves voice as the only tab. Like the answer style it must follow awakeFromNib, which creates
// anonymousButton and sets the page name.
void YVNewPublishBottomView::initPublishCommentStyle() {
    fatherViewControllerName = "DetailQuestionAnswerViewController_comment";
    anonymousButton->setHidden(true);
    rewardBarButton->setHidden(true);
    imageBarButton->setHidden(true);
    if (qqNotificationBtn) {
        qqNotificationBtn->setHidden(true);
        qqNotificationBtn->removeFromSuperview();
        // Hiding alone would not last: the next login notification runs refreshButtonsPosition,
        // which shows the button again whenever the reminder is offered. With a null pointer that
        // branch is not taken.
        qqNotificationBtn.reset();
    }
}

// The place button may not exist yet, so the wish is also stored in hideLocationView.
void YVNewPublishBottomView::doTransformStyle() {
    seperateLine->setHidden(true);
    hideLocationView = true;
    if (newLocationBtn) newLocationBtn->setHidden(true);
}

// True for someone not signed in, false for a login other than QQ. A QQ user gets the offer until
// qqremind is set; a missing user or missing settings count as not set.
bool YVNewPublishBottomView::qqReminderOffered() const {
    auto login = YVLoginManager::sharedLoginManager();
    const int64_t type = login->loginType;
    if (type == YVLoginManager::kLoginTypeNone || type == 0) return true;
    if (type != YVLoginManager::kLoginTypeQQ) return false;
    auto user = login->userObject;
    return !(user && user->settings && user->settings->qqremind);
}

// Lays the row out from right to left, so the QQ button has to be placed before the anonymous box
// and the box before the place button. Without the QQ button on a 320 bar, the box is centred at
// 290 and the place button at 290 - 46 = 244.
void YVNewPublishBottomView::refreshButtonsPosition() {
    const double width = bounds().size.width;
    if (qqReminderOffered() && qqNotificationBtn) {
        qqNotificationBtn->setCenter(CGPointMake(qqNotificationBtn->center().x, kToggleRowY));
        anonymousButton->setCenter(CGPointMake(qqNotificationBtn->center().x - kToggleSpacing, kToggleRowY));
        qqNotificationBtn->setHidden(false);
    } else {
        if (qqNotificationBtn) qqNotificationBtn->setHidden(true);
        anonymousButton->setCenter(CGPointMake(width - 30, kToggleRowY));
    }
    if (newLocationBtn)
        newLocationBtn->setCenter(CGPointMake(anonymousButton->center().x - kToggleSpacing, kToggleRowY));
}

// Goes by whether the QQ button is visible now, not by the login state as refreshButtonsPosition
// does. A hidden anonymous box keeps its position, so the place button stays 46 points left of it
// and does not move into the gap.
void YVNewPublishBottomView::showBottomAnonymousBtn(bool show) {
    const double width = bounds().size.width;
    if (qqNotificationBtn && !qqNotificationBtn->isHidden())
        anonymousButton->setCenter(CGPointMake(qqNotificationBtn->center().x - kToggleSpacing, kToggleRowY));
    else
        anonymousButton->setCenter(CGPointMake(width - 30, kToggleRowY));
    if (newLocationBtn)
        newLocationBtn->setCenter(CGPointMake(anonymousButton->center().x - kToggleSpacing, kToggleRowY));
    anonymousButton->setHidden(!show);
}

// ---- tabs ----

void YVNewPublishBottomView::selectTab(int64_t tag) {
    // Holds the bar alive to the end of the method, even if the delegate drops its last owner in
    // onBarClicked.
    auto keep = self<YVNewPublishBottomView>();
    static const char* events[] = {"chooseImgTabBtn", "chooseVoiceTabBtn", "chooseRewardTabBtn"};
    YVStatisticsManager::buttonClickedAtPageExtra(events[tag - 1], fatherViewControllerName, std::nullopt);
    addImageView->setHidden(tag != 1);
    addVoiceView->setHidden(tag != 2);
    addRewardView->setHidden(tag != 3);
    // The delegate is told before the tab is marked, so if it calls clearBarChoose from here, the
    // marking below still wins.
    if (auto d = delegate()) d->onBarClicked();
    if (tag == 3) updateScoreButtonsStatus();
    doBottomSelect(tag);
    imageCountLabel->setTextColor(colorFromHexString(tag == 1 ? "#0c82da" : "#333333"));
    rewardCountLabel->setTextColor(colorFromHexString(tag == 3 ? "#0c82da" : "#333333"));
}

// Clears all three tabs first, so at most one is ever marked. A tag outside 1 to 3 therefore means
// no tab, which is how clearBarChoose uses 0.
void YVNewPublishBottomView::doBottomSelect(int64_t tag) {
    const std::shared_ptr<UIButton> tabs[] = {imageBarButton, voiceBarButton, rewardBarButton};
    const std::shared_ptr<UIImageView> arrows[] = {arrow1, arrow2, arrow3};
    for (int i = 0; i < 3; ++i) {
        tabs[i]->setSelected(false);
        arrows[i]->setHidden(true);
    }
    if (tag < 1 || tag > 3) return;
    tabs[tag - 1]->setSelected(true);
    arrows[tag - 1]->setHidden(false);
}

void YVNewPublishBottomView::addImageBtnClick(UIButton*) { selectTab(1); }
void YVNewPublishBottomView::addVoiceBtnClick(UIButton*) { selectTab(2); }
void YVNewPublishBottomView::addRewardBtnClick(UIButton*) { selectTab(3); }

// Removes only the marking: the panel that was visible stays as it is, and the delegate is not
// called.
void YVNewPublishBottomView::clearBarChoose() {
    doBottomSelect(0);
    imageCountLabel->setTextColor(colorFromHexString("#333333"));
    rewardCountLabel->setTextColor(colorFromHexString("#333333"));
}
