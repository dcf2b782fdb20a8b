/*
 * Builds the requests to the "say" service. The factories differ in the parameters they list and
 * in the container class given for the answer.
 */
#include "Yovenaiphone/data/providers/YVQAProvider.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVQAContainerObject.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

// The place supplies both coordinates or neither pointer is followed: without a place both stay
// absent, and the list ends after "query". A place with a longitude but no latitude also sends
// "query" alone, since the first absent value ends the list.
std::shared_ptr<YVQAProvider> YVQAProvider::createQuerywordingLocation(const OptionalText& query,
                                                                       const std::optional<CLLocation>& location) {
    auto place = YVLocationObject::placeOfFix(location);
    OptionalText latitude = place ? place->latitude : std::nullopt;
    OptionalText longitude = place ? place->longitude : std::nullopt;
    return std::make_shared<YVQAProvider>(
        "say", YVParamsUntilAbsent({{"query", query}, {"latitude", latitude}, {"longitude", longitude}}),
        &YVQANewContainerObject::classInfo(), YVStartRule::Refresh);
}

std::shared_ptr<YVQAProvider> YVQAProvider::createQuerywording(const OptionalText& query) {
    return std::make_shared<YVQAProvider>("say", YVParamsUntilAbsent({{"query", query}}),
                                          &YVQANewContainerObject::classInfo(), YVStartRule::Refresh);
}

// "uid" stands first, so an absent user id drops the query as well; an absent query still leaves
// "uid".
std::shared_ptr<YVQAProvider> YVQAProvider::createWithUserIDQuery(const OptionalText& userID,
                                                                  const OptionalText& query) {
    return std::make_shared<YVQAProvider>("say", YVParamsUntilAbsent({{"uid", userID}, {"query", query}}),
                                          &YVQAContainerObject::classInfo(), YVStartRule::Refresh);
}
