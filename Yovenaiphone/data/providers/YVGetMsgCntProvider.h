#pragma once
// The message count and version check that the root screen polls ("checkupdate").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVGetMsgCntProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // init — "appledev" = the login manager's device token, "devtype" = "apple"; no parameters
    // at all while there is no device token. Refresh.
    static std::shared_ptr<YVGetMsgCntProvider> create();
};
