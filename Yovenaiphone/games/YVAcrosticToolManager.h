#pragma once
// Small helpers of the acrostic-poem pages shared with the other games.
#include "platform/uikit/UIView.h"

class YVAcrosticToolManager {
public:
    // A spring view animation with these values from system version 7.0 on; before, a plain
    // view animation with the same duration, delay, options and blocks.
    static void myAnimateWithDuration(double duration, double delay, double damping, double velocity,
                                      UIViewAnimationOptions options, UIView::Animations animations,
                                      UIView::Completion completion);
};
