#pragma once
// A page of its own for a WeChat link that needs a login: "您还没有登录哦！" with a WeChat login
// button, or, in its change-account form, the mismatch text, the WeChat button and "跳过登录".
// Meant as the root of a navigation controller whose view is laid over another view, like the
// login overlay; nothing in the application opens it.
//
// "关闭" takes the navigation controller off screen. "微信登录" (enabled only with WeChat
// installed) starts the WeChat sign-in (QLWeiXinAPI logIn:); the login screen completes it.
// "跳过登录" does what the login view's "不更改账号" does: takes the page off screen and opens the
// link (`jumpUrl`, when given) as a guest; whoever is signed in stays so. Main thread only.
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"

class UIButton;
class UIImageView;
class YVAutoResizeLabel;

class YVJumpLoginViewController : public UIViewController {
public:
    static constexpr const char* kNotSignedInText = "您还没有登录哦！";
    static constexpr const char* kMismatchText = "您的登录账号与当前微信账号不符，请立即更改微信登陆。";

    bool changeAccount = false;
    void setChangeAccount(bool v) { changeAccount = v; }
    // The link the page stands for, opened as a guest by "跳过登录".
    std::optional<std::string> jumpUrl;

    std::shared_ptr<UIImageView> headImage;
    std::shared_ptr<YVAutoResizeLabel> messageLabel;
    std::shared_ptr<UIButton> wxloginBtn;
    std::shared_ptr<UIButton> skipBtn;  // change-account form only

    void viewDidLoad() override;

    void closeBtnClick();
    void wxloginBtnClick();
    void skipBtnClick();
};
