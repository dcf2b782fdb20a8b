/*
 * Builds the "device" request for push registration from an operation code, and adds the session
 * cookie when the HTTP request is created.
 */
#include "Yovenaiphone/data/providers/YVPushProvider.h"

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "Yovenaiphone/data/models/YVPushObject.h"

std::optional<std::string> YVPushProvider::actionName(int32_t operate) {
    switch (operate) {
        case kRegister:
            return "register";
        case kUnregister:
            return "unregister";
        case kBind:
            return "bind";
        case kUnbind:
            return "unbind";
        default:
            // Codes outside the four named ones have no action, which makes the factory below
            // return no provider.
            return std::nullopt;
    }
}

std::shared_ptr<YVPushProvider> YVPushProvider::createWithUserIDOperateDeviceToken(const OptionalText&, int32_t operate,
                                                                                   const OptionalText& deviceToken) {
    auto action = actionName(operate);
    // Callers must check for null before starting the provider. The user id, unnamed above, is not
    // used.
    if (!action) return nullptr;
    return std::make_shared<YVPushProvider>(
        "device", YVParamsUntilAbsent({{"action", action}, {"type", "apple"}, {"token", deviceToken}}),
        &YVPushObject::classInfo(), YVStartRule::AlwaysSent);
}

void YVPushProvider::createRequest() {
    // The base step runs first because the cookie is set on the object that request() returns.
    YVCatalogueProvider::createRequest();
    if (sessionCookieHeader && request())
        request()->requestSerializer.setValueForHTTPHeaderField(sessionCookieHeader, "Cookie");
}
