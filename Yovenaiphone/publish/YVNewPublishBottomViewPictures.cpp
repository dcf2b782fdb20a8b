// The picture panel: adding pictures from the albums or the camera, and the thumbnails.
#include <algorithm>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMImageUtility.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVPublishGalleryViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/clients/ALAssetsLibrary.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

// Climbs the responder chain from the superview and returns the first controller met. The result
// is null while the bar is in no view or no controller is above it, so callers check it.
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

// The indices follow the order of the titles given in onAddImageButtonClicked, so the two must
// change together. Any other index, such as cancel, does nothing.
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
    // The permission is looked up only from system 7.0 on. Only an explicit denial stops here; a
    // user who has not been asked yet goes on to the picker.
    if (yv::DeviceProfile::current().systemVersionNumber() >= 7.0 &&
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
    // Offers only the room that is left: with 2 pictures chosen, 5 - 2 = 3 may be picked. Both
    // sides are cast to signed so the subtraction cannot wrap around.
    albumController->maxPickNumber =
        static_cast<int64_t>(kMaxPictures) - static_cast<int64_t>(selectedImages ? selectedImages->size() : 0);
    // The two controllers refer to each other, so the album controller is made first, handed to
    // the picker, and given its parent afterwards.
    auto picker = std::make_shared<PKAImagePickerController>(albumController);
    albumController->parent = picker;
    picker->setPickerDelegate(me);
    if (auto c = composer()) c->presentViewController(picker, true);
}

// Takes one camera picture. The picker is closed first, so it goes away even when the picture is
// unreadable or the list is already full and nothing is added.
void YVNewPublishBottomView::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                                const UIImagePickerMediaInfo& info) {
    auto keep = self<YVNewPublishBottomView>();
    if (picker) picker->dismissViewControllerAnimated(true);
    auto picture = TMImageUtility::imageWithCorrectOrientation(info.image(UIImagePickerControllerOriginalImage));
    if (!picture || selectedImages->size() >= kMaxPictures) return;
    selectedImages->push_back(picture);
    // Type 1 because the orientation was already corrected above, so the pictures need no
    // redrawing.
    updateImagesWithType(1);
}

void YVNewPublishBottomView::pkaImagePickerControllerDidFinishPickingMediaWithInfo(
    PKAImagePickerController* picker, const std::vector<UIImagePickerMediaInfo>& info) {
    auto keep = self<YVNewPublishBottomView>();
    if (auto c = composer()) c->dismissViewControllerAnimated(true);
    for (const auto& record : info) {
        auto picture = record.image(UIImagePickerControllerOriginalImage);
        // The limit is checked for each picture, whatever the picker returned: with 4 chosen and 3
        // delivered, the first readable one is added and the rest are dropped.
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

// Brings slots, add button and count in line with the list; call it after every change to
// selectedImages. Slot i shows picture i. With 2 pictures, slots 1 and 2 are visible, the add
// button moves to the third slot at x = 134 and the count reads 2. With 5 the add button is
// hidden.
void YVNewPublishBottomView::updateImagesWithType(int64_t type) {
    auto& pictures = *selectedImages;
    std::optional<CGRect> firstFree;
    for (size_t i = 0; i < deleteImageButtons.size(); ++i) {
        auto& slot = deleteImageButtons[i];
        if (i < pictures.size() && pictures[i]) {
            slot->setHidden(false);
            // For types other than 1 each picture is replaced by an upright copy at scale 1. This
            // changes the shared list itself, including pictures added earlier.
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
        // Shown again explicitly, because a previous call with five pictures may have hidden it.
        addImageButton->setHidden(false);
        if (firstFree) addImageButton->setFrame(*firstFree);
    }
    // An empty text instead of 0 keeps the tab plain when nothing is chosen.
    imageCountLabel->setText(pictures.empty() ? std::string() : std::to_string(pictures.size()));
}

// Empties the list in place and does not replace it, so anyone holding the same list object sees
// it empty too.
void YVNewPublishBottomView::clearBarCount() {
    selectedImages->clear();
    updateImagesWithType(1);
}

// Deletes nothing itself: it opens the gallery at the tapped picture, tag 3 giving index 2. The
// accepted range 0 to 4 matches kMaxPictures and has to change with it.
void YVNewPublishBottomView::onDeleteImageButtonClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t index = sender->tag() - 1;
    if (index < 0 || index > 4) {
        TMLogWarn("unexpected picture slot %lld", static_cast<long long>(sender->tag()));
        return;
    }
    auto gallery = std::make_shared<YVPublishGalleryViewController>();
    // Passes the same list object, not a copy, so pictures removed in the gallery are gone from
    // the post as well. The slots here show that only after the next updateImagesWithType.
    gallery->images = selectedImages;
    gallery->showingIndex = index;
    auto c = composer();
    // Without a composer or a navigation controller the tap has no effect.
    if (auto nav = c ? c->navigationController() : nullptr) nav->pushViewController(gallery, true);
}
