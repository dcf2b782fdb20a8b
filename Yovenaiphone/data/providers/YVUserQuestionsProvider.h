#pragma once
// My questions ("questionhistory"), paged by the id of the last row shown.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVUserQuestionsProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithmaxQuestionID:count: — "beforeitem" = the id ("" for the first page), "limit" = the
    // count. The first page is cached when offline; later pages are refreshed.
    static std::shared_ptr<YVUserQuestionsProvider> createWithmaxQuestionIDCount(const OptionalText& maxQuestionID,
                                                                                 int64_t count);
};
