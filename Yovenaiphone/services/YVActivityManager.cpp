/*
 * Hands out one process-wide holder of plain campaign fields and can put all four back to their
 * unset state.
 */
#include "Yovenaiphone/services/YVActivityManager.h"

std::shared_ptr<YVActivityManager> YVActivityManager::sharedManager() {
    static auto instance = std::make_shared<YVActivityManager>();  // thread-safe static initialisation
    return instance;
}

void YVActivityManager::resetForTesting() {
    bActivity = false;
    activityPeriod.reset();
    activityName.reset();
    url.reset();
}
