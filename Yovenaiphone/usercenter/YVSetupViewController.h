#pragma once
// The personal settings screen ("个人设置"): the signed-in user's profile as the service
// describes it, in a fixed table of two sections — photo and name, gender, region, introduction;
// then the expertise keywords — each row opening its editor. The screen never changes the
// profile itself: each editor posts "needUpdateUserInfo" after an accepted change, on which the
// screen fetches the record again, redraws its rows, stores the record in the login manager and
// posts "infoChanged".
//
// Made with plain construction and pushed by the my tab; needs nothing set before. Each fetch
// replaces the previous one, whose answer is then dropped, so an older answer never overwrites a
// newer one. An answer without a user ends the cover with "数据错误，请稍候重试."; a request
// error of code 1 shows the login manager's stored record as if fetched; any other error ends
// the cover with its description. The photo row offers the album and the camera; the picked
// picture is cropped and uploaded on the picker's own stack (YVCropImageViewController).
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/usercenter/YVCropImageViewController.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

class TMFixedTableView;
class YVAvatarView;
class YVFixedTableViewCell;
class YVKeywordSetupCell;
class YVNavigationBar;
class YVUserInfoProvider;
class YVUserObject;

class YVSetupViewController : public UIViewController,
                              public TMDataProviderDelegate,
                              public UIActionSheetDelegate,
                              public UIImagePickerControllerDelegate,
                              public UINavigationControllerDelegate,
                              public YVCropImageViewControllerDelegate,
                              public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "个人设置";
    static constexpr const char* kLoading = "加载中";
    static constexpr const char* kNoUser = "数据错误，请稍候重试.";
    static constexpr const char* kEditHint = "点击编辑";
    static constexpr const char* kInfoChangedNotification = "infoChanged";
    static constexpr int64_t kStoredRecordErrorCode = 1;

    YVSetupViewController();
    ~YVSetupViewController() override;

    std::shared_ptr<TMFixedTableView> fixedTableView;
    std::shared_ptr<YVUserInfoProvider> provider;
    std::shared_ptr<YVUserObject> userObj;
    std::shared_ptr<UIImagePickerController> picker;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<YVAvatarView> avatarView;
    std::shared_ptr<YVKeywordSetupCell> keywordCell;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void refreshData();
    void onAvatarClicked();
    void onGenderClicked();
    void onLocationClicked();
    void onIntroductionClicked();
    void onKeywordClicked();
    void showCamara();
    void showLibrary();
    void cancelImagePicker();
    void pushChildController(const std::shared_ptr<UIViewController>& controller);

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void navigationControllerWillShowViewControllerAnimated(UINavigationController* navigationController,
                                                            UIViewController* viewController, bool animated) override;
    void cropCanceled(YVCropImageViewController* controller) override;
    void cropFinished(YVCropImageViewController* controller) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

private:
    // Builds the rows from a record, stores it and announces it.
    void showUser(const std::shared_ptr<YVUserObject>& user);
    void presentPicker(UIImagePickerControllerSourceType source);
};
