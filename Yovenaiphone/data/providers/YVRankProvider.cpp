/*
 * Builds the "rankoftoday" request for a user.
 */
#include "Yovenaiphone/data/providers/YVRankProvider.h"

#include "Yovenaiphone/data/models/YVRankContainerObject.h"

// An absent user id empties the list, "count" included; an absent count leaves "uid" alone.
std::shared_ptr<YVRankProvider> YVRankProvider::createWithUserIDCount(const OptionalText& userID,
                                                                      const OptionalText& count) {
    return std::make_shared<YVRankProvider>("rankoftoday", YVParamsUntilAbsent({{"uid", userID}, {"count", count}}),
                                            &YVRankContainerObject::classInfo(), YVStartRule::Refresh);
}
