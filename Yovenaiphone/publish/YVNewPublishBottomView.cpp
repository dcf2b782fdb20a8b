#include "Yovenaiphone/publish/YVNewPublishBottomView.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMImageUtility.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/publish/YVPublishGalleryViewController.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/clients/ALAssetsLibrary.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

namespace {
double bottomViewSystemVersion() { return yv::DeviceProfile::current().systemVersionNumber(); }

UIColorRef hex(const char* text) { return colorFromHexString(text); }

// Letters, digits, "_", "." and "-": the characters of the service's picture ids.
bool isPictureId(std::string_view id) {
    if (yv::Text::utf16Length(id) < 7 || id.size() > 120) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

bool locationAllowed() {
    return CLLocationManager::locationServicesEnabled() &&
           CLLocationManager::authorizationStatus() != kCLAuthorizationStatusDenied;
}
// The titled buttons of the bar and the panels: system font 14, dark grey, blue when selected,
// light grey when disabled.
yv::ButtonOptions bottomBarButtonLook() {
    return {.font = UIFont::systemFontOfSize(14),
            .color = hex("#333333"),
            .selectedColor = hex("#0c82da"),
            .disabledColor = hex("#bebebe")};
}
}  // namespace

// ---- the interface file ----

std::shared_ptr<YVNewPublishBottomView> YVNewPublishBottomView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVNewPublishBottomView>(CGRectMake(0, 0, 320, kStripHeight + kPanelHeight));
}

YVNewPublishBottomView::YVNewPublishBottomView(yv::InterfaceFile file) : UIView(file.frame) { buildInterfaceFile(); }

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
    imageCountLabel = yv::makeLabel(
        bottomViewLabelLook, {.text = "", .font = UIFont::systemFontOfSize(11), .frame = CGRectMake(48, 4, 16, 14)});
    rewardCountLabel = yv::makeLabel(
        bottomViewLabelLook, {.text = "", .font = UIFont::systemFontOfSize(11), .frame = CGRectMake(176, 4, 24, 14)});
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
    seperateLine2 = std::make_shared<UIView>(CGRectMake(0, kPanelHeight - 1, width, 1));
    addImageView = std::make_shared<UIView>(keyBoardBottomView->bounds());
    addVoiceView = std::make_shared<UIView>(keyBoardBottomView->bounds());
    addRewardView = std::make_shared<UIView>(keyBoardBottomView->bounds());
    for (auto& panel : {addImageView, addVoiceView, addRewardView}) keyBoardBottomView->addSubview(panel);
    keyBoardBottomView->addSubview(seperateLine2);

    // Picture panel: five slots in a row; the add button takes the place of the first free one.
    for (int64_t i = 0; i < static_cast<int64_t>(kMaxPictures); ++i) {
        auto slot = yv::makeButton({.frame = CGRectMake(12 + 61 * i, 24, 52, 52), .tag = i + 1});
        deleteImageButtons.push_back(slot);
        addImageView->addSubview(slot);
    }
    addImageButton = yv::makeButton({.frame = CGRectMake(12, 24, 52, 52), .tag = 0});
    addImageButton->setImage(UIImage::imageNamed("publishAddImage.png"), UIControlStateNormal);
    addImageView->addSubview(addImageButton);

    // Reward panel.
    const int64_t values[] = {5, 10, 20, 50, 100};
    std::shared_ptr<UIButton>* buttons[] = {&score5Button, &score10Button, &score20Button, &score50Button,
                                            &score100Button};
    for (int i = 0; i < 5; ++i) {
        *buttons[i] = yv::makeButton(
            bottomBarButtonLook(),
            {.title = std::to_string(values[i]), .frame = CGRectMake(15 + 60 * i, 24, 50, 32), .tag = values[i]});
        (*buttons[i])->layer()->setCornerRadius(4);
        (*buttons[i])->layer()->setBorderWidth(0.5);
        (*buttons[i])->layer()->setBorderColor(hex("#bebebe"));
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
    for (auto v : std::initializer_list<std::shared_ptr<UIView>>{clearOfferButton, scoreFixLabel, scoreLabel,
                                                                 scoreNotEnoughInfo, btnGotoScoreRules})
        addRewardView->addSubview(v);
}

