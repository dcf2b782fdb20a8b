#pragma once
// The bar under the text box of both composers: everything a post carries besides its text —
// the chosen pictures (at most kMaxPictures), the offered reward, the anonymous flag, the QQ
// reminder wish and the place — and the hold-to-talk voice panel, whose results it posts as
// "getVoiceResultNoti" for the text box.
//
// Two stacked areas (from the interface file "YVNewPublishBottomView"): the strip
// (keyBoardTopView, kStripHeight high) with the tabs (pictures 1, voice 2, reward 3) and, at its
// right end, the toggle row centred 16 points below the bar's top (QQ reminder, anonymous box,
// place button, each 46 points left of the one before); under it keyBoardBottomView with one
// visible panel at a time: five thumbnail slots (tags 1 to 5) and the add button, the voice
// panel, the reward panel (buttons tagged 5, 10, 20, 50, 100).
//
// The place: the bar takes one fix of its own per start and asks the service to name it
// ("location"). The place button shows the place on exactly when location is allowed and the
// user's choice (locationInfoShow) is on, whichever changed last; placeForPost() is what a
// composer may send: nothing while the place is off or unknown. Only when-in-use permission is
// asked for. A failed name request changes nothing on screen (the bar opens no loading toast, so
// it closes none).
//
// Restoring a rejected post takes at most kMaxPictures pictures, only from picture ids (or
// addresses) on the configured picture hosts; pictures are fetched off the main thread and
// appended on it in list order; one that cannot be fetched or read is left out.
//
// The delegate is held weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/publish/PKAAlbumPickerController.h"
#include "Yovenaiphone/publish/PKAImagePickerController.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "Yovenaiphone/widgets/YVRecorderView.h"
#include "platform/clients/CLLocation.h"
#include "platform/clients/CLLocationManager.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UIViewController;
class YVDataProvider;
class YVLocationObject;
class YVUserQuestionObject;
class YVMyAnswerObject;
class YVUserCenterQuestionObject;
class YVUserCenterAnswerObject;

// Both operations are optional.
class YVNewPublishBottomViewDelegate {
public:
    virtual ~YVNewPublishBottomViewDelegate() = default;
    virtual void onBarClicked() {}
    virtual void gotoScoreRulesController() {}
};

