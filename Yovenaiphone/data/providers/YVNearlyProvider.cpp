/*
 * Builds the "nearby" and "reward" requests, which share one answer class. A location fix is first
 * turned into a place, whose coordinates travel as texts in a list that ends at the first absent
 * value.
 */
#include "Yovenaiphone/data/providers/YVNearlyProvider.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"

std::shared_ptr<YVNearlyProvider> YVNearlyProvider::createWithUserIDWithObjectWithOffsetLimit(
    const OptionalText& userID, const std::optional<CLLocation>& location, int64_t offset, int64_t limit) {
    auto place = YVLocationObject::placeOfFix(location);
    // Stands for both coordinates when there is no place. The list then ends after "uid", so the
    // offset and limit are left out too, although they always have values.
    const OptionalText none;
    return std::make_shared<YVNearlyProvider>("nearby",
                                              YVParamsUntilAbsent({{"uid", userID},
                                                                   {"latitude", place ? place->latitude : none},
                                                                   {"longitude", place ? place->longitude : none},
                                                                   {"offset", YVNumberText(offset)},
                                                                   {"limit", YVNumberText(limit)}}),
                                              &YVNearlyQuestionContainerObject::classInfo(), YVStartRule::Refresh);
}

// With no user id the request has no parameters at all.
std::shared_ptr<YVThankProvider> YVThankProvider::createWithUserID(const OptionalText& userID) {
    return std::make_shared<YVThankProvider>("reward", YVParamsUntilAbsent({{"uid", userID}}),
                                             &YVNearlyQuestionContainerObject::classInfo(), YVStartRule::Refresh);
}