std::vector<std::shared_ptr<UIButton>> YVNewPublishBottomView::scoreButtons() const {
    return {score5Button, score10Button, score20Button, score50Button, score100Button};
}

// ---- set-up and styles ----

void YVNewPublishBottomView::awakeFromNib() {
    auto me = self<YVNewPublishBottomView>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, "login", yv::weakBind(this, &YVNewPublishBottomView::refreshButtonsPosition));
    center.addObserver(me, YVQQNotificationManager::kInfoChangedQQNotification,
                       yv::weakBind(this, &YVNewPublishBottomView::refreshButtonsPosition));
    locationInfoShow = true;
    fatherViewControllerName = "PublishQuestionViewController";

    auto login = YVLoginManager::sharedLoginManager();
    if (!login->userObject) {
        scoreLabel->setHidden(true);
        scoreFixLabel->setHidden(false);
        scoreFixLabel->setText("选择你的悬赏积分");
    }
    scoreNotEnoughInfo->setHidden(true);
    btnGotoScoreRules->setHidden(true);
    btnGotoScoreRules->setTitleColor(hex("#0c82da"), UIControlStateNormal);
    topBGView->setBackgroundColor(hex("#f0f2f4"));
    CGRect line = seperateLine->frame();
    line.size.height = 0.5;
    seperateLine->setFrame(line);
    seperateLine->setBackgroundColor(hex("#bebebe"));
    seperateLine2->setBackgroundColor(hex("#d8d9d9"));
    scoreNotEnoughInfo->setTextColor(hex("999999"));
    scoreLabel->setTextColor(hex("#999999"));
    scoreFixLabel->setTextColor(hex("#999999"));
    keyBoardBottomView->setBackgroundColor(hex("#e5e8eb"));
    bigBackgroundView->setBackgroundColor(hex("#e5e8eb"));
    imageCountLabel->setTextColor(hex("#0c82da"));
    rewardCountLabel->setTextColor(hex("#0c82da"));

    selectedImages = std::make_shared<std::vector<std::shared_ptr<UIImage>>>();
    for (auto& b : deleteImageButtons) {
        b->layer()->setCornerRadius(7);
        b->setClipsToBounds(true);
    }
    addImageButton->layer()->setCornerRadius(7);
    addImageButton->setClipsToBounds(true);

    recorderView = YVRecorderView::create(addVoiceView->frame(), YVRecorderView::kStyleComposer);
    recorderView->setDelegate(me);
    recorderView->setBackgroundColor(hex("#e5e8eb"));
    addVoiceView->addSubview(recorderView);

    auto anonymousGray = UIImage::imageNamed("publishBottomAnonymousGray.png");
    anonymousButton = UIButton::buttonWithType(UIButtonType::Custom);
    anonymousButton->setFrame(CGRect{CGPointZero, anonymousGray ? anonymousGray->size() : CGSizeZero});
    anonymousButton->setImage(anonymousGray, UIControlStateNormal);
    anonymousButton->setImage(UIImage::imageNamed("publishBottomAnonymousBlue.png"), UIControlStateSelected);
    anonymousButton->addTarget(me, &YVNewPublishBottomView::onAnonymousBoxClicked, UIControlEventTouchUpInside);
    addSubview(anonymousButton);
    anonymousButton->setSelected(false);

    if (qqReminderOffered()) {
        auto able = UIImage::imageNamed("qqNotificationAlertAble.png");
        const CGSize size = able ? able->size() : CGSizeZero;
        qqNotificationBtn = UIButton::buttonWithType(UIButtonType::Custom);
        qqNotificationBtn->setImage(able, UIControlStateNormal);
        qqNotificationBtn->setImage(UIImage::imageNamed("qqNotificationAlertEnable.png"), UIControlStateSelected);
        qqNotificationBtn->setFrame(
            CGRectMake(bounds().size.width - size.width - 30, 0, size.width + 20, size.height + 10));
        qqNotificationBtn->addTarget(me, &YVNewPublishBottomView::qqNotificationButtonClicked,
                                     UIControlEventTouchUpInside);
        addSubview(qqNotificationBtn);
        qqNotificationBtn->setCenter(CGPointMake(qqNotificationBtn->center().x, kToggleRowY));
    }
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
    updateImagesWithType(1);
}

