#include "Yovenaiphone/shell/YVAvatarView.h"
#include "Yovenaiphone/usercenter/YVCropImageViewController.h"
#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
#include "Yovenaiphone/usercenter/YVSetupViewController.h"
#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

namespace yv::tour {
namespace {
// The user's own lists and settings open from rows of the my tab; the tour pushes the screen on
// the tab's navigation, over the tab's root screen, as the tab does.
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

YVSetupViewController* personalSettings(Driver& d) {
    auto* settings = dynamic_cast<YVSetupViewController*>(Driver::visibleScreen());
    if (!settings) d.fail("the personal settings screen is not on top");
    return settings;
}

// The album's first picture, as a tap on it in the picker's grid would pick it.
void pickFirstPicture(Driver& d) {
    auto* page = Driver::visibleScreen();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(page ? page->navigationController() : nullptr);
    if (!picker) return d.fail("no photo picker");
    if (!picker->simulatePickPhoto(0, 0)) d.fail("the album has no picture");
    d.settle(1.0);
}

}  // namespace

// The stops of the user centre, the message box and the settings, from the home screen. The
// message box needs an account: asked for while nobody is signed in, it shows the login screen,
// and a sign-in through the QQ application (its consent screen answers for the demo user's QQ
// number) opens it. Then a message's screen (the newest message, a request for help, opens its question),
// the user page of a message's author, the feedback form with a text typed, and the user's own
// questions, answers and collections. Then the personal settings screen and its editors: gender, region (two levels,
// then a district sent), introduction, keywords, and a picture of the album framed on the crop screen.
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
        {"usercenter-settings", "YVSetupViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             openOnMyTab(d, std::make_shared<YVSetupViewController>());
         }},
        {"usercenter-settings-gender", "YVGenderSetupViewController", [](Driver& d) { d.tapText("性别"); }},
        {"usercenter-settings-region", "YVLocationSetupViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("地区");
         }},
        {"usercenter-settings-region-city", "YVLocationSetupViewController", [](Driver& d) { d.tapText("北京"); }},
        {"usercenter-settings-region-sent", "YVSetupViewController",
         [](Driver& d) {
             d.tapText("海淀");
             d.settle(2.0);
         }},
        {"usercenter-settings-introduction", "YVIntroductionSetupViewController",
         [](Driver& d) {
             d.tapText("简介");
             d.settle(0.5);
         }},
        {"usercenter-settings-keywords", "YVKeywordSetupViewController",
         [](Driver& d) {
             d.tapText("个人设置");
             d.settle(0.5);
             d.tapText("擅长关键词");
             d.settle(1.0);
         }},
        {"usercenter-settings-photo-crop", "YVCropImageViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(1.0);
             auto* settings = personalSettings(d);
             if (!settings || !settings->avatarView) return d.fail("no photo row");
             d.tapView(*settings->avatarView, "the photo row");
             d.settle(0.5);
             d.tapText("从相册选择");
             d.settle(1.0);
             pickFirstPicture(d);
         }},
        {"usercenter-settings-photo-back", "YVSetupViewController",
         [](Driver& d) {
             auto* crop = dynamic_cast<YVCropImageViewController*>(Driver::visibleScreen());
             if (!crop || !crop->backButton) return d.fail("the crop screen is not on top");
             d.tapView(*crop->backButton, "the crop screen's back button");
             d.settle(0.5);
             d.tapText("取消");
             d.settle(1.0);
         }},
    };
}

}  // namespace yv::tour
