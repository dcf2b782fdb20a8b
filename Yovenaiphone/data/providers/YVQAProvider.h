#pragma once
// The answer robot ("say").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"
#include "platform/clients/CLLocation.h"

class YVQAProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initQuerywording:location: — "query", then "latitude" and "longitude" of the place the
    // location manager makes of the fix (none for a fix at (0, 0): "query" alone). Refresh.
    static std::shared_ptr<YVQAProvider> createQuerywordingLocation(const OptionalText& query,
                                                                    const std::optional<CLLocation>& location);
    // initQuerywording: — "query". Refresh.
    static std::shared_ptr<YVQAProvider> createQuerywording(const OptionalText& query);
    // initWithUserID:query: — "uid", "query"; the older answer class. Refresh.
    static std::shared_ptr<YVQAProvider> createWithUserIDQuery(const OptionalText& userID, const OptionalText& query);
};