YVNewPublishBottomView::~YVNewPublishBottomView() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    if (geoProvider) geoProvider->setDelegate(nullptr);
}

void YVNewPublishBottomView::initPublishAnswerStyle() {
    fatherViewControllerName = "DetailQuestionAnswerViewController";
    rewardBarButton->setHidden(true);
}

void YVNewPublishBottomView::initPublishCommentStyle() {
    fatherViewControllerName = "DetailQuestionAnswerViewController_comment";
    anonymousButton->setHidden(true);
    rewardBarButton->setHidden(true);
    imageBarButton->setHidden(true);
    if (qqNotificationBtn) {
        qqNotificationBtn->setHidden(true);
        qqNotificationBtn->removeFromSuperview();
        qqNotificationBtn.reset();
    }
}

void YVNewPublishBottomView::doTransformStyle() {
    seperateLine->setHidden(true);
    hideLocationView = true;
    if (newLocationBtn) newLocationBtn->setHidden(true);
}

bool YVNewPublishBottomView::qqReminderOffered() const {
    auto login = YVLoginManager::sharedLoginManager();
    const int64_t type = login->loginType;
    if (type == YVLoginManager::kLoginTypeNone || type == 0) return true;
    if (type != YVLoginManager::kLoginTypeQQ) return false;
    auto user = login->userObject;
    return !(user && user->settings && user->settings->qqremind);
}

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
    auto keep = self<YVNewPublishBottomView>();
    static const char* events[] = {"chooseImgTabBtn", "chooseVoiceTabBtn", "chooseRewardTabBtn"};
    YVStatisticsManager::buttonClickedAtPageExtra(events[tag - 1], fatherViewControllerName, std::nullopt);
    addImageView->setHidden(tag != 1);
    addVoiceView->setHidden(tag != 2);
    addRewardView->setHidden(tag != 3);
    if (auto d = delegate()) d->onBarClicked();
    if (tag == 3) updateScoreButtonsStatus();
    doBottomSelect(tag);
    imageCountLabel->setTextColor(hex(tag == 1 ? "#0c82da" : "#333333"));
    rewardCountLabel->setTextColor(hex(tag == 3 ? "#0c82da" : "#333333"));
}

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

void YVNewPublishBottomView::clearBarChoose() {
    doBottomSelect(0);
    imageCountLabel->setTextColor(hex("#333333"));
    rewardCountLabel->setTextColor(hex("#333333"));
}

// ---- toggles ----

void YVNewPublishBottomView::showToggleToast(const std::string& text) {
    auto center = TMMessageCenter::defaultCenter();
    center->sendMessage(text, true);
    auto parent = superview();
    if (!parent) return;
    const double top = frame().origin.y;
    if (top - parent->bounds().origin.y > 300) return;
    if (auto toast = center->msgView()) {
        const double info = publishInfoView ? publishInfoView->bounds().size.height / 2 : 0;
        toast->setCenter(CGPointMake(toast->center().x, top - info - 30));
    }
}

void YVNewPublishBottomView::onAnonymousBoxClicked(UIButton*) {
    auto keep = self<YVNewPublishBottomView>();
    YVStatisticsManager::buttonClickedAtPageExtra(anonymousButton->isSelected() ? "unAnonymousBtn" : "anonymousBtn",
                                                  fatherViewControllerName, std::nullopt);
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    anonymousButton->setSelected(!anonymousButton->isSelected());
    if (anonymousButton->isSelected()) showToggleToast("匿名开启");
}

