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

    // The "Cookie" header the request goes with, taken when it was asked for; without one, the
    // cookie storage's when the request is sent. An unbind takes the session it ends along,
    // since the cookies are deleted right after it is asked for.
    std::optional<std::string> sessionCookieHeader;
    void createRequest() override;
};
