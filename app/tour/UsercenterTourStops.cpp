#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UINavigationController.h"

namespace yv::tour {
namespace {
// The user's own lists open from rows of the my tab; until the tab shows them, the tour pushes
// the list on the tab's navigation, over the tab's root screen, as the tab does.
void openOnMyTab(Driver& d, std::shared_ptr<UIViewController> screen) {
    d.tapTab(3);
    d.settle(0.5);
    auto* top = Driver::visibleScreen();
    auto navigation = top ? top->navigationController() : nullptr;
    if (!navigation) return d.fail("the my tab has no navigation controller");
    navigation->popToRootViewControllerAnimated(false);
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
    d.settle(2.0);
}
}  // namespace

// The stops of the user centre, the message box and the settings, from the home screen. The
// message box needs an account: asked for while nobody is signed in, it shows the login screen,
// and a sign-in through the QQ application (its consent screen answers for the demo user's QQ
// number) opens it. Then a message's screen (the newest message, a request for help, opens its question),
// the user page of a message's author, the feedback form with a text typed, and the user's own
// questions, answers and collections.
std::vector<Stop> usercenterStops() {
    return {
        {"usercenter-login", "YVQQLoginViewController",
         [](Driver& d) {
             d.tapTab(3);
             d.tapText("我的消息");
         }},
        {"usercenter-messages", "YVMsgViewController",
         [](Driver& d) {
             // The QQ application of this device holds the demo user's QQ number.
             OutsideApplication::setInstalled(OutsideApplication::App::QQ, true);
             yv::AppConfig::shared().qqDemoAccount = "100001";
             d.tapText("QQ登录");
             d.settle(1.0);
             d.tapText("授权并登录");
             d.settle(5.0);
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
        {"usercenter-my-questions", "YVUserQuestionsViewController",
         [](Driver& d) { openOnMyTab(d, std::make_shared<YVUserQuestionsViewController>()); }},
        {"usercenter-my-answers", "YVUserAnswersViewController",
         [](Driver& d) { openOnMyTab(d, std::make_shared<YVUserAnswersViewController>()); }},
        {"usercenter-my-collections", "YVMyCollectViewController",
         [](Driver& d) { openOnMyTab(d, std::make_shared<YVMyCollectViewController>()); }},
    };
}

}  // namespace yv::tour
