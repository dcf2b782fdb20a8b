#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Config.h"

namespace yv::tour {

// The stops of the user centre, the message box and the settings, from the home screen. Signed
// out, the "我的" tab shows its login cover, whose button opens the login screen; a sign-in
// through the QQ application (its consent screen answers for the demo user's QQ number) shows the
// user's card and rows, and "我的消息" opens the message box. Then a message's screen (the newest
// message, a request for help, opens its question), the user page of a message's author, the
// feedback form with a text typed; the tab signed in, the more page, the about page and the
// system settings (the lists after this one expect the user still signed in).
std::vector<Stop> usercenterStops() {
    return {
        {"usercenter-my-tab-signed-out", "YVMyInfoViewController", [](Driver& d) { d.tapTab(3); }},
        {"usercenter-login", "YVQQLoginViewController", [](Driver& d) { d.tapText("立即登录"); }},
        {"usercenter-messages", "YVMsgViewController",
         [](Driver& d) {
             // The QQ application of this device holds the demo user's QQ number.
             OutsideApplication::setInstalled(OutsideApplication::App::QQ, true);
             yv::AppConfig::shared().qqDemoAccount = "100001";
             d.tapText("QQ登录");
             d.settle(1.0);
             d.tapText("授权并登录");
             d.settle(5.0);
             d.tapText("我的消息");
             d.settle(1.0);
         }},
        {"usercenter-message-target", "YVCoupleQuestionDetailViewController", [](Driver& d) { d.tapText("向你求助"); }},
        {"usercenter-messages-back", "YVMsgViewController", [](Driver& d) { d.tapText("返回"); }},
        {"usercenter-user-page", "YVGuestStatueViewController", [](Driver& d) { d.tapText("吃货小美"); }},
        {"usercenter-feedback", "YVFeedBackViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("意见反馈");
             d.settle(0.5);
             d.typeText("希望能增加夜间模式");
         }},
        {"usercenter-my-tab", "YVMyInfoViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(1.0);
         }},
        {"usercenter-more", "YVMoreViewController", [](Driver& d) { d.tapText("更多"); }},
        {"usercenter-about", "YVAboutViewController", [](Driver& d) { d.tapText("关于悠维"); }},
        {"usercenter-settings", "YVSettingViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("系统设置");
         }},
    };
}

}  // namespace yv::tour
