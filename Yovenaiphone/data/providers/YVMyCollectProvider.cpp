/*
 * Adds, lists and removes favourites through three URIs, with parameters supplied by the caller.
 * Adding and removing change data and are always sent, while the list may come from the cache
 * without a connection. The paged list request writes its offset and then hands over to the plain
 * one.
 */
#include "Yovenaiphone/data/providers/YVMyCollectProvider.h"

std::shared_ptr<YVMyCollectProvider> YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
    const TMParams& params, const TMClassInfo* dataObjectClass) {
    return std::make_shared<YVMyCollectProvider>("addfavorite", params, dataObjectClass, YVStartRule::AlwaysSent);
}

// The map is taken by non-const reference, so a temporary cannot be passed. A caller can reuse one
// map from page to page: offset 20 replaces an earlier "offset" of 0.
std::shared_ptr<YVMyCollectProvider> YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClassFormOffset(
    TMParams& params, const TMClassInfo* dataObjectClass, int64_t offset) {
    params.set("offset", YVNumberText(offset));
    return createCheckfavoriteWithParamsAndDataObjectClass(params, dataObjectClass);
}

std::shared_ptr<YVMyCollectProvider> YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClass(
    const TMParams& params, const TMClassInfo* dataObjectClass) {
    return std::make_shared<YVMyCollectProvider>("favorite", params, dataObjectClass, YVStartRule::CachedWhenOffline);
}

std::shared_ptr<YVMyCollectProvider> YVMyCollectProvider::createDeletefavoriteWithParamsAndDataObjectClass(
    const TMParams& params, const TMClassInfo* dataObjectClass) {
    return std::make_shared<YVMyCollectProvider>("deletefavorite", params, dataObjectClass, YVStartRule::AlwaysSent);
}
