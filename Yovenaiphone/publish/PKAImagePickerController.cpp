/*
 * Turns the photos chosen in the grid into info records and hands them, or a cancel, to the
 * picker's delegate. The delegate is held weakly, so both ways out look it up afresh and cope with
 * its absence. The inset helper is static and works on a table the caller passes in.
 */
#include "Yovenaiphone/publish/PKAImagePickerController.h"

#include <nlohmann/json.hpp>

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/clients/ALAsset.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"

void PKAImagePickerController::setPickerDelegate(const std::shared_ptr<PKAImagePickerControllerDelegate>& delegate) {
    pickerDelegate_ = delegate;
    setDelegate(delegate);
}

void PKAImagePickerController::cancelImagePicker() {
    // The delegate may let go of the picker during the call; this reference keeps it alive until
    // the call returns.
    auto keep = self<PKAImagePickerController>();
    if (auto d = pickerDelegate()) d->pkaImagePickerControllerDidCancel(this);
}

UIImagePickerMediaInfo PKAImagePickerController::recordOfAsset(const ALAsset& asset) {
    UIImagePickerMediaInfo record;
    const auto type = asset.valueForProperty(ALAssetPropertyType);
    record.set(UIImagePickerControllerMediaType, type.is_string() ? type.get<std::string>() : std::string());
    auto representation = asset.defaultRepresentation();
    if (auto full = representation ? representation->fullScreenImage() : nullptr) {
        const auto orientation = static_cast<UIImageOrientation>(static_cast<int>(representation->orientation()));
        record.set(UIImagePickerControllerOriginalImage,
                   full->imageWithScaleAndOrientation(UIScreen::mainScreen()->scale(), orientation));
    }
    const auto urls = asset.valueForProperty(ALAssetPropertyURLs);
    // Just the first URL is taken; an asset without one gives a record without the reference key.
    if (urls.is_object() && !urls.empty() && urls.begin()->is_string())
        record.set(UIImagePickerControllerReferenceURL, urls.begin()->get<std::string>());
    return record;
}

void PKAImagePickerController::selectedAssets(const std::vector<std::shared_ptr<ALAsset>>& assets) {
    auto keep = self<PKAImagePickerController>();
    auto d = pickerDelegate();
    if (!d) {
        popToRootViewControllerAnimated(false);
        return;
    }
    std::vector<UIImagePickerMediaInfo> records;
    // Null entries are skipped, so there can be fewer records than assets. An empty choice still
    // reports, with an empty list.
    for (const auto& asset : assets)
        if (asset) records.push_back(recordOfAsset(*asset));
    d->pkaImagePickerControllerDidFinishPickingMediaWithInfo(this, records);
}

void PKAImagePickerController::insetBelowNavigationBar(UITableView& table) {
    const double top = YVSystemVersionAtLeast7() ? YVTopBarHeight() : 0;
    UIEdgeInsets inset = table.contentInset();
    // An inset already in place means the list was set up before, and its scroll position is kept.
    // Otherwise a top of 64 gives inset 64 and offset -64, so the first row starts at the bar's
    // lower edge.
    if (inset.top == top) return;
    inset.top = top;
    table.setContentInset(inset);
    table.setContentOffset(CGPointMake(0, -top));
}
