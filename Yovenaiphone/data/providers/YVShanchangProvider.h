#pragma once
// Questions recommended for a user ("recquestions"): by the service's choice, or through the
// subclass for one of the user's expertise keywords. Screens make the first as a
// YVShanchangKeyWordProvider.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVShanchangProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID: — "uid", "auto" = "true". Cached on request.
    static std::shared_ptr<YVShanchangProvider> createWithUserID(const OptionalText& userID);

protected:
    template <class P>
    static std::shared_ptr<P> makeWithUserID(const OptionalText& userID);
};

class YVShanchangKeyWordProvider : public YVShanchangProvider {
public:
    using YVShanchangProvider::YVShanchangProvider;
    // initWithUserID:, inherited: made as this class.
    static std::shared_ptr<YVShanchangKeyWordProvider> createWithUserID(const OptionalText& userID);
    // initWithUserID:tagWord:withOffset:limit: — "uid", "keyword", "offset", "limit". Cached on request.
    static std::shared_ptr<YVShanchangKeyWordProvider> createWithUserIDTagWordWithOffsetLimit(
        const OptionalText& userID, const OptionalText& keyword, int64_t offset, int64_t limit);
};
