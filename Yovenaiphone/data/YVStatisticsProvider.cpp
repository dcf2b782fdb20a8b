/*
 * Builds instant reports through the inherited constructor, the factories differing only in the
 * URI, the parameters and the answer class they hand it; a null class goes with the fixed URI, the
 * status container with a URI from the caller.
 */
#include "Yovenaiphone/data/YVStatisticsProvider.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"

std::shared_ptr<YVStatisticsProvider> YVStatisticsProvider::createLaunchWorkWithDictionary(const TMParams& params) {
    return std::make_shared<YVStatisticsProvider>(kURI, params, nullptr);
}

std::shared_ptr<YVStatisticsProvider> YVStatisticsProvider::createShareProviderWithSubType(const std::string& subtype) {
    // The subtype goes in unchecked, so an empty text still yields a "subtype" entry.
    return std::make_shared<YVStatisticsProvider>(kURI, TMParams{{"type", "share"}, {"subtype", subtype}}, nullptr);
}

std::shared_ptr<YVStatisticsProvider> YVStatisticsProvider::createWithURIAndParams(const std::string& URI,
                                                                                   const TMParams& params) {
    return std::make_shared<YVStatisticsProvider>(URI, params, &YVStatusContainerObject::classInfo());
}

std::shared_ptr<YVStatisticsProvider> YVStatisticsProvider::createWithURIAndMutipleParams(
    const std::string& URI, const std::vector<std::string>& pairs) {
    // The pairs already sit in the URI, hence the empty parameters: "report" with "a=1" and "b=2"
    // becomes "report?a=1&b=2".
    return std::make_shared<YVStatisticsProvider>(TMFormDataSubmiter::URIWithMutipleParams(URI, pairs), TMParams{},
                                                  &YVStatusContainerObject::classInfo());
}
