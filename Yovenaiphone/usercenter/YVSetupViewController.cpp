/*
 * Shows the signed-in user's profile as a table of rows, each opening an editor or the photo
 * picker. refreshData starts a fetch, the provider's callbacks pick the record to show, and
 * showUser rebuilds the rows, keeps the record for the editors and passes it on to the login
 * manager and to observers. A notification asking for new user information starts the same fetch
 * again. The photo path runs from the action sheet through the picker to a crop screen pushed
 * inside the picker. The provider member also serves as the mark of the latest request, so
 * callbacks compare their sender with it.
 */
#include "Yovenaiphone/usercenter/YVSetupViewController.h"

#include "TMCommon/TMUI/TMFixedTableView.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"
#include "Yovenaiphone/usercenter/YVGenderSetupViewController.h"
#include "Yovenaiphone/usercenter/YVIntroductionSetupViewController.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupCell.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "Yovenaiphone/usercenter/YVLocationSetupViewController.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "Yovenaiphone/widgets/YVAvatarView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr const char* kSetupCameraDenied = "请在iphone的“设置-隐私-相机”选项中，允许悠维访问您的相机";

// A row with its title, the screen as the target of its action, arrow kept, white background.
template <class Action>
std::shared_ptr<YVFixedTableViewCell> setupRow(const std::shared_ptr<YVFixedTableViewCell>& cell, const char* title,
                                               double height, Action action,
                                               const std::shared_ptr<YVSetupViewController>& target) {
    // The photo row passes no title and leaves the first label untouched.
    if (title) cell->firstLabel->setText(title);
    cell->height = height;
    cell->setAccessoryEnabled(true);
    cell->setBackgroundColor(UIColor::whiteColor());
    // The action is a member function of the screen, called on the target when the row is
    // selected.
    cell->setSelectingActionOnTarget(action, target);
    return cell;
}

// The value of a text row: the hint for an empty or absent value.
void setupValue(YVFixedTableViewCell& cell, const std::optional<std::string>& value) {
    // An empty string is treated like an absent value, so the row shows its placeholder instead of
    // a blank.
    if (value && !value->empty())
        cell.detailTextLabel()->setText(*value);
    else
        cell.showDetailPlaceHolder();
}
}  // namespace

YVSetupViewController::YVSetupViewController() = default;

// Ends the observation that viewDidLoad starts.
YVSetupViewController::~YVSetupViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void YVSetupViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<YVSetupViewController>();
    const CGSize size = root->bounds().size;
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    const bool seven = YVSystemVersionAtLeast7();
    fixedTableView = std::make_shared<TMFixedTableView>(CGRectMake(0, seven ? 49 : 29, size.width, size.height - 44),
                                                        seven ? UITableViewStyle::Grouped : UITableViewStyle::Plain);
    fixedTableView->scrollEnabled = true;
    fixedTableView->setBackgroundView(nullptr);
    fixedTableView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    fixedTableView->heightForHeader = 10;
    fixedTableView->heightForFooter = 5;
    // Stays hidden until the first answer, good or bad, so that no empty table shows while
    // loading.
    fixedTableView->setHidden(true);
    root->addSubview(fixedTableView);
    // The table must exist before this call, because showUser uses fixedTableView without a null
    // check.
    refreshData();
    // A post of this notification fetches the whole record again, and the rows are rebuilt from
    // the answer.
    NSNotificationCenter::defaultCenter().addObserver(me, YVProfileUpdate::kNeedUpdateUserInfoNotification,
                                                      yv::weakBind(this, &YVSetupViewController::refreshData));

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord("返回", kTitle, me);
    // Added after the table, so the bar lies above it where the two overlap.
    root->addSubview(navigationBar);
}

void YVSetupViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Reported on each appearance, so coming back from an editor counts as entering the page
    // again.
    YVStatisticsManager::enterPageExtra("setupViewController", std::nullopt);
}

void YVSetupViewController::refreshData() {
    // Cuts the previous request off from this screen, so that its answer cannot be taken for the
    // new one's.
    if (provider) provider->setDelegate(nullptr);
    // The member is replaced before the request starts, because the callbacks accept an answer
    // only from the provider held here.
    provider = YVUserInfoProvider::create();
    provider->setDelegate(self<YVSetupViewController>());
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(std::string(kLoading));
}

void YVSetupViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                         const std::shared_ptr<TMSerializable>& result) {
    // Only the answer to the latest request counts: an older one arriving late would put back
    // the profile as it was before the newer change.
    if (!from || from != provider.get()) return;
    // Shown even when the answer holds no user; the table then keeps the rows it had, or none
    // before the first success.
    if (fixedTableView) fixedTableView->setHidden(false);
    auto answer = std::dynamic_pointer_cast<YVUserContainerObject>(result);
    if (!answer || !answer->user) return YVLoadingCoverManager::defaultManager()->dismissLoadingWithContent(kNoUser);
    showUser(answer->user);
}

void YVSetupViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    // The failure of a replaced request is dropped as well, so it can neither end the newer
    // request's cover nor show its error.
    if (!from || from != provider.get()) return;
    if (fixedTableView) fixedTableView->setHidden(false);
    auto cover = YVLoadingCoverManager::defaultManager();
    // One error code means that the login manager's record may stand in for the answer; for other
    // errors the cover ends with the error's own text and the rows stay as they are.
    if (error.code != kStoredRecordErrorCode) return cover->dismissLoadingWithContent(error.localizedDescription);
    auto stored = YVLoginManager::sharedLoginManager()->userObject;
    if (!stored) return cover->dismissLoadingWithContent(kNoUser);
    // The stored record takes the same path as a fresh one, including the update of the login
    // manager and the notification.
    showUser(stored);
}

// Rebuilds all rows from the record instead of changing the old ones, so nothing of an earlier
// profile remains. The user must not be null; both callbacks check this first.
void YVSetupViewController::showUser(const std::shared_ptr<YVUserObject>& user) {
    auto me = self<YVSetupViewController>();
    auto photo =
        setupRow(std::make_shared<YVFixedTableViewCell>(), nullptr, 95, &YVSetupViewController::onAvatarClicked, me);
    photo->secondLabel->setText(user->name.value_or(""));
    CGRect nameFrame = photo->secondLabel->frame();
    // Centres the name in the row of 95: a label 21 high goes to (95 − 21) / 2 = 37.
    nameFrame.origin.y = (95 - nameFrame.size.height) / 2;
    photo->secondLabel->setFrame(nameFrame);
    // A square of 65 with 15 above and below fills the row's height of 95.
    avatarView = std::make_shared<YVAvatarView>(CGRectMake(15, 15, 65, 65));
    avatarView->startLoad(user->photo);
    photo->contentView()->addSubview(avatarView);

    auto gender =
        setupRow(std::make_shared<YVFixedTableViewCell>(), "性别", 48, &YVSetupViewController::onGenderClicked, me);
    setupValue(*gender, user->gender);
    auto region =
        setupRow(std::make_shared<YVFixedTableViewCell>(), "地区", 48, &YVSetupViewController::onLocationClicked, me);
    setupValue(*region, user->location);
    auto introduction = setupRow(std::make_shared<YVFixedTableViewCell>(), "简介", 48,
                                 &YVSetupViewController::onIntroductionClicked, me);
    introduction->setPosition(2);
    // This row does not use setupValue: an absent introduction gets the edit hint in grey, and a
    // present one is shown as it stands.
    if (!user->introduction) {
        introduction->detailTextLabel()->setText(kEditHint);
        introduction->detailTextLabel()->setTextColor(colorFromHexString("#999999"));
    } else {
        introduction->detailTextLabel()->setText(*user->introduction);
    }

    keywordCell = YVKeywordSetupCell::create();
    keywordCell->firstLabel->setText("擅长关键词");
    keywordCell->setKeywords(user->keyword);
    keywordCell->setAccessoryEnabled(true);
    keywordCell->setBackgroundColor(UIColor::whiteColor());
    keywordCell->setSelectingActionOnTarget(&YVSetupViewController::onKeywordClicked, me);

    // Replaces all sections at once: the four profile rows first, then the keyword row in a
    // section of its own. The table shows them after the reload.
    fixedTableView->setFixedSections({{photo, gender, region, introduction}, {keywordCell}});
    fixedTableView->reloadData();

    // The editors take their starting values from this record.
    userObj = user;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // The login manager is updated before the post, so observers that read it find the new record.
    YVLoginManager::sharedLoginManager()->updateUserData(user);
    // This must stay a different notification from the one observed in viewDidLoad: that one calls
    // refreshData, whose answer leads back here, and the two would run in a loop.
    NSNotificationCenter::defaultCenter().postNotificationName(kInfoChangedNotification);
}

void YVSetupViewController::onAvatarClicked() {
    YVStatisticsManager::buttonClickedAtPageExtra("avatarSettingBtn", "SettingViewController", std::nullopt);
    // The order of the two choices fixes the indexes tested in actionSheetClickedButtonAtIndex: 0
    // is the album, 1 is the camera. Reordering the list means changing both places.
    auto sheet = std::make_shared<UIActionSheet>("", self<YVSetupViewController>(), "取消", "",
                                                 std::vector<std::string>{"从相册选择", "拍照"});
    sheet->setDestructiveButtonIndex(2);
    sheet->showInView(view());
}

// Other indexes, cancelling among them, do nothing.
void YVSetupViewController::actionSheetClickedButtonAtIndex(UIActionSheet*, int64_t buttonIndex) {
    if (buttonIndex == 0) return showLibrary();
    if (buttonIndex == 1) return showCamara();
}

void YVSetupViewController::showCamara() {
    // Checked before the picker is made, because UIKit does not accept a source type that the
    // device lacks.
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
        std::make_shared<UIAlertView>("错误", "该设备不支持拍照", nullptr, "确定")->show();
        return;
    }
    // The version test comes first because the authorization query exists only from system 7 on;
    // && keeps older systems from reaching it. Only an explicit denial stops here, and a user who
    // has not been asked yet goes on to the picker.
    if (YVSystemVersionAtLeast7() &&
        AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) == AVAuthorizationStatusDenied) {
        std::make_shared<UIAlertView>("", kSetupCameraDenied, nullptr, "确定")->show();
        return;
    }
    presentPicker(UIImagePickerControllerSourceType::Camera);
}

