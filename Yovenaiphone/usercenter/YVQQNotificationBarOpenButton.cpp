/*
 * Two views share one area and trade visibility: the button shows first and the label replaces it
 * after a successful switch. Control runs from the tap to openQQAlert, then to the manager, whose
 * reply reaches switched. The reply may come later than the tap, so the callback holds its views
 * weakly.
 */
#include "Yovenaiphone/usercenter/YVQQNotificationBarOpenButton.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVQQNotificationBarOpenButton> YVQQNotificationBarOpenButton::createWithFrame(const CGRect& frame) {
    // The object must already be owned by a shared_ptr, since it is passed below as the button's
    // target.
    auto v = std::make_shared<YVQQNotificationBarOpenButton>(frame);
    const double w = frame.size.width, h = frame.size.height;

    v->label = std::make_shared<UILabel>(CGRectMake(0, 0, w, h));
    v->label->setText(kOpenedText);
    v->label->setTextColor(colorFromHexString("#999999"));
    v->label->setFont(UIFont::systemFontOfSize(14));
    v->label->setTextAlignment(NSTextAlignment::Center);
    // Added before the button so that the button lies on top and receives the taps.
    v->addSubview(v->label);
    v->label->setHidden(true);

    v->button = UIButton::buttonWithType(UIButtonType::Custom);
    v->button->setFrame(CGRectMake(0, 0, w, h));
    v->button->setCenter(CGPointMake(w / 2, h / 2));
    v->button->setImage(UIImage::imageNamed(kImageName), UIControlStateNormal);
    v->button->setBackgroundColor(UIColor::clearColor());
    v->button->setHidden(false);
    v->button->addTarget(v, &YVQQNotificationBarOpenButton::openQQAlert, UIControlEventTouchUpInside);
    v->addSubview(v->button);
    return v;
}

void YVQQNotificationBarOpenButton::openQQAlert(UIView* sender) {
    // Remembers which view was tapped without keeping it alive; a null sender gives an empty
    // pointer, and then nothing is hidden later.
    std::weak_ptr<UIView> tapped = sender ? sender->self<UIView>() : nullptr;
    YVQQNotificationManager::shareManager()->openQQNotificationWithSuccessNotifiSucceed(
        true, false, yv::weakBind(this, [tapped](YVQQNotificationBarOpenButton& self, bool succeeded) {
            self.switched(succeeded, tapped);
        }));
}

void YVQQNotificationBarOpenButton::switched(bool succeeded, const std::weak_ptr<UIView>& sender) {
    // Returning before any change leaves the button visible and logs no click.
    if (!succeeded) return;
    if (auto tapped = sender.lock()) tapped->setHidden(true);
    if (label) label->setHidden(false);
    // The page name is read at this point, so a name set after the tap but before the reply is the
    // one logged.
    YVStatisticsManager::buttonClickedAtPageExtra(kClickName, superViewName4Statistic, std::nullopt);
}
