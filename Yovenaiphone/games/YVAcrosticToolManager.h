#pragma once
// Small helpers of the acrostic-poem pages shared with the other games: the Chinese-text rule
// of the poem input, the spring animation, a view snapshot and a shared instance. Main thread
// only.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UIImage;

class YVAcrosticToolManager {
public:
    // True exactly when the whole text is one to eight characters from U+4E00 to U+9FA5
    // ("^[一-龥]{1,8}$"); false for no text.
    static bool validateChineseTextRangetoEight(const std::optional<std::string>& text);
    // A spring view animation with these values from system version 7.0 on; before, a plain
    // view animation with the same duration, delay, options and blocks.
    static void myAnimateWithDuration(double duration, double delay, double damping, double velocity,
                                      UIViewAnimationOptions options, UIView::Animations animations,
                                      UIView::Completion completion);
    // The view's tree drawn into a picture of its frame size at scale 1.
    static std::shared_ptr<UIImage> getScreenshot(UIView* view);
    // The one shared instance, made on the first call.
    static std::shared_ptr<YVAcrosticToolManager> getInstance();
};