void YVNewPublishBottomView::qqNotificationButtonClicked(UIButton*) {
    if (!qqNotificationBtn) return;
    auto keep = self<YVNewPublishBottomView>();
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    qqNotificationBtn->setSelected(!qqNotificationBtn->isSelected());
    if (!qqNotificationBtn->isSelected()) showToggleToast("qq提醒开启");
}

void YVNewPublishBottomView::startCommitMethod() {
    auto login = YVLoginManager::sharedLoginManager();
    auto user = login->userObject;
    const bool remindOff = !(user && user->settings && user->settings->qqremind);
    if (qqNotificationBtn && !qqNotificationBtn->isSelected() && login->loginType == YVLoginManager::kLoginTypeQQ &&
        remindOff) {
        YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(true, true, nullptr);
        YVStatisticsManager::buttonClickedAtPageExtra("qqNotificationOpen", fatherViewControllerName, std::nullopt);
        return;
    }
    YVStatisticsManager::buttonClickedAtPageExtra("qqNotificationClose", fatherViewControllerName, std::nullopt);
}

// ---- pictures ----

std::shared_ptr<UIViewController> YVNewPublishBottomView::composer() const {
    for (UIResponder* r = superviewPointer(); r; r = r->nextResponder())
        if (auto vc = dynamic_cast<UIViewController*>(r)) return vc->self<UIViewController>();
    return nullptr;
}

void YVNewPublishBottomView::onAddImageButtonClicked(UIButton*) {
    YVStatisticsManager::buttonClickedAtPageExtra("addImgBtn", fatherViewControllerName, std::nullopt);
    auto sheet = std::make_shared<UIActionSheet>("", self<YVNewPublishBottomView>(), "取消", "",
                                                 std::vector<std::string>{"从相册选择", "拍照"});
    sheet->actionSheetStyle = UIActionSheetStyle::Default;
    sheet->setDestructiveButtonIndex(2);
    sheet->showInView(self<UIView>());
}

void YVNewPublishBottomView::actionSheetClickedButtonAtIndex(UIActionSheet*, int64_t buttonIndex) {
    if (buttonIndex == 0)
        showLibrary();
    else if (buttonIndex == 1)
        showCamara();
}

void YVNewPublishBottomView::showCamara() {
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
        std::make_shared<UIAlertView>("错误", "该设备不支持拍照", nullptr, "确定")->show();
        return;
    }
    if (bottomViewSystemVersion() >= 7.0 &&
        AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) == AVAuthorizationStatusDenied) {
        std::make_shared<UIAlertView>("", YVLocalizedString(kCameraDeniedMessage), nullptr, "确定")->show();
        return;
    }
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(UIImagePickerControllerSourceType::Camera);
    picker->setDelegate(self<YVNewPublishBottomView>());
    if (auto c = composer()) c->presentViewController(picker, true);
}

void YVNewPublishBottomView::showLibrary() {
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary)) {
        std::make_shared<UIAlertView>("错误", "该设备不支持相册", nullptr, "确定")->show();
        return;
    }
    if (ALAssetsLibrary::authorizationStatus() == ALAuthorizationStatusDenied) {
        std::make_shared<UIAlertView>("错误", kPhotosDeniedMessage, nullptr, "确定")->show();
        return;
    }
    auto me = self<YVNewPublishBottomView>();
    albumController = std::make_shared<PKAAlbumPickerController>();
    albumController->delegate = me;
    albumController->maxPickNumber =
        static_cast<int64_t>(kMaxPictures) - static_cast<int64_t>(selectedImages ? selectedImages->size() : 0);
    auto picker = std::make_shared<PKAImagePickerController>(albumController);
    albumController->parent = picker;
    picker->setPickerDelegate(me);
    if (auto c = composer()) c->presentViewController(picker, true);
}

