/*
 * Builds the "q" request under one of two ids; the parameter name tells the service which kind it
 * got, while the answer class and the start rule are the same.
 */
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"

std::shared_ptr<YVQuestionDetailProvider> YVQuestionDetailProvider::createWithQusetionDetailID(
    const OptionalText& questionID) {
    return std::make_shared<YVQuestionDetailProvider>("q", YVParamsUntilAbsent({{"id", questionID}}),
                                                      &YVQuestionDetailContainerObject::classInfo(),
                                                      YVStartRule::CachedWhenOffline);
}

// The audit id must go out as "auditId" and not as "id". An absent id leaves the parameter list
// empty, here as in the other factory.
std::shared_ptr<YVQuestionDetailProvider> YVQuestionDetailProvider::createWithQusetionDetailNoPassCheckID(
    const OptionalText& auditID) {
    return std::make_shared<YVQuestionDetailProvider>("q", YVParamsUntilAbsent({{"auditId", auditID}}),
                                                      &YVQuestionDetailContainerObject::classInfo(),
                                                      YVStartRule::CachedWhenOffline);
}
