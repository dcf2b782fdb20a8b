/*
 * Picks the query by system version, because isRegisteredForRemoteNotifications exists from 8.0 on
 * and replaces the older query by enabled types.
 */
#include "Yovenaiphone/data/YVRemoteNotifications.h"

#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIApplication.h"

bool YVRemoteNotificationsEnabled() {
    auto app = UIApplication::sharedApplication();
    if (yv::DeviceProfile::current().systemVersionNumber() < 8.0)
        return app->enabledRemoteNotificationTypes() != UIRemoteNotificationTypeNone;
    return app->isRegisteredForRemoteNotifications();
}
