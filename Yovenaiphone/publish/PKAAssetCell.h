#pragma once
// One row of the picker's grid: up to `columns` photos, 75 points square and 79 apart, each
// under a selection overlay ("maskPublishImage.png") that shows while the photo is chosen. A tap
// on a photo flips its choice. The cell is the `mom` of the photos it shows.
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/publish/PKAAsset.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UITapGestureRecognizer;

class PKAAssetCell : public UITableViewCell, public PKAAssetDelegate {
public:
    static constexpr double kSide = 75;
    static constexpr double kPitch = 79;

    static std::shared_ptr<PKAAssetCell> create(const std::string& reuseIdentifier);
    explicit PKAAssetCell(const std::string& reuseIdentifier);

    const std::vector<std::shared_ptr<PKAAsset>>& rowAssets() const { return rowAssets_; }
    void setAssets(std::vector<std::shared_ptr<PKAAsset>> assets);
    std::vector<std::shared_ptr<UIImageView>> imageViewArray;
    std::vector<std::shared_ptr<UIImageView>> overlayViewArray;

    void cellTapped(UITapGestureRecognizer* tap);
    void assetSelectedChanged(PKAAsset* asset) override;
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<PKAAsset>> rowAssets_;
};
