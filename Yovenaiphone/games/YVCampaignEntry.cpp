/*
 * Builds a new page on each call for the hub's two campaign entries, taking what it needs from the
 * shared activity state, the login state and the configured server address; showing the page is
 * left to the caller.
 */
#include "Yovenaiphone/games/YVCampaignEntry.h"

#include "Yovenaiphone/games/YV7YearLoginViewController.h"
#include "Yovenaiphone/games/YVFestivalViewController.h"
#include "Yovenaiphone/games/YVYearCelebrateViewController.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/Config.h"

bool YVCampaignEntry::anniversaryShown() { return YVActivityManager::sharedManager()->bActivity; }

std::shared_ptr<UIViewController> YVCampaignEntry::makeAnniversary() {
    // The login is tested only when the page is made, so signing in later changes the page only at
    // the next call.
    if (YVLoginManager::sharedLoginManager()->userObject) return std::make_shared<YVYearCelebrateViewController>();
    auto invitation = std::make_shared<YV7YearLoginViewController>();
    invitation->dateString = YVActivityManager::sharedManager()->activityPeriod;
    return invitation;
}

std::shared_ptr<UIViewController> YVCampaignEntry::makeFestival() {
    auto page = std::make_shared<YVFestivalViewController>();
    page->name = kFestivalTitle;
    page->titleBeforeDetail = "老师，您辛苦了！";
    page->detail =
        "一支粉笔，两袖清风，三尺讲台，四季耕耘。\n"
        "在这个属于老师的节日里，悠维祝天下所有的老师节日快乐、身体健康！\n"
        "想知道教师节的由来？点“了解更多”问问悠维；也可以写一首藏头诗，送给你最想感谢的老师。";
    // The path brings its own leading slash, so the configured server address has to end without
    // one.
    page->imageUrl = yv::AppConfig::shared().apiServer + "/p/yvcover/" + kFestivalPicture;
    return page;
}
