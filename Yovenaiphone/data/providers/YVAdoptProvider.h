#pragma once
// Adopting an answer ("select"). It changes the question on the service, so it is always sent,
// even by a screen that asks for a cached GET.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVAdoptProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithUserID:Qid:Aid: — "uid" (the signed-in user), "qid", "aid".
    static std::shared_ptr<YVAdoptProvider> createWithUserIDQidAid(const OptionalText& userID,
                                                                   const OptionalText& questionID,
                                                                   const OptionalText& answerID);
};