void YVSetupViewController::showLibrary() {
    // The same check as for the camera, but with no look at the permission for photos.
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary)) {
        std::make_shared<UIAlertView>("错误", "该设备不支持相册", nullptr, "确定")->show();
        return;
    }
    presentPicker(UIImagePickerControllerSourceType::PhotoLibrary);
}

void YVSetupViewController::presentPicker(UIImagePickerControllerSourceType source) {
    // A new picker is made for each choice and kept in the member, where cancelImagePicker finds
    // it.
    picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(source);
    picker->navigationBar()->setBarStyle(UIBarStyle::Default);
    picker->navigationBar()->setTranslucent(false);
    // UIKit's picker is a navigation controller, so this one delegate receives both the chosen
    // image and the calls about the screens the picker is going to show.
    picker->setDelegate(self<YVSetupViewController>());
    presentViewController(picker, true);
}

void YVSetupViewController::cancelImagePicker() {
    if (picker) picker->dismissViewControllerAnimated(true);
}

// Runs before a screen appears in the picker's navigation and gives it this screen's own cancel
// button, which leads to cancelImagePicker.
void YVSetupViewController::navigationControllerWillShowViewControllerAnimated(UINavigationController* navigation,
                                                                               UIViewController* shown, bool) {
    if (!navigation || !shown) return;
    navigation->setNavigationBarHidden(false, false);
    auto cancel = UIButton::buttonWithType(UIButtonType::Custom);
    cancel->setFrame(CGRectMake(274, 7, 47, 30));
    cancel->setTitle("取消", UIControlStateNormal);
    cancel->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    cancel->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    cancel->addTarget(self<YVSetupViewController>(), &YVSetupViewController::cancelImagePicker,
                      UIControlEventTouchUpInside);
    // The item on top of the bar is preferred; when the bar has none yet, the button goes to the
    // item of the screen about to appear.
    if (auto top = navigation->navigationBar()->topItem())
        top->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(cancel));
    else
        shown->navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(cancel));
}

void YVSetupViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* from,
                                                                               const UIImagePickerMediaInfo& info) {
    if (!from) return;
    // The original image goes to the crop screen, which is pushed on the picker's own stack, so
    // the picker stays presented until cropFinished.
    auto crop = std::make_shared<YVCropImageViewController>();
    crop->delegate = std::static_pointer_cast<YVCropImageViewControllerDelegate>(self<YVSetupViewController>());
    crop->updateTargetImage(info.image(UIImagePickerControllerOriginalImage));
    from->pushViewController(crop, true);
}

// Cancelling the crop changes nothing in this screen and does not dismiss the picker from here.
void YVSetupViewController::cropCanceled(YVCropImageViewController*) {}

// Closes the picker and no more: the avatar row keeps its picture until showUser builds the rows
// again.
void YVSetupViewController::cropFinished(YVCropImageViewController*) {
    // The picker was presented by this screen, so this screen dismisses it (the platform layer
    // does not hand a presentation up to the navigation controller).
    if (presentedViewController())
        dismissViewControllerAnimated(true);
    else if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
}

void YVSetupViewController::onGenderClicked() {
    auto editor = std::make_shared<YVGenderSetupViewController>();
    // Before a profile has been shown there is no record, and the editor opens without a preset
    // value. The location and introduction editors are handled the same way.
    if (userObj) editor->selectedGender = userObj->gender;
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void YVSetupViewController::onLocationClicked() {
    auto editor = std::make_shared<YVLocationSetupViewController>();
    if (userObj) editor->selectedLocation = userObj->location;
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void YVSetupViewController::onIntroductionClicked() {
    auto editor = std::make_shared<YVIntroductionSetupViewController>();
    if (userObj) editor->introduction = userObj->introduction;
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void YVSetupViewController::onKeywordClicked() {
    YVStatisticsManager::buttonClickedAtPageExtra("keyWordSetUpCell", "SettingViewController", std::nullopt);
    auto editor = std::make_shared<YVKeywordSetupViewController>();
    // The keywords are copied into the editor's own list, so adding or removing some there leaves
    // the list in userObj unchanged.
    if (userObj) editor->keywords.insert(editor->keywords.end(), userObj->keyword.begin(), userObj->keyword.end());
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void YVSetupViewController::pushChildController(const std::shared_ptr<UIViewController>& controller) {
    if (auto nav = navigationController()) nav->pushViewController(controller, true);
}

bool YVSetupViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Leaving stops the running request and detaches the screen, so a late answer cannot update
    // the login manager or post a notification from a screen that is gone.
    if (provider) {
        provider->stopRefresh();
        provider->setDelegate(nullptr);
        provider.reset();
    }
    // With the delegate removed no callback will take the cover away, so it is dismissed here.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
