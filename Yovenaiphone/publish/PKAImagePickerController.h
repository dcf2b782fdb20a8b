#pragma once
// The multiple photo picker: a navigation stack of the album list and an album's grid. The
// caller makes the album list (delegate, limit), the picker with it as root, sets the list's
// `parent` to the picker and the picker's delegate to itself, and presents it. The picker never
// dismisses itself: the caller does, after didFinish, didCancel or the album list's
// onCancelAlertClick. Result records: one UIImagePickerMediaInfo per chosen photo, in album
// order, with the media type, the full-screen picture (screen scale, the representation's
// orientation) and the reference URL.
#include <memory>
#include <vector>

#include "Yovenaiphone/publish/PKAAssetSelectionDelegate.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/uikit/UINavigationController.h"

class PKAImagePickerController;
class UITableView;

class PKAImagePickerControllerDelegate : public UINavigationControllerDelegate {
public:
    virtual void pkaImagePickerControllerDidFinishPickingMediaWithInfo(
        PKAImagePickerController* picker, const std::vector<UIImagePickerMediaInfo>& info) = 0;
    virtual void pkaImagePickerControllerDidCancel(PKAImagePickerController* picker) = 0;
};

class PKAImagePickerController : public UINavigationController, public PKAAssetSelectionDelegate {
public:
    using UINavigationController::UINavigationController;

    std::shared_ptr<PKAImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    // Also the navigation controller's own delegate.
    void setPickerDelegate(const std::shared_ptr<PKAImagePickerControllerDelegate>& delegate);

    // The "取消" button's action.
    void cancelImagePicker();
    // The picker's screens lie under its translucent navigation bar from system 7.0 on, as the
    // platform's automatic insets had it: a list of theirs starts below the bar.
    static void insetBelowNavigationBar(UITableView& table);
    // The record of one photo.
    static UIImagePickerMediaInfo recordOfAsset(const ALAsset& asset);

    void selectedAssets(const std::vector<std::shared_ptr<ALAsset>>& assets) override;

private:
    std::weak_ptr<PKAImagePickerControllerDelegate> pickerDelegate_;
};