class YVNewPublishBottomView : public UIView,
                               public YVUserInfoManagerDelegate,
                               public UIActionSheetDelegate,
                               public UIImagePickerControllerDelegate,
                               public PKAImagePickerControllerDelegate,
                               public PKAAlbumPickerControllerDelegate,
                               public CLLocationManagerDelegate,
                               public TMDataProviderDelegate,
                               public YVRecorderViewDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVNewPublishBottomView";
    static constexpr size_t kMaxPictures = 5;
    static constexpr double kStripHeight = 32;
    static constexpr double kPanelHeight = 200;
    static constexpr double kToggleRowY = 16;
    static constexpr double kToggleSpacing = 46;
    static constexpr const char* kVoiceResultNotification = "getVoiceResultNoti";
    static constexpr const char* kShowLocationNotification = "showLocationBtnAfterSetting";
    static constexpr const char* kLocationDeniedMessage =
        "打开手机中【设置>隐私>定位服务>悠维】，允许“悠维”确定您的位置";
    static constexpr const char* kLocationDeniedMessageBefore6 =
        "打开手机中【设置>定位服务>悠维】功能，允许“悠维”确定您的位置";
    static constexpr const char* kCameraDeniedMessage =
        "您的相机服务未开启，请将手机中【设置>隐私>相机>悠维】定位按钮开启，以便获取该地区的问题。";
    static constexpr const char* kPhotosDeniedMessage =
        "没有权限访问您的照片，请进入“系统设置>隐私>照片”开通访问权限。";

    // The bar as the interface file holds it, set up (awakeFromNib), 320 points wide.
    static std::shared_ptr<YVNewPublishBottomView> loadFromInterfaceFile();
    explicit YVNewPublishBottomView(yv::InterfaceFile file);
    ~YVNewPublishBottomView() override;

    std::shared_ptr<YVNewPublishBottomViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVNewPublishBottomViewDelegate>& d) { delegate_ = d; }

    // ---- what the composers read ----
    // The chosen pictures; the same list object goes to the gallery, which deletes in place.
    std::shared_ptr<std::vector<std::shared_ptr<UIImage>>> selectedImages;
    std::vector<std::shared_ptr<UIButton>> deleteImageButtons;  // slots, tags 1 to 5
    std::shared_ptr<UIButton> addImageButton;
    std::shared_ptr<UIButton> imageBarButton, voiceBarButton, rewardBarButton;
    std::shared_ptr<UIButton> score5Button, score10Button, score20Button, score50Button, score100Button;
    std::shared_ptr<UILabel> scoreLabel;
    std::shared_ptr<UIView> keyBoardTopView, keyBoardBottomView;
    std::shared_ptr<UIButton> anonymousButton;
    std::optional<std::string> offerScore;
    std::shared_ptr<UIButton> qqNotificationBtn;
    // The place.
    std::shared_ptr<CLLocationManager> locationManager;
    std::optional<CLLocation> lastLocation;
    std::optional<std::string> lastLocationName;
    std::shared_ptr<YVDataProvider> geoProvider;
    bool locationEnabled = false;
    bool locationInfoShow = true;
    // The place a post may carry: coordinates and name of the fix while the place is on; null
    // while it is off, not allowed or not yet known.
    std::shared_ptr<YVLocationObject> placeForPost() const;

    // ---- the interface file's other views (tests read them) ----
    std::shared_ptr<UIView> addImageView, addVoiceView, addRewardView;
    std::shared_ptr<UIView> topBGView, seperateLine, seperateLine2, bigBackgroundView;
    std::shared_ptr<UIImageView> arrow1, arrow2, arrow3;
    std::shared_ptr<UILabel> imageCountLabel, rewardCountLabel, scoreFixLabel, scoreNotEnoughInfo;
    std::shared_ptr<UIButton> btnGotoScoreRules, clearOfferButton;
    std::shared_ptr<UIView> publishInfoView;  // nothing makes it
    std::shared_ptr<UIButton> newLocationBtn;
    std::shared_ptr<YVRecorderView> recorderView;
    std::shared_ptr<PKAAlbumPickerController> albumController;
    std::string fatherViewControllerName;
    bool hideLocationView = false;

    // ---- operations of the composers ----
    void awakeFromNib();
    void initPublishAnswerStyle();
    void initPublishCommentStyle();
    void doTransformStyle();
    void setUpLoCation();
    void dealWithShowLocationBtnAfterSetting();
    void showBottomAnonymousBtn(bool show);
    void updateImagesWithType(int64_t type);
    void updateScoreButtonsStatus();
    void clearBarChoose();
    void clearBarCount();
    // A rejected post's reward ("score", read as an integer), anonymous flag and pictures, from
    // the record of "my questions" / "my answers" or of the message box.
    void recoverAskExtraInformationWith(const YVUserQuestionObject& question);
    void recoverAskExtraInformationWith(const YVUserCenterQuestionObject& question);
    void recoverAnswerExtraInformationWith(const YVMyAnswerObject& answer);
    void recoverAnswerExtraInformationWith(const YVUserCenterAnswerObject& answer);
    void startCommitMethod();
    void celarProvider();
    void refreshButtonsPosition();
    void autoScoreButtonClickWithScore(int64_t score);

    // ---- actions ----
    void addImageBtnClick(UIButton* sender);
    void addVoiceBtnClick(UIButton* sender);
    void addRewardBtnClick(UIButton* sender);
    void onAnonymousBoxClicked(UIButton* sender);
    void qqNotificationButtonClicked(UIButton* sender);
    void locationButtonClicked(UIButton* sender);
    void onAddImageButtonClicked(UIButton* sender);
    void onDeleteImageButtonClicked(UIButton* sender);
    void onScoreButtonClicked(UIButton* sender);
    void onClearOfferButtonClicked(UIButton* sender);
    void GotoScoreRulesController(UIButton* sender);
    void showCamara();
    void showLibrary();

    // The address a restore fetches a picture id (or address) from, or nothing for an entry that
    // is not a picture of the configured picture hosts.
    static std::optional<std::string> restoreAddressOfPicture(const std::string& entry);

    // ---- callbacks ----
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void pkaImagePickerControllerDidFinishPickingMediaWithInfo(
        PKAImagePickerController* picker, const std::vector<UIImagePickerMediaInfo>& info) override;
    void pkaImagePickerControllerDidCancel(PKAImagePickerController* picker) override;
    void onCancelAlertClick() override;
    void getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) override;
    void locationManagerDidUpdateLocations(CLLocationManager* manager,
                                           const std::vector<CLLocation>& locations) override;
    void locationManagerDidUpdateToLocationFromLocation(CLLocationManager* manager, const CLLocation& newLocation,
                                                        const std::optional<CLLocation>& oldLocation) override;
    void locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void recorderViewWithResult(YVRecorderView* view, const std::string& result) override;
    void recorderViewWithError(YVRecorderView* view, const NSError& error) override;

private:
    void buildInterfaceFile();
    void selectTab(int64_t tag);
    void doBottomSelect(int64_t tag);
    void showToggleToast(const std::string& text);
    void applyScore(int64_t score, bool signedIn);
    void markOfferedScore();
    void restorePictures(const std::vector<std::string>& ids);
    void restoreQuestionExtras(const std::optional<std::string>& score, bool anonymous,
                               const std::vector<std::string>& images);
    void appendRestoredPicture(const std::shared_ptr<UIImage>& picture);
    void handleFix(const std::vector<CLLocation>& locations);
    bool qqReminderOffered() const;
    // The composer: the controller whose view holds the bar.
    std::shared_ptr<UIViewController> composer() const;
    std::vector<std::shared_ptr<UIButton>> scoreButtons() const;

    std::weak_ptr<YVNewPublishBottomViewDelegate> delegate_;
    bool observingLocation_ = false;
};
