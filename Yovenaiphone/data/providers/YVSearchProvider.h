#pragma once
// Questions like a text ("search4say"): the robot's recommendations, similar questions, the
// page after asking.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVSearchProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithQuerywording:withOffset:limit: — "query", "offset", "limit". Cached on request.
    static std::shared_ptr<YVSearchProvider> createWithQuerywordingWithOffsetLimit(const OptionalText& query,
                                                                                   int64_t offset, int64_t limit);
};
