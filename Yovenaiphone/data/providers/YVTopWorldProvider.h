#pragma once
// World records ("sjzz"), by category or by keyword.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVTopWorldProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithTopWorldCategory:withLimit:withLastID: — "query" = the category, "action" =
    // "category", "limit", "beforeid" = the last id (empty when absent). Refresh.
    static std::shared_ptr<YVTopWorldProvider> createWithTopWorldCategoryWithLimitWithLastID(
        const OptionalText& category, int64_t limit, const OptionalText& lastID);
    // initWithTopWorldKeyWord:withLimit:withOffset: — "query" = the keyword, "action" = "search",
    // "limit", "offset". Refresh.
    static std::shared_ptr<YVTopWorldProvider> createWithTopWorldKeyWordWithLimitWithOffset(const OptionalText& keyword,
                                                                                            int64_t limit,
                                                                                            int64_t offset);
};
