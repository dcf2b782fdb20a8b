#pragma once
// Whether a WeChat account is bound to a service account ("weixin/checkWxBind.jsp").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVWXBindProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUnionID: — "unionId" = the WeChat account id (the login manager's openID). Refresh.
    static std::shared_ptr<YVWXBindProvider> createWithUnionID(const OptionalText& unionID);
};
