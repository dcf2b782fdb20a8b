#pragma once
// The spinning logo of the pull-to-refresh header: a still logo with a ring turning around it,
// two 30 × 30 picture views at the view's origin (the ring above the logo). Starts hidden.
#include <cstdint>
#include <memory>

#include "platform/uikit/UIImageView.h"

class YVRefreshIndicator : public UIView {
public:
    // Indicator style 2 (dark): "loading_logo.png" and "loading_circle.png"; any other style
    // (white): "loading_logo_white.png" and "loading_circle_white.png".
    YVRefreshIndicator(const CGRect& frame, int64_t indicatorStyle);

    std::shared_ptr<UIImageView> logoImgView;
    std::shared_ptr<UIImageView> circleImgView;

    // Shows the indicator and turns the ring once every 0.7 seconds for ever ("rotationAnimation").
    void startAnimating();
    // Hides the indicator.
    void stopAnimating();

    static constexpr const char* kRotationAnimationKey = "rotationAnimation";
};
