/*
 * Gives a screen its grey background, back button and navigation-bar style when the view loads,
 * and handles a tap on that button. The button set up in customViewDidLoad calls baseBackAction,
 * which announces the cancel first and only then takes the screen away.
 */
#include "KazelPassport/KZABaseViewController.h"

#include "KazelPassport/KZAImageHelper.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"

void KZABaseViewController::customViewDidLoad() {
    KZAViewController::customViewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(234 / 255.0, 234 / 255.0, 234 / 255.0));
    // The 11 by 19 arrow sits in a 44 by 44 button: (44 - 19) / 2 = 12.5 centres it vertically,
    // and the tap area stays larger than the picture.
    auto arrow = std::make_shared<UIImageView>(KZAImageHelper::imageNamed("button_back"));
    arrow->setFrame(CGRectMake(3.5, 12.5, 11, 19));
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setBounds(CGRectMake(0, 0, 44, 44));
    button->addSubview(arrow);
    auto self = std::static_pointer_cast<KZABaseViewController>(shared_from_this());
    button->addTarget(self, &KZABaseViewController::baseBackAction, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(button));
    if (auto nav = navigationController()) {
        UITextAttributes title;
        title.textColor = UIColor::blackColor();
        title.textShadowColor = UIColor::colorWithRed(0, 0.7, 0.8);
        title.textShadowOffset = CGSizeMake(0, 0);
        title.font = UIFont::fontWithName("Arial", 20);
        nav->navigationBar()->setTitleTextAttributes(title);
        nav->navigationBar()->setTranslucent(false);
    }
}

UIStatusBarStyle KZABaseViewController::preferredStatusBarStyle() const { return UIStatusBarStyle::LightContent; }

void KZABaseViewController::baseBackAction() {
    // Posted before the navigation controller is looked up, so observers hear of the cancel even
    // when there is nothing to pop.
    NSNotificationCenter::defaultCenter().postNotificationName(KZUSER_CANCEL);
    auto nav = navigationController();
    if (!nav) return;
    // A root screen cannot be popped, so the controller itself is detached from its parent and its
    // view removed.
    if (nav->viewControllers().size() == 1) {
        nav->popToRootViewControllerAnimated(true);
        nav->removeFromParentViewController();
        nav->view()->removeFromSuperview();
    } else {
        nav->popViewControllerAnimated(true);
    }
}
