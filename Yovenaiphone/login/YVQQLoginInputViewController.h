#pragma once
// The QQ account screen: a QQ number and its password, handed to the login manager, which drives
// the QQ account login client. The login screen pushes it when a QQ login cannot go through the
// QQ application. It is the login manager's delegate from the moment its view is built, so the
// client's requests for a picture code (the picture screen is pushed for the first picture of an
// attempt and updated for later ones) and the password-recovery page come here.
//
// Once the client has delivered the SKEY ("kQQLoginServiceDidSuccessNotification") the screen
// exchanges it for the service's session, fetches the user, installs it and closes the whole
// login stack (the overlay: taken off and "login" posted; presented: "loginInfo", dismissed,
// "login"). It hears that notification for as long as it is on the navigation stack, also while
// the picture screen covers it, and then takes the picture screen away. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/login/YVCredentialExchangeViewController.h"
#include "Yovenaiphone/login/YVQQLoginView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITextField.h"

struct NSNotification;
class UIButton;
class UIImageView;
class YVPicCodeViewController;

class YVQQLoginInputViewController : public YVCredentialExchangeViewController,
                                     public UITextFieldDelegate,
                                     public UINavigationBarDelegate {
public:
    // Field container positions, keyboard down and up.
    static constexpr CGRect kFieldsFrame{{0, 185}, {320, 322}};
    static constexpr CGRect kFieldsFrameWithKeyboard{{0, 75}, {320, 222}};

    bool bfirstTime = false;
    void setBfirstTime(bool v) { bfirstTime = v; }

    std::shared_ptr<UITextField> accountField;
    std::shared_ptr<UITextField> pwdField;
    std::shared_ptr<UIImageView> fieldBgImgView;
    std::shared_ptr<UIImageView> LogoImgView;
    std::shared_ptr<UIButton> forgetBtn;
    std::shared_ptr<YVPicCodeViewController> picCodeViewController;
    std::weak_ptr<YVQQLoginViewTarget> loginTarget;  // nothing sets it

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loginBtnClick();
    void forgetPwd();
    void textFieldDidChange(UITextField* field);
    void backgroundTap();
    void addObserver();
    void keyboardWillShow();
    void keyboardWillHide();
    void qqLoginServiceDidSuccessNotification(const NSNotification& note);
    void ignoreLogin();
    void removeSelf();
    // No control triggers these.
    void qqQuickLoginBtnClick();
    void closeBtnClick();

    // UITextFieldDelegate
    bool textFieldShouldReturn(UITextField* textField) override;

    // YVLoginManagerDelegate
    void loginWithPicCodeNeed(const std::vector<uint8_t>& picture, bool need) override;
    void getPwdByURL(const std::string& url) override;
    void backTohome() override;

    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

protected:
    void userDidSignIn() override;

private:
    bool isOnNavigationStack() const;
};
