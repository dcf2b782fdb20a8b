/*
 * Shows one row of photos and turns taps into choices. setAssets binds the photos and makes this
 * cell their mom; layoutSubviews and cellTapped share squareAt, so what is drawn and what reacts
 * to a tap coincide. A tap goes through PKAAsset::setSelected to the grid, which may refuse it
 * with unselect and so call back into assetSelectedChanged here.
 */
#include "Yovenaiphone/publish/PKAAssetCell.h"

#include "platform/clients/ALAsset.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"

namespace {
// The square at index 2 spans x 158 to 233, leaving a gap of 4 points before the next at 237.
CGRect squareAt(size_t i) { return CGRectMake(PKAAssetCell::kPitch * i, 2, PKAAssetCell::kSide, PKAAssetCell::kSide); }
}  // namespace

PKAAssetCell::PKAAssetCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {}

// The recognizer needs a shared pointer to the cell as its target, which does not exist yet inside
// the constructor.
std::shared_ptr<PKAAssetCell> PKAAssetCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<PKAAssetCell>(reuseIdentifier);
    cell->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(cell, &PKAAssetCell::cellTapped));
    cell->setAccessibilityLabel("照片");
    return cell;
}

void PKAAssetCell::setAssets(std::vector<std::shared_ptr<PKAAsset>> assets) {
    // Only links that still point here are cleared, as another cell may already have taken the
    // photo over. This runs before the new links are set, so a photo in both lists keeps its mom.
    for (auto& old : rowAssets_)
        if (old->mom.lock().get() == this) old->mom.reset();
    rowAssets_ = std::move(assets);
    auto me = self<PKAAssetCell>();
    for (auto& asset : rowAssets_) asset->mom = me;
    // All views come off first and only the needed ones return, so a shorter row shows no
    // leftovers. The arrays never shrink here; spare views wait for reuse.
    for (auto& v : imageViewArray) v->removeFromSuperview();
    for (auto& v : overlayViewArray) v->removeFromSuperview();
    for (size_t i = 0; i < rowAssets_.size(); ++i) {
        if (i >= imageViewArray.size()) imageViewArray.push_back(std::make_shared<UIImageView>());
        if (i >= overlayViewArray.size())
            overlayViewArray.push_back(std::make_shared<UIImageView>(UIImage::imageNamed("maskPublishImage.png")));
        imageViewArray[i]->setImage(rowAssets_[i]->asset ? rowAssets_[i]->asset->thumbnail() : nullptr);
        overlayViewArray[i]->setHidden(!rowAssets_[i]->selected());
        addSubview(imageViewArray[i]);
        // Added after the picture so that the overlay lies on top of it.
        addSubview(overlayViewArray[i]);
    }
    setNeedsLayout();
}

void PKAAssetCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    for (size_t i = 0; i < rowAssets_.size() && i < imageViewArray.size(); ++i) {
        imageViewArray[i]->setFrame(squareAt(i));
        overlayViewArray[i]->setFrame(squareAt(i));
    }
}

void PKAAssetCell::cellTapped(UITapGestureRecognizer* tap) {
    if (!tap) return;
    auto keep = self<PKAAssetCell>();
    const CGPoint p = tap->locationInView(this);
    for (size_t i = 0; i < rowAssets_.size(); ++i) {
        if (!CGRectContainsPoint(squareAt(i), p)) continue;
        auto asset = rowAssets_[i];
        asset->setSelected(!asset->selected());
        // The flag is read again because the grid may have undone the choice during setSelected.
        if (i < overlayViewArray.size()) overlayViewArray[i]->setHidden(!asset->selected());
        return;
    }
}

void PKAAssetCell::assetSelectedChanged(PKAAsset* asset) {
    for (size_t i = 0; i < rowAssets_.size() && i < overlayViewArray.size(); ++i)
        if (rowAssets_[i].get() == asset) overlayViewArray[i]->setHidden(!asset->selected());
}
