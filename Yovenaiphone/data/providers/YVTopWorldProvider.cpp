/*
 * Builds the "sjzz" requests. Both factories send the category or keyword as "query" and let
 * "action" say which it is, but they page differently: by the last id seen or by a numeric offset.
 */
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"

#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"

// An absent last id becomes an empty text, so "beforeid" is still sent; left absent, it would fall
// out of the list. An absent category, in first place, empties the whole list.
std::shared_ptr<YVTopWorldProvider> YVTopWorldProvider::createWithTopWorldCategoryWithLimitWithLastID(
    const OptionalText& category, int64_t limit, const OptionalText& lastID) {
    return std::make_shared<YVTopWorldProvider>("sjzz",
                                                YVParamsUntilAbsent({{"query", category},
                                                                     {"action", "category"},
                                                                     {"limit", YVNumberText(limit)},
                                                                     {"beforeid", lastID.value_or("")}}),
                                                &YVTopWorldContainerObject::classInfo(), YVStartRule::Refresh);
}

// Pages by position: limit 20 with offset 40 asks for 20 records from position 40.
std::shared_ptr<YVTopWorldProvider> YVTopWorldProvider::createWithTopWorldKeyWordWithLimitWithOffset(
    const OptionalText& keyword, int64_t limit, int64_t offset) {
    return std::make_shared<YVTopWorldProvider>("sjzz",
                                                YVParamsUntilAbsent({{"query", keyword},
                                                                     {"action", "search"},
                                                                     {"limit", YVNumberText(limit)},
                                                                     {"offset", YVNumberText(offset)}}),
                                                &YVTopWorldContainerObject::classInfo(), YVStartRule::Refresh);
}
