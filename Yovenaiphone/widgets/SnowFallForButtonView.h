#pragma once
// Short dense bursts of fast sparks ("DazFire.png") from a circle: the view emits from the
// moment it is made until stop; each start emits birthRate sparks a second for half a second
// (every start schedules its own stop 0.5 seconds later, on the main run loop). Leaving the
// superview drops the emitter.
#include <memory>

#include "platform/uikit/CAEmitterCell.h"
#include "platform/uikit/CAEmitterLayer.h"
#include "platform/uikit/UIView.h"

class SnowFallForButtonView : public UIView {
public:
    static constexpr double kBurstSeconds = 0.5;

    explicit SnowFallForButtonView(const CGRect& frame);

    std::shared_ptr<CAEmitterLayer> snowEmitter;
    std::shared_ptr<CAEmitterCell> snowflake;
    float birthRate = 200;

    void start();
    // No new sparks; those in flight finish their life.
    void stop();

    void willMoveToSuperview(UIView* newSuperview) override;
    // Drops the emitter, whether the view had a superview or not, then leaves it.
    void removeFromSuperview() override;
};
