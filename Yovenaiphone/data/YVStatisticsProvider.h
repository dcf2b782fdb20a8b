#pragma once
// The instant reports of the "report" family: small GET requests to the URI "report" whose
// answers the application ignores (launch, online events of the composers, home-page queries,
// shares, opened notifications).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/data/YVDataProvider.h"

class YVStatisticsProvider : public YVDataProvider {
public:
    static constexpr const char* kURI = "report";

    using YVDataProvider::YVDataProvider;

    // initLaunchWorkWithDictionary: — the parameters as given; no answer class.
    static std::shared_ptr<YVStatisticsProvider> createLaunchWorkWithDictionary(const TMParams& params);
    // initShareProviderWithSubType: — "type" = "share", "subtype" = the text; no answer class.
    static std::shared_ptr<YVStatisticsProvider> createShareProviderWithSubType(const std::string& subtype);
    // initWithURI:andParams: — the URI with the parameters; answer class YVStatusContainerObject.
    static std::shared_ptr<YVStatisticsProvider> createWithURIAndParams(const std::string& URI, const TMParams& params);
    // initWithURI:andMutipleParams: — the URI followed by "?" and the "key=value" texts joined
    // with "&" (escaped as a whole, "&" and "=" kept); answer class YVStatusContainerObject.
    static std::shared_ptr<YVStatisticsProvider> createWithURIAndMutipleParams(const std::string& URI,
                                                                               const std::vector<std::string>& pairs);

    // Starts empty; nothing in the application fills it.
    std::vector<std::string> dataParams;
};
