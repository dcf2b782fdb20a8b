#pragma once
// The login screen that any screen needing a user shows (the root screen lays it, as the root
// of a navigation controller with a hidden bar, over everything). It offers the sign-ins and
// skipping; when it is done it removes its overlay itself. While on screen it closes itself on
// "dismissLoginViewControllerFromNoti".
//
// Least form of the login subsystem's screen: the page titled "登录" with its flags and a "跳过"
// button that closes it; in the WeChat-link modes the link is then opened as a guest; and the
// "卡泽账户" button that starts the maker's account sign-in.
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVQQLoginViewController : public YVPlaceholderViewController {
public:
    YVQQLoginViewController();

    bool bfirstTime = false;     // shown at the first start or for an ordinary sign-out
    bool forWeixinJump = false;  // a WeChat link needs the login
    bool changeAccount = false;  // the WeChat link belongs to another account
    std::optional<std::string> weixinPhoto;
    std::optional<std::string> weixinUrl;  // the link to open afterwards

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // "跳过": closes the screen; a WeChat link is then opened as a guest.
    void skip();
    // "卡泽账户": the maker's account sign-in (login type 3) through its web login screen.
    void kazelLogin();
    // Removes the overlay this screen heads (or dismisses it when it was presented).
    void close();
};
