#pragma once
// Search suggestions for the text typed so far ("smartbox").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVSmartProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithquery: — "query". Refresh.
    static std::shared_ptr<YVSmartProvider> createWithquery(const OptionalText& query);
};
