/*
 * Lays the cover out from the top down: the height chosen for the picture also fixes where the
 * button goes. A tap leaves through loginBtnClick, which hands a presenter to the login screen and
 * gets nothing back. The outcome arrives separately, as a notification that viewDidLoad subscribes
 * to and loginFinish handles.
 */
#include "Yovenaiphone/usercenter/YVMyLoginViewController.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

void YVMyLoginViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    CGRect frame = root->frame();
    frame.origin.y = 0;
    root->setFrame(frame);
    root->setBackgroundColor(colorWithRGBHex(0xF1F1F1));

    // Centred on the device's screen width; the picture sits lower on a tall screen.
    const double width = root->bounds().size.width;
    // The button hangs off this value: 137 puts its top at 137 + 150 + 36 = 323, and 100 puts it
    // at 286.
    const double hintY = YVMyInfoViewController::hasTallScreen() ? 137 : 100;
    // Rounding keeps the picture's left edge on a whole point: a width of 320 gives 83.5, which
    // becomes 84.
    hintImageView =
        std::make_shared<UIImageView>(CGRectMake(std::round((width - kHintWidth) / 2), hintY, kHintWidth, kHintHeight));
    hintImageView->setImage(UIImage::imageNamed("loginHint.png"));
    root->addSubview(hintImageView);

    loginButton = UIButton::buttonWithType(UIButtonType::Custom);
    loginButton->setFrame(CGRectMake((width - 222) / 2, hintY + kHintHeight + 36, 222, 44));
    loginButton->setBackgroundColor(UIColor::whiteColor());
    loginButton->layer()->setBorderWidth(0.5);
    loginButton->layer()->setBorderColor(colorWithRGBHex(0x69B2E0));
    loginButton->layer()->setCornerRadius(4);
    loginButton->setTitle("立即登录", UIControlStateNormal);
    loginButton->setTitleColor(colorWithRGBHex(0x30A0D7), UIControlStateNormal);
    loginButton->addTarget(self<YVMyLoginViewController>(), &YVMyLoginViewController::loginBtnClick,
                           UIControlEventTouchUpInside);
    root->addSubview(loginButton);

    // Bound weakly, so that the handler kept by the notification center does not own this
    // controller.
    NSNotificationCenter::defaultCenter().addObserver(self<YVMyLoginViewController>(),
                                                      YVLoginManager::kLoginInfoNotification,
                                                      yv::weakBind(this, &YVMyLoginViewController::loginFinish));
}

void YVMyLoginViewController::loginBtnClick() {
    // Presented from the tab's navigation controller, so the login covers the whole tab.
    auto parent = parentViewController();
    // Without a parent the controller's own navigation controller is tried. A parent outside any
    // navigation controller presents the login itself, and with neither the tap does nothing.
    auto nav = parent ? parent->navigationController() : navigationController();
    if (nav)
        YVQQLoginViewController::presentFrom(nav);
    else if (parent)
        YVQQLoginViewController::presentFrom(parent);
}

void YVMyLoginViewController::loginFinish() {
    // In UIKit, asking for view() loads it, so the check avoids building the cover just to hide
    // it.
    if (isViewLoaded()) view()->setHidden(true);
}
