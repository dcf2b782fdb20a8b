/*
 * Asks for one page of the magazine. Both values are numbers and so never absent: offset 20 and
 * limit 10 always send both pairs.
 */
#include "Yovenaiphone/data/providers/YVDailyProvider.h"

#include "Yovenaiphone/data/models/YVDailyContainerObject.h"

std::shared_ptr<YVDailyProvider> YVDailyProvider::createDailyWithOffsetLimit(int64_t offset, int64_t limit) {
    return std::make_shared<YVDailyProvider>(
        "articles", YVParamsUntilAbsent({{"offset", YVNumberText(offset)}, {"limit", YVNumberText(limit)}}),
        &YVDailyContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}
