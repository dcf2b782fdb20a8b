#pragma once
// Today's answerer ranking ("rankoftoday").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVRankProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID:count: — "uid", "count" (a text; "3" on the answer tab). Refresh.
    static std::shared_ptr<YVRankProvider> createWithUserIDCount(const OptionalText& userID, const OptionalText& count);
};