void YVNewPublishBottomView::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                                const UIImagePickerMediaInfo& info) {
    auto keep = self<YVNewPublishBottomView>();
    if (picker) picker->dismissViewControllerAnimated(true);
    auto picture = TMImageUtility::imageWithCorrectOrientation(info.image(UIImagePickerControllerOriginalImage));
    if (!picture || selectedImages->size() >= kMaxPictures) return;
    selectedImages->push_back(picture);
    updateImagesWithType(1);
}

void YVNewPublishBottomView::pkaImagePickerControllerDidFinishPickingMediaWithInfo(
    PKAImagePickerController* picker, const std::vector<UIImagePickerMediaInfo>& info) {
    auto keep = self<YVNewPublishBottomView>();
    if (auto c = composer()) c->dismissViewControllerAnimated(true);
    for (const auto& record : info) {
        auto picture = record.image(UIImagePickerControllerOriginalImage);
        if (picture && selectedImages->size() < kMaxPictures) selectedImages->push_back(picture);
    }
    updateImagesWithType(0);
}

void YVNewPublishBottomView::pkaImagePickerControllerDidCancel(PKAImagePickerController*) {
    if (auto c = composer()) c->dismissViewControllerAnimated(true);
}

void YVNewPublishBottomView::onCancelAlertClick() {
    if (auto c = composer()) c->dismissViewControllerAnimated(true);
}

void YVNewPublishBottomView::updateImagesWithType(int64_t type) {
    auto& pictures = *selectedImages;
    std::optional<CGRect> firstFree;
    for (size_t i = 0; i < deleteImageButtons.size(); ++i) {
        auto& slot = deleteImageButtons[i];
        if (i < pictures.size() && pictures[i]) {
            slot->setHidden(false);
            if (type != 1) pictures[i] = pictures[i]->imageWithScaleAndOrientation(1, UIImageOrientation::Up);
            const CGSize size = pictures[i]->size();
            const double s = std::min(size.width, size.height);
            slot->setImage(pictures[i]->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 0, s, s)),
                           UIControlStateNormal);
        } else {
            slot->setHidden(true);
            if (!firstFree) firstFree = slot->frame();
        }
    }
    if (pictures.size() >= kMaxPictures) {
        addImageButton->setHidden(true);
    } else {
        addImageButton->setHidden(false);
        if (firstFree) addImageButton->setFrame(*firstFree);
    }
    imageCountLabel->setText(pictures.empty() ? std::string() : std::to_string(pictures.size()));
}

void YVNewPublishBottomView::clearBarCount() {
    selectedImages->clear();
    updateImagesWithType(1);
}

void YVNewPublishBottomView::onDeleteImageButtonClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t index = sender->tag() - 1;
    if (index < 0 || index > 4) {
        TMLogWarn("unexpected picture slot %lld", static_cast<long long>(sender->tag()));
        return;
    }
    auto gallery = std::make_shared<YVPublishGalleryViewController>();
    gallery->images = selectedImages;
    gallery->showingIndex = index;
    auto c = composer();
    if (auto nav = c ? c->navigationController() : nullptr) nav->pushViewController(gallery, true);
}

// ---- reward ----

void YVNewPublishBottomView::markOfferedScore() {
    for (auto& b : scoreButtons()) b->setSelected(offerScore && std::to_string(b->tag()) == *offerScore);
}

void YVNewPublishBottomView::applyScore(int64_t score, bool signedIn) {
    if (signedIn) {
        for (auto& b : scoreButtons()) b->setEnabled(score >= b->tag());
        scoreFixLabel->setHidden(false);
        scoreFixLabel->setText("可悬赏的积分：");
        scoreLabel->setHidden(false);
    }
    scoreLabel->setText(std::to_string(signedIn ? score : 0));
}

void YVNewPublishBottomView::updateScoreButtonsStatus() {
    auto manager = YVUserInfoManager::share();
    manager->setDelegate(nullptr);
    manager->stopRequestUserInfo();
    manager->setDelegate(self<YVNewPublishBottomView>());
    manager->getUserInfoCacheOrNot(true);
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    const int64_t score = user ? user->score : 0;
    applyScore(score, static_cast<bool>(user));
    markOfferedScore();
    if (user && score < 5) {
        scoreNotEnoughInfo->setHidden(false);
        btnGotoScoreRules->setHidden(false);
    }
}

