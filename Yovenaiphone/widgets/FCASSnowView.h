#pragma once
// Snowflakes ("snow.png") drifting down over a whole screen from a line 30 points above its top
// edge, two a second, each living 90 seconds; they fall from the moment the view is made until
// it is removed (removeFromSuperview, with or without a superview) or leaves its superview,
// which drops the emitter. Touches pass through only when the owner
// switches interaction off.
#include <memory>

#include "platform/uikit/CAEmitterCell.h"
#include "platform/uikit/CAEmitterLayer.h"
#include "platform/uikit/UIView.h"

class FCASSnowView : public UIView {
public:
    explicit FCASSnowView(const CGRect& frame);

    std::shared_ptr<CAEmitterLayer> snowEmitter;
    std::shared_ptr<CAEmitterCell> snowflake;

    // Leaving the superview (for none) drops the emitter first.
    void willMoveToSuperview(UIView* newSuperview) override;
    // Drops the emitter, whether the view had a superview or not, then leaves it.
    void removeFromSuperview() override;
};
