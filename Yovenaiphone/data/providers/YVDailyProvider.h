#pragma once
// The daily magazine ("articles").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVDailyProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initDailyWithOffset:limit: — "offset", "limit". Cached on request.
    static std::shared_ptr<YVDailyProvider> createDailyWithOffsetLimit(int64_t offset, int64_t limit);
};
