#pragma once
// The uploads of the "report" family: multipart form posts to the URI "report" with the given
// text fields ("type" = "crash" or "userlog_offline") and the files as data parts.
#include <memory>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"

class YVStatisticsDataSubmitter : public TMFormDataSubmiter {
public:
    static constexpr const char* kURI = "report";

    using TMFormDataSubmiter::TMFormDataSubmiter;
    // initWithParams: — the fields copied; answer class YVStatusContainerObject.
    static std::shared_ptr<YVStatisticsDataSubmitter> createWithParams(const TMParams& params);
};
