#pragma once
// The round avatar of the personal settings: a 68-point picture view at (3, 0) rounded to a
// circle (corner radius 34, no visible border) that shows "defaultAvatarLarge.png" until the
// remote picture arrives; the arrived picture is redrawn at the screen's pixel size (68 × the
// screen's scale pixels square) so it shows sharp.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMUI/TMImageView.h"
#include "platform/uikit/UIView.h"

class YVAvatarView : public UIView, public TMImageViewDelegate {
public:
    static constexpr double kAvatarSide = 68;

    YVAvatarView();
    explicit YVAvatarView(const CGRect& frame);

    std::shared_ptr<TMImageView> avatarView;

    void layoutSubviews() override;
    // Loads the picture at the address, with the default avatar meanwhile.
    void startLoad(const std::optional<std::string>& URI);
    void remoteImageLoaded(TMImageView* imageView) override;
};
