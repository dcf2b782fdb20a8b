#pragma once
// The comments of one answer ("comments").
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVCommentProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initCommentWithQuestionID:WithAnswerID: — "qid", "aid". Refresh.
    static std::shared_ptr<YVCommentProvider> createCommentWithQuestionIDWithAnswerID(const OptionalText& questionID,
                                                                                      const OptionalText& answerID);
};
