/*
 * Builds the "search4say" request for one page of questions like a text.
 */
#include "Yovenaiphone/data/providers/YVSearchProvider.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

// The offset and limit follow the query in the list, so an absent query removes the paging too and
// leaves no parameters.
std::shared_ptr<YVSearchProvider> YVSearchProvider::createWithQuerywordingWithOffsetLimit(const OptionalText& query,
                                                                                          int64_t offset,
                                                                                          int64_t limit) {
    return std::make_shared<YVSearchProvider>(
        "search4say",
        YVParamsUntilAbsent({{"query", query}, {"offset", YVNumberText(offset)}, {"limit", YVNumberText(limit)}}),
        &YVSearchContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}
