#pragma once
// The device request of push registration ("device").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVPushProvider : public YVCatalogueProvider {
public:
    enum Operate : int32_t { kRegister = 0, kUnregister = 1, kBind = 2, kUnbind = 3 };

    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID:operate:deviceToken: — "action" = the operation's name ("register",
    // "unregister", "bind", "unbind"), "type" = "apple", "token" = the device token. The user id
    // is not sent. Changes the device's registration: always sent. Nothing for an operation
    // outside 0 to 3.
    static std::shared_ptr<YVPushProvider> createWithUserIDOperateDeviceToken(const OptionalText& userID,
                                                                              int32_t operate,
                                                                              const OptionalText& deviceToken);
    // The action name of an operation; nothing outside 0 to 3.
    static std::optional<std::string> actionName(int32_t operate);
};
