#pragma once
// The small pulsing marker of seasonal campaigns: a white 5-point disc that swells to 1.5 times
// its size and back every second, over a black 5-point disc that grows to four times its size
// and fades out every 1.5 seconds, like a ripple. Both discs are centred in the dot.
//
// Both makers build the discs and start the pulse at once: a dot from the cover page's
// storyboard pulses exactly like one made in code. startAnimation adds three endless layer
// animations under fixed keys, so starting again replaces the running ones (one set runs);
// stopAnimation removes them and does nothing on a dot that is not pulsing. Main thread only.
#include <memory>

#include "platform/uikit/UIView.h"

class CABasicAnimation;

class YVFestivalDot : public UIView {
public:
    static constexpr double kDiscSize = 5;
    // Keys of the animations: the black disc's scale and opacity, the white disc's scale.
    static constexpr const char* kBlackScaleKey = "animateWScale";
    static constexpr const char* kBlackOpacityKey = "animateWOpa";
    static constexpr const char* kWhiteScaleKey = "animateScale";

    // initWithFrame:
    static std::shared_ptr<YVFestivalDot> create(const CGRect& frame);
    // initWithCoder: — the storyboard's dot, with the frame the storyboard gives it.
    static std::shared_ptr<YVFestivalDot> createWithCoder(const CGRect& frame);
    explicit YVFestivalDot(const CGRect& frame);

    std::shared_ptr<UIView> blackView;
    std::shared_ptr<UIView> whiteView;
    // The last animations started.
    std::shared_ptr<CABasicAnimation> theAnimationB;
    std::shared_ptr<CABasicAnimation> theAnimationB2;
    std::shared_ptr<CABasicAnimation> theAnimationW;

    void startAnimation();
    void stopAnimation();

private:
    void build();
};
