#pragma once
// My answers ("answerhistory"), paged like my questions by the last row's answer id.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVUserAnswerProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithmaxQuestionID:count: — "beforeitem", "limit". The first page is cached when
    // offline; later pages are refreshed.
    static std::shared_ptr<YVUserAnswerProvider> createWithmaxQuestionIDCount(const OptionalText& maxQuestionID,
                                                                              int64_t count);
};
