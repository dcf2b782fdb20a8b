/*
 * Gives the acrostic pages a text check, an animation call that adapts to the system version, a
 * view snapshot and a shared instance, none of which keeps state between calls.
 */
#include "Yovenaiphone/games/YVAcrosticToolManager.h"

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSRegularExpression.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIGraphics.h"

bool YVAcrosticToolManager::validateChineseTextRangetoEight(const std::optional<std::string>& text) {
    if (!text) return false;
    static const auto rule = NSRegularExpression::regularExpressionWithPattern("^[一-龥]{1,8}$", 0);
    // "MATCHES" takes the whole text, so the one match must cover all of it.
    const NSRange all{0, yv::Text::utf16Length(*text)};
    // The pattern's end anchor can also match before a closing line break, so "有问" plus a line
    // break finds 2 of 3 units and fails the length comparison. Empty text finds no match and
    // fails as well.
    const NSRange found = rule->rangeOfFirstMatchInString(*text, 0, all);
    return found.location == 0 && found.length == all.length;
}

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

std::shared_ptr<UIImage> YVAcrosticToolManager::getScreenshot(UIView* view) {
    if (!view) return nullptr;
    // Not opaque, so uncovered parts stay transparent. Begin and end must stay paired, and the
    // image has to be taken before the context is closed.
    UIGraphicsBeginImageContextWithOptions(view->frame().size, false, 1);
    view->drawViewHierarchyInRect(view->bounds(), false);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<YVAcrosticToolManager> YVAcrosticToolManager::getInstance() {
    static auto instance = std::make_shared<YVAcrosticToolManager>();
    return instance;
}
