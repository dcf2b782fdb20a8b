#pragma once
// Agreeing or disagreeing with an answer ("agree"). `judgeAgree` tells the screen, when the
// answer arrives, which of the two it asked for; it is fixed when the provider is made.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVAppreciateProvider : public YVCatalogueProvider {
public:
    YVAppreciateProvider(bool judgeAgree, const std::string& URI, const TMParams& params,
                         const TMClassInfo* dataObjectClass, YVStartRule startRule);

    // initWithUserID:Qid:Aid: — "uid" (the signed-in user), "qid", "aid"; judgeAgree YES.
    static std::shared_ptr<YVAppreciateProvider> createWithUserIDQidAid(const OptionalText& userID,
                                                                        const OptionalText& questionID,
                                                                        const OptionalText& answerID);
    // initDisagreeWithUserID:Qid:Aid: — "uid", "qid", "aid", "negate" = "true"; judgeAgree NO.
    static std::shared_ptr<YVAppreciateProvider> createDisagreeWithUserIDQidAid(const OptionalText& userID,
                                                                                const OptionalText& questionID,
                                                                                const OptionalText& answerID);

    bool judgeAgree() const { return judgeAgree_; }

private:
    const bool judgeAgree_;
};
