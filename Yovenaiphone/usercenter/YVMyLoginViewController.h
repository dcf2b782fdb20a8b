#pragma once
// The "我的" tab's cover while nobody is signed in: the picture "loginHint.png" and, 36 points
// below it, the button "立即登录", which presents the login screen (in a navigation controller
// with a hidden bar) from the tab's navigation controller. When a login screen closes after a
// login ("loginInfo") the cover hides its view; the tab removes it at its next appearance.
// Made and owned by the tab (YVMyInfoViewController). Main thread only.
#include <memory>

#include "platform/uikit/UIViewController.h"

class UIButton;
class UIImageView;

class YVMyLoginViewController : public UIViewController {
public:
    static constexpr double kHintWidth = 153;
    static constexpr double kHintHeight = 150;

    YVMyLoginViewController() = default;

    void viewDidLoad() override;
    void loginBtnClick();
    void loginFinish();

    std::shared_ptr<UIImageView> hintImageView;
    std::shared_ptr<UIButton> loginButton;
};
