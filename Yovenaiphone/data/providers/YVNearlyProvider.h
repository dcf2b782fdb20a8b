#pragma once
// Questions near a place ("nearby") and questions with a reward ("reward"); no screen makes them.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"
#include "platform/clients/CLLocation.h"

class YVNearlyProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID:withObject:withOffset:limit: — "uid", "latitude", "longitude" (of the place
    // the location manager makes of the fix), "offset", "limit". Refresh.
    static std::shared_ptr<YVNearlyProvider> createWithUserIDWithObjectWithOffsetLimit(
        const OptionalText& userID, const std::optional<CLLocation>& location, int64_t offset, int64_t limit);
};

class YVThankProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID: — "uid". Refresh.
    static std::shared_ptr<YVThankProvider> createWithUserID(const OptionalText& userID);
};
