/*
 * Builds the "select" request that adopts an answer and reads the reply as a
 * YVStatusContainerObject.
 */
#include "Yovenaiphone/data/providers/YVAdoptProvider.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

std::shared_ptr<YVAdoptProvider> YVAdoptProvider::createWithUserIDQidAid(const OptionalText& userID,
                                                                         const OptionalText& questionID,
                                                                         const OptionalText& answerID) {
    // An absent id ends the list: without a question id only "uid" is sent, even if an answer id
    // was given.
    return std::make_shared<YVAdoptProvider>(
        "select", YVParamsUntilAbsent({{"uid", userID}, {"qid", questionID}, {"aid", answerID}}),
        &YVStatusContainerObject::classInfo(), YVStartRule::AlwaysSent);
}
