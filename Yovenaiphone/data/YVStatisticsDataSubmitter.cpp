/*
 * Builds a "report" submitter without a body key or list values, then sets its text fields; the
 * caller adds files, sets the delegate and starts it.
 */
#include "Yovenaiphone/data/YVStatisticsDataSubmitter.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

std::shared_ptr<YVStatisticsDataSubmitter> YVStatisticsDataSubmitter::createWithParams(const TMParams& params) {
    auto s = std::make_shared<YVStatisticsDataSubmitter>(kURI, std::nullopt, std::vector<std::string>{},
                                                         &YVStatusContainerObject::classInfo());
    s->setParams(params);
    return s;
}
