#pragma once
// Favourites: adding one ("addfavorite"), the list ("favorite") and removing ("deletefavorite").
// The caller gives the parameter map and the answer class.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVMyCollectProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initAddfavoriteWithParams:andDataObjectClass: — the map unchanged. Always sent.
    static std::shared_ptr<YVMyCollectProvider> createAddfavoriteWithParamsAndDataObjectClass(
        const TMParams& params, const TMClassInfo* dataObjectClass);
    // initCheckfavoriteWithParams:andDataObjectClass:formOffset: — first writes "offset" into the
    // caller's map (replacing one already there; the caller sees it), then continues as below.
    static std::shared_ptr<YVMyCollectProvider> createCheckfavoriteWithParamsAndDataObjectClassFormOffset(
        TMParams& params, const TMClassInfo* dataObjectClass, int64_t offset);
    // initCheckfavoriteWithParams:andDataObjectClass: — the map unchanged. Cached when offline.
    static std::shared_ptr<YVMyCollectProvider> createCheckfavoriteWithParamsAndDataObjectClass(
        const TMParams& params, const TMClassInfo* dataObjectClass);
    // initDeletefavoriteWithParams:andDataObjectClass: — the map unchanged. Always sent.
    static std::shared_ptr<YVMyCollectProvider> createDeletefavoriteWithParamsAndDataObjectClass(
        const TMParams& params, const TMClassInfo* dataObjectClass);
};
