/*
 * Agreeing and disagreeing go to the same "agree" URI with the same three ids. What sets them
 * apart is the extra "negate" pair on the wire and the flag kept in the object for the screen.
 */
#include "Yovenaiphone/data/providers/YVAppreciateProvider.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// The flag comes ahead of the base class's arguments, so the base constructors are not inherited
// here. Being const, judgeAgree_ can only be set in this initialiser.
YVAppreciateProvider::YVAppreciateProvider(bool judgeAgree, const std::string& URI, const TMParams& params,
                                           const TMClassInfo* dataObjectClass, YVStartRule startRule)
    : YVCatalogueProvider(URI, params, dataObjectClass, startRule), judgeAgree_(judgeAgree) {}

std::shared_ptr<YVAppreciateProvider> YVAppreciateProvider::createWithUserIDQidAid(const OptionalText& userID,
                                                                                   const OptionalText& questionID,
                                                                                   const OptionalText& answerID) {
    return std::make_shared<YVAppreciateProvider>(
        true, "agree", YVParamsUntilAbsent({{"uid", userID}, {"qid", questionID}, {"aid", answerID}}),
        &YVStatusContainerObject::classInfo(), YVStartRule::AlwaysSent);
}

std::shared_ptr<YVAppreciateProvider> YVAppreciateProvider::createDisagreeWithUserIDQidAid(
    const OptionalText& userID, const OptionalText& questionID, const OptionalText& answerID) {
    // The flag is not derived from the parameters, so false here and "negate" below must be kept
    // in step by hand.
    return std::make_shared<YVAppreciateProvider>(
        false, "agree",
        YVParamsUntilAbsent({{"uid", userID}, {"qid", questionID}, {"aid", answerID}, {"negate", "true"}}),
        &YVStatusContainerObject::classInfo(), YVStartRule::AlwaysSent);
}
