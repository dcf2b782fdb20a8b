#pragma once
// The question detail ("q"), for a question that passed the audit or one still in it.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVQuestionDetailProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithQusetionDetailID: — "id" = the question id. Cached when offline.
    static std::shared_ptr<YVQuestionDetailProvider> createWithQusetionDetailID(const OptionalText& questionID);
    // initWithQusetionDetailNoPassCheckID: — "auditId" = the audit id. Cached when offline.
    static std::shared_ptr<YVQuestionDetailProvider> createWithQusetionDetailNoPassCheckID(const OptionalText& auditID);
};