void YVNewPublishBottomView::getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) {
    if (!answer || !answer->user) return;
    applyScore(answer->user->score, true);
}

void YVNewPublishBottomView::onScoreButtonClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t tag = sender->tag();
    if (tag == 5 || tag == 10 || tag == 20 || tag == 50 || tag == 100) {
        offerScore = std::to_string(tag);
    } else {
        TMLogWarn("unexpected reward %lld", static_cast<long long>(tag));
        offerScore.reset();
    }
    YVStatisticsManager::buttonClickedAtPageExtra("reward" + offerScore.value_or("(null)") + "Btn",
                                                  fatherViewControllerName, std::nullopt);
    markOfferedScore();
    rewardCountLabel->setText(offerScore.value_or(""));
}

void YVNewPublishBottomView::onClearOfferButtonClicked(UIButton*) {
    YVStatisticsManager::buttonClickedAtPageExtra("cancelRewardBtn", fatherViewControllerName, std::nullopt);
    offerScore.reset();
    markOfferedScore();
    rewardCountLabel->setText("");
}

void YVNewPublishBottomView::autoScoreButtonClickWithScore(int64_t score) {
    if (score == 5 || score == 10 || score == 20 || score == 50 || score == 100)
        offerScore = std::to_string(score);
    else
        offerScore.reset();
    markOfferedScore();
    rewardCountLabel->setText(offerScore.value_or(""));
}

void YVNewPublishBottomView::GotoScoreRulesController(UIButton*) {
    if (auto d = delegate()) d->gotoScoreRulesController();
}

// ---- voice ----

void YVNewPublishBottomView::recorderViewWithResult(YVRecorderView*, const std::string& result) {
    NSNotificationCenter::defaultCenter().postNotificationName(kVoiceResultNotification,
                                                               std::make_shared<yv::TextObject>(result));
}

void YVNewPublishBottomView::recorderViewWithError(YVRecorderView*, const NSError&) {}

// ---- restoring a rejected post ----

std::optional<std::string> YVNewPublishBottomView::restoreAddressOfPicture(const std::string& entry) {
    if (entry.find('/') == std::string::npos) {
        if (!isPictureId(entry)) return std::nullopt;
        const std::string address = YVDataUtility::getImageURLString(entry);
        return address.empty() ? std::nullopt : std::optional<std::string>(address);
    }
    // An address: only "http://<a configured picture host>/p/<the id's first 7>/<id>".
    const std::string scheme = "http://";
    if (entry.rfind(scheme, 0) != 0) return std::nullopt;
    const std::string rest = entry.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = rest.substr(0, slash);
    const auto& hosts = yv::AppConfig::shared().pictureHosts;
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) return std::nullopt;
    const std::string path = rest.substr(slash);
    if (path.rfind("/p/", 0) != 0) return std::nullopt;
    const size_t idSlash = path.find('/', 3);
    if (idSlash == std::string::npos) return std::nullopt;
    const std::string prefix = path.substr(3, idSlash - 3);
    const std::string id = path.substr(idSlash + 1);
    if (!isPictureId(id) || prefix != yv::Text::utf16Prefix(id, 7)) return std::nullopt;
    return scheme + host + "/p/" + prefix + "/" + id;
}

void YVNewPublishBottomView::restorePictures(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    imageCountLabel->setTextColor(hex("#333333"));
    std::vector<std::string> addresses;
    for (const auto& id : ids) {
        if (addresses.size() >= kMaxPictures) break;
        if (auto address = restoreAddressOfPicture(id))
            addresses.push_back(*address);
        else
            TMLogWarn("picture of a rejected post ignored: %s", id.c_str());
    }
    auto append = yv::weakBind(this, &YVNewPublishBottomView::appendRestoredPicture);
    yv::runInBackground([addresses = std::move(addresses), append] {
        for (const auto& address : addresses) {
            auto operation = HTTPRequestOperation::operationWithRequest(NSURLRequest(address, 30));
            operation->start();
            operation->waitUntilFinished();
            if (operation->error()) continue;
            auto picture = UIImage::imageWithData(operation->responseData());
            if (!picture) continue;
            yv::RunLoop::main().post([append, picture] { append(picture); });
        }
    });
}

