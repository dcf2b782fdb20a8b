/*
 * Changes the login state for other stops, pausing after each change so the screens can follow.
 */
#include "app/tour/LoginTourSteps.h"

#include "Yovenaiphone/services/YVLoginManager.h"
#include "app/tour/TourDriver.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Config.h"

namespace yv::tour {

void signInWithQQ(Driver& d) {
    // The application and its account must be in place before the tap, as an earlier stop may have
    // marked QQ missing.
    OutsideApplication::setInstalled(OutsideApplication::App::QQ, true);
    yv::AppConfig::shared().qqDemoAccount = "100001";
    d.tapText("QQ登录");
    d.settle(1.0);
    d.tapText("授权并登录");
    d.settle(5.0);
}

void signOut(Driver& d) {
    auto manager = YVLoginManager::sharedLoginManager();
    if (manager && manager->isOnLogin) manager->loginOut();
    d.settle(0.5);
}

}  // namespace yv::tour
