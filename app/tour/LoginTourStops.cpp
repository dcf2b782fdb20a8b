#include "Yovenaiphone/login/YVQQLoginInputViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/uikit/UITextField.h"

namespace yv::tour {
namespace {
// The QQ account screen on top, or a failure.
YVQQLoginInputViewController* accountScreen(Driver& d) {
    auto* screen = dynamic_cast<YVQQLoginInputViewController*>(Driver::visibleScreen());
    if (!screen) d.fail("the QQ account screen is not on top");
    return screen;
}
}  // namespace

// The stops of login and accounts. They come first: a fresh installation starts with nobody
// signed in, so the launch lays the first-time login screen over the tabs. On this device the QQ
// application is missing, so "QQ登录" leads to the QQ account screen; the first password sign-in
// of a QQ number on the device asks for the characters of a picture.
std::vector<Stop> loginStops() {
    return {
        {"login-first-time", "YVQQLoginViewController", [](Driver& d) { d.settle(1.0); }},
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
    };
}

}  // namespace yv::tour