void YVNewPublishBottomView::appendRestoredPicture(const std::shared_ptr<UIImage>& picture) {
    if (!picture || selectedImages->size() >= kMaxPictures) return;
    selectedImages->push_back(picture);
    updateImagesWithType(0);
}

void YVNewPublishBottomView::restoreQuestionExtras(const std::optional<std::string>& score, bool anonymous,
                                                   const std::vector<std::string>& images) {
    int64_t points = 0;
    if (score) {
        try {
            points = std::stoll(*score);
        } catch (...) {
            points = 0;
        }
    }
    autoScoreButtonClickWithScore(points);
    anonymousButton->setSelected(anonymous);
    restorePictures(images);
}

void YVNewPublishBottomView::recoverAskExtraInformationWith(const YVUserQuestionObject& question) {
    restoreQuestionExtras(question.score, question.anonymous, question.image);
}

void YVNewPublishBottomView::recoverAskExtraInformationWith(const YVUserCenterQuestionObject& question) {
    restoreQuestionExtras(question.score, question.anonymous, question.image);
}

void YVNewPublishBottomView::recoverAnswerExtraInformationWith(const YVMyAnswerObject& answer) {
    anonymousButton->setSelected(answer.anonymous);
    restorePictures(answer.image);
}

void YVNewPublishBottomView::recoverAnswerExtraInformationWith(const YVUserCenterAnswerObject& answer) {
    anonymousButton->setSelected(answer.anonymous);
    restorePictures(answer.image);
}

// ---- the place ----

void YVNewPublishBottomView::setUpLoCation() {
    if (hideLocationView) return;
    auto me = self<YVNewPublishBottomView>();
    if (!locationManager) {
        locationManager = std::make_shared<CLLocationManager>();
        locationManager->desiredAccuracy = kCLLocationAccuracyNearestTenMeters;
        locationManager->distanceFilter = 10;
        locationManager->setDelegate(me);
    }
    // A fix for the question being written: permission while the application is used is enough.
    if (bottomViewSystemVersion() >= 8.0) locationManager->requestWhenInUseAuthorization();
    locationManager->startUpdatingLocation();

    if (!newLocationBtn) {
        auto on = UIImage::imageNamed("publishBottomPositonBlueIcon.png");
        const CGSize size = on ? on->size() : CGSizeZero;
        newLocationBtn = UIButton::buttonWithType(UIButtonType::Custom);
        newLocationBtn->setImage(on, UIControlStateNormal);
        newLocationBtn->setImage(UIImage::imageNamed("publishBottomPositonGrayIcon.png"), UIControlStateSelected);
        newLocationBtn->setFrame(CGRectMake(bounds().size.width * 0.5, 0, size.width + 20, size.height + 10));
        newLocationBtn->addTarget(me, &YVNewPublishBottomView::locationButtonClicked, UIControlEventTouchUpInside);
        addSubview(newLocationBtn);
    }
    newLocationBtn->setCenter(CGPointMake(anonymousButton->center().x - kToggleSpacing, kToggleRowY));
    dealWithShowLocationBtnAfterSetting();
    if (!observingLocation_) {
        observingLocation_ = true;
        NSNotificationCenter::defaultCenter().addObserver(
            me, kShowLocationNotification,
            yv::weakBind(this, &YVNewPublishBottomView::dealWithShowLocationBtnAfterSetting));
    }
}

void YVNewPublishBottomView::dealWithShowLocationBtnAfterSetting() {
    if (hideLocationView) return;
    if (locationAllowed()) {
        locationEnabled = true;
        // The button follows both the permission and the user's own choice.
        if (newLocationBtn) newLocationBtn->setSelected(!locationInfoShow);
        if (locationManager) locationManager->startUpdatingLocation();
    } else {
        if (newLocationBtn) newLocationBtn->setSelected(true);
        locationEnabled = false;
        lastLocation.reset();
    }
}

