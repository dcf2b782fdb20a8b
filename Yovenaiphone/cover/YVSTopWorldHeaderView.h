#pragma once
// The world-records grid's section header: the lowest 76 points of a 275-point banner picture.
// The header does not clip, so pulling the grid down past its top shows more of the banner.
#include "platform/uikit/UICollectionView.h"

class UIImageView;

class YVSTopWorldHeaderView : public UICollectionReusableView {
public:
    static constexpr const char* kBannerPicture = "topWorldHeaderLarge.png";

    YVSTopWorldHeaderView() = default;
    explicit YVSTopWorldHeaderView(const CGRect& frame) : UICollectionReusableView(frame) {}

    // Adds the banner at (0, -199, 320, 275). A header handed out again keeps its one banner:
    // the grid asks for the header every time it shows it.
    void initHeader();

private:
    std::shared_ptr<UIImageView> banner_;
};
