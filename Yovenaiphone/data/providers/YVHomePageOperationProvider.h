#pragma once
// The cover page's contents ("frontcover").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVHomePageOperationProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithOperation — no parameters. Refresh.
    static std::shared_ptr<YVHomePageOperationProvider> createWithOperation();
};
