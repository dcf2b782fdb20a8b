#pragma once
// The login screen every login passes through. It shows the login view (YVQQLoginView) and turns
// the success of an outside login (the notifications "kQQLoginServiceDidSuccessNotification",
// "kWeiXinLoginServiceDidSuccessNotification", "kazelLoginServiceDidSuccessNotification") into
// the service's session: the credential exchange, the user fetch, the user installed, then it
// closes itself and posts "login".
//
// Shown two ways, always as the root of a navigation controller with a hidden bar:
// - laid over the tab bar controller's view by the root screen on "logout": the first-time form
//   (bfirstTime: no bar, a skip button; success closes the overlay and posts "login",
//   "loginRefreshInfoForMyInfo") or one of the WeChat-link forms (forWeixinJump, changeAccount);
// - presented modally (all flags NO) by any screen that needs a user (presentFrom): success
//   posts "loginInfo", "loginRefreshInfoForMyInfo", dismisses, and posts "login" once the
//   dismissal has finished.
// The first WeChat login of an installation asks whether the account follows the service's public
// account before it ends; a check that cannot be made or gets no answer ends the login as "does
// not follow" and is asked again at the next WeChat login.
// While visible it observes the three success notifications and
// "dismissLoginViewControllerFromNoti" (which closes a presented screen), and is the login
// manager's delegate. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/login/YVCredentialExchangeViewController.h"
#include "Yovenaiphone/login/YVQQLoginView.h"
#include "platform/uikit/UINavigationBar.h"

struct NSNotification;
class UINavigationController;

class YVQQLoginViewController : public YVCredentialExchangeViewController,
                                public YVQQLoginViewTarget,
                                public UINavigationBarDelegate {
public:
    static constexpr const char* kPublicInfoKey = "publicInfo";
    static constexpr const char* kPublicInfoBindKey = "yovenapublicInfoBind";

    // A new screen with all flags NO in a navigation controller with a hidden bar, presented
    // (animated) over `presenter`; answers the navigation controller.
    static std::shared_ptr<UINavigationController> presentFrom(const std::shared_ptr<UIViewController>& presenter);

    bool bfirstTime = false;
    bool forWeixinJump = false;
    bool changeAccount = false;
    std::optional<std::string> weixinPhoto;
    std::optional<std::string> weixinUrl;
    std::shared_ptr<YVQQLoginView> loginView;

    void setBfirstTime(bool v) { bfirstTime = v; }
    void setForWeixinJump(bool v) { forWeixinJump = v; }
    void setChangeAccount(bool v) { changeAccount = v; }
    void setWeixinPhoto(const std::optional<std::string>& v) { weixinPhoto = v; }
    void setWeixinUrl(const std::optional<std::string>& v) { weixinUrl = v; }

    // The login view's style for the flags.
    int32_t loginViewStyle() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Success notifications of the outside logins.
    void weiXinLoginServiceDidSuccessNotification(const NSNotification& note);
    void qqLoginServiceDidSuccessNotification(const NSNotification& note);
    void kazelLoginServiceDidSuccessNotification(const NSNotification& note);

    // YVQQLoginViewTarget
    void closeBtnClick() override;
    void ignoreLogin() override;
    void weixinJumpClose() override;
    void pushInputViewController() override;

    // YVLoginManagerDelegate
    void loginSuccessGetUserInfo() override;
    void backTohome() override;

    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    // Closing after a login: see the header comment.
    void removeSelf();
    // True until a WeChat login of this installation has had its public-account check answered
    // ("publicInfo", written when the answer arrives).
    static bool publicInfoCheck();

protected:
    void userDidSignIn() override;

private:
    void afterPublicInfoCheck(bool follows);
    // The check could not be made (no union id) or gave no answer (the request failed, a newer
    // check replaced it): the login ends as for an account that does not follow, and the check
    // stays due for the next WeChat login.
    void publicInfoCheckUnanswered();
    // Ends the login after the check: closes the screen, or shows the binding introduction.
    void finishPublicInfoCheck(bool follows);
    void post(const char* name) const;
};
