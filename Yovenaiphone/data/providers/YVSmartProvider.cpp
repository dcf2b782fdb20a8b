/*
 * Builds the "smartbox" request from a text; an absent text leaves it without parameters.
 */
#include "Yovenaiphone/data/providers/YVSmartProvider.h"

#include "Yovenaiphone/data/models/YVSmartContainerObject.h"

std::shared_ptr<YVSmartProvider> YVSmartProvider::createWithquery(const OptionalText& query) {
    return std::make_shared<YVSmartProvider>("smartbox", YVParamsUntilAbsent({{"query", query}}),
                                             &YVSmartContainerObject::classInfo(), YVStartRule::Refresh);
}