void YVNewPublishBottomView::locationButtonClicked(UIButton*) {
    if (!newLocationBtn) return;
    auto keep = self<YVNewPublishBottomView>();
    YVStatisticsManager::buttonClickedAtPageExtra(newLocationBtn->isSelected() ? "closePositionBtn" : "openPositionBtn",
                                                  fatherViewControllerName, std::nullopt);
    if (locationAllowed()) {
        TMMessageCenter::defaultCenter()->cancelAllMessage();
        newLocationBtn->setSelected(!newLocationBtn->isSelected());
        locationInfoShow = !newLocationBtn->isSelected();
        if (!newLocationBtn->isSelected()) showToggleToast("定位开启");
        return;
    }
    newLocationBtn->setSelected(true);
    locationInfoShow = true;
    const char* message = bottomViewSystemVersion() >= 6.0 ? kLocationDeniedMessage : kLocationDeniedMessageBefore6;
    std::make_shared<UIAlertView>("", YVLocalizedString(message), nullptr, "我知道了")->show();
}

std::shared_ptr<YVLocationObject> YVNewPublishBottomView::placeForPost() const {
    if (hideLocationView || !locationEnabled || !locationInfoShow || !lastLocation) return nullptr;
    auto place = YVLocationManager::sharedManager()->getCoordinateStringObject(lastLocation);
    if (place) place->name = lastLocationName;
    return place;
}

void YVNewPublishBottomView::locationManagerDidUpdateLocations(CLLocationManager*,
                                                               const std::vector<CLLocation>& locations) {
    handleFix(locations);
}

void YVNewPublishBottomView::locationManagerDidUpdateToLocationFromLocation(CLLocationManager*,
                                                                            const CLLocation& newLocation,
                                                                            const std::optional<CLLocation>&) {
    handleFix({newLocation});
}

void YVNewPublishBottomView::handleFix(const std::vector<CLLocation>& locations) {
    if (locations.empty()) return;
    auto keep = self<YVNewPublishBottomView>();
    lastLocation = locations.back();
    if (!locationEnabled) return;
    if (locationManager) locationManager->stopUpdatingLocation();
    if (geoProvider) {
        geoProvider->setDelegate(nullptr);
        geoProvider.reset();
    }
    TMParams params;
    params.set("latitude", YVLocationManager::coordinateText(lastLocation->coordinate.latitude));
    params.set("longitude", YVLocationManager::coordinateText(lastLocation->coordinate.longitude));
    geoProvider = std::make_shared<YVDataProvider>("location", params, &YVLocationContainerObject::classInfo());
    geoProvider->setDelegate(keep);
    geoProvider->startRefresh();
}

void YVNewPublishBottomView::locationManagerDidFailWithError(CLLocationManager*, const NSError& error) {
    TMLogInfo("location failed: %s %lld", error.domain.c_str(), static_cast<long long>(error.code));
}

void YVNewPublishBottomView::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                          const std::shared_ptr<TMSerializable>& result) {
    if (!provider || provider != geoProvider.get()) return;
    geoProvider.reset();
    auto answer = std::dynamic_pointer_cast<YVLocationContainerObject>(result);
    if (!answer || !locationEnabled) return;
    lastLocationName = answer->location ? answer->location->name : std::nullopt;
}

void YVNewPublishBottomView::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (!provider || provider != geoProvider.get()) return;
    geoProvider.reset();
    // The bar opened no loading toast; one that shows belongs to its composer.
    TMLogInfo("place name failed: %s %lld", error.domain.c_str(), static_cast<long long>(error.code));
}

void YVNewPublishBottomView::celarProvider() {
    YVUserInfoManager::share()->stopRequestUserInfo();
    if (geoProvider) {
        geoProvider->setDelegate(nullptr);
        geoProvider.reset();
    }
}
