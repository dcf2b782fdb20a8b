#include "Yovenaiphone/login/YVJumpLoginViewController.h"
#include "Yovenaiphone/login/YVQQLoginInputViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

namespace yv::tour {
namespace {
// The QQ account screen on top, or a failure.
YVQQLoginInputViewController* accountScreen(Driver& d) {
    auto* screen = dynamic_cast<YVQQLoginInputViewController*>(Driver::visibleScreen());
    if (!screen) d.fail("the QQ account screen is not on top");
    return screen;
}

// Nothing in the application opens the WeChat jump login page, so the tour lays it over the
// window itself, the way its design means it to be shown (a navigation controller without a bar
// laid over the other views), in its change-account form.
void showJumpLoginPage(Driver& d) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        d.fail("no root screen for the jump login page");
        return;
    }
    auto page = std::make_shared<YVJumpLoginViewController>();
    page->setChangeAccount(true);
    auto nav = std::make_shared<UINavigationController>(page);
    nav->setNavigationBarHidden(true);
    // The root screen owns it, as it owns the login overlay; its view lies over everything.
    root->addChildViewController(nav);
    window->addSubview(nav->view());
}
}  // namespace

// The stops of login and accounts. They come first: a fresh installation starts with nobody
// signed in, so the launch lays the first-time login screen over the tabs (and the update alert
// over it, answered first). On this device the QQ
// application is missing, so "QQ登录" leads to the QQ account screen; the first password sign-in
// of a QQ number on the device asks for the characters of a picture. Back on the first-time
// screen, the maker's account link opens the account library's web login page (laid straight on
// the window); last, the WeChat jump login page.
std::vector<Stop> loginStops() {
    return {
        // The message poll's first answer names a newer release: the update alert shows over
        // the first-time login screen; "暂不更新" holds the next one back for two days.
        {"update-alert", "YVQQLoginViewController", [](Driver& d) { d.settle(1.0); }},
        {"login-first-time", "YVQQLoginViewController",
         [](Driver& d) {
             d.tapText("暂不更新");
             d.settle(0.5);
         }},
        {"login-qq-account", "YVQQLoginInputViewController",
         [](Driver& d) {
             OutsideApplication::setInstalled(OutsideApplication::App::QQ, false);
             d.tapText("QQ登录");
         }},
        {"login-picture", "YVPicCodeViewController",
         [](Driver& d) {
             auto* screen = accountScreen(d);
             if (!screen) return;
             d.tapView(*screen->accountField, "the QQ number field");
             d.typeText("100001");
             d.settle(0.5);  // the fields move up over the keyboard
             d.tapView(*screen->pwdField, "the password field");
             d.typeText("yovena2016");
             d.tapText("QQ登录");
         }},
        {"login-account-web", "KZAKazelLoginViewController",
         [](Driver& d) {
             d.tapText("返回");  // the picture screen
             d.settle(0.5);
             d.tapText("返回");  // the QQ account screen
             d.settle(0.5);
             d.tapText("使用卡泽账号登录");
             d.settle(1.0);
         }},
        {"login-wechat-jump-page", "YVJumpLoginViewController", [](Driver& d) { showJumpLoginPage(d); }},
    };
}

}  // namespace yv::tour
