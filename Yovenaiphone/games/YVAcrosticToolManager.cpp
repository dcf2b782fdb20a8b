#include "Yovenaiphone/games/YVAcrosticToolManager.h"

#include "Yovenaiphone/shell/YVNavigationBar.h"

void YVAcrosticToolManager::myAnimateWithDuration(double duration, double delay, double damping, double velocity,
                                                  UIViewAnimationOptions options, UIView::Animations animations,
                                                  UIView::Completion completion) {
    if (YVSystemVersionAtLeast7()) {
        UIView::animateWithDuration(duration, delay, damping, velocity, options, std::move(animations),
                                    std::move(completion));
    } else {
        UIView::animateWithDuration(duration, delay, options, std::move(animations), std::move(completion));
    }
}
