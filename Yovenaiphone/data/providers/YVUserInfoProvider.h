#pragma once
// A user's record ("user"). The device token comes from the login manager.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVUserInfoProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // init — no parameters (the signed-in user's record). Refresh.
    static std::shared_ptr<YVUserInfoProvider> create();
    // initWithUserID: — "id", "appledev" = the device token. Cached on request (the stored
    // record of the signed-in user).
    static std::shared_ptr<YVUserInfoProvider> createWithUserID(const OptionalText& userID);
    // initWithSmallPic — "smallpic" = "true", "appledev" = the device token. Cached when offline.
    static std::shared_ptr<YVUserInfoProvider> createWithSmallPic();
    // initWithUserID:andKey: — "uin", "skey". Refresh.
    static std::shared_ptr<YVUserInfoProvider> createWithUserIDAndKey(const OptionalText& uin,
                                                                      const OptionalText& skey);
};
