#include "Yovenaiphone/games/YVCampaignEntry.h"
#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLSystemInfoView.h"
#include "app/tour/HubTourSteps.h"
#include "app/tour/LoginTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"

namespace yv::tour {

// The stops of the campaigns, from the home screen: the festival greeting page from the
// highlights hub; then the anniversary entry, which the running campaign lists: signed out it
// is the invitation page, whose login (through the QQ application, with the account of the
// service's demo user) replaces it by the campaign's web page; signed in, the red-envelope list
// and one envelope that still needs friends; last, the developer panel.
std::vector<Stop> campaignStops() {
    return {
        {"festival-page", "YVFestivalViewController",
         [](Driver& d) {
             // The invitation page is for a signed-out user; the user centre's stops signed in
             // before.
             signOut(d);
             d.tapTab(2);
             tapHubRow(d, YVCampaignEntry::kFestivalTitle);
             d.settle(1.0);
         }},
        {"festival-back", "YVRemarkableViewController", [](Driver& d) { d.tapText("返回"); }},
        {"campaign-invitation", "YV7YearLoginViewController",
         [](Driver& d) { tapHubRow(d, YVCampaignEntry::kAnniversaryTitle); }},
        {"campaign-login", "YVQQLoginViewController", [](Driver& d) { d.tapText("登录参与活动"); }},
        {"campaign-page", "YVWebViewController",
         [](Driver& d) {
             // The user's own QQ account in the QQ application: the service's demo user.
             yv::AppConfig::shared().qqDemoAccount = "100001";
             OutsideApplication::setInstalled(OutsideApplication::App::QQ, true);
             d.tapText("QQ登录");
             d.settle(1.0);
             if (!OutsideApplication::tapButton("授权并登录")) d.fail("the QQ application asks for no consent");
             d.settle(3.0);
         }},
        {"envelope-list", "YVYearCelebrateViewController",
         [](Driver& d) {
             d.tapText("关闭");
             d.settle(0.5);
             tapHubRow(d, YVCampaignEntry::kAnniversaryTitle);
             d.settle(2.0);
         }},
        {"envelope-detail", "YVLuckyDetailViewController",
         [](Driver& d) {
             d.tapText("10Q币");
             d.settle(2.0);
         }},
        // Last of the tour, since its button stays on the window for the rest of the process: the
        // developer panel, turned on by asking the answer robot the access code from the cover's
        // search, opened by its button and closed again.
        {"debug-access-code", "YVNewQAViewController",
         [](Driver& d) {
             d.returnHome();
             d.tapText("请输入您的问题");
             d.settle(0.5);
             d.typeText(yv::AppConfig::shared().debugAccessCode);
             if (!UIKeyboard::typeReturn()) d.fail("the keyboard takes no return");
         }},
        {"debug-panel", "YVNewQAViewController",
         [](Driver& d) {
             auto button = XLDebugManager::shareManager()->entryBtn;
             if (!button) return d.fail("no debug button on the window");
             d.tapView(*button, "the debug button");
         }},
        {"debug-panel-closed", "YVNewQAViewController",
         [](Driver& d) {
             auto panel = XLDebugManager::shareManager()->debugContainerView;
             if (!panel || !panel->systemInfoView || !panel->systemInfoView->closeButton)
                 return d.fail("no open debug panel");
             d.tapView(*panel->systemInfoView->closeButton, "the debug panel's close button");
         }},
    };
}

}  // namespace yv::tour
