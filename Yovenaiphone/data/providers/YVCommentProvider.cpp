/*
 * Asks for the comments of one answer. The question id leads the list: without it neither id is
 * sent, while a missing answer id leaves "qid" in place.
 */
#include "Yovenaiphone/data/providers/YVCommentProvider.h"

#include "Yovenaiphone/data/models/YVCommentContainerObject.h"

std::shared_ptr<YVCommentProvider> YVCommentProvider::createCommentWithQuestionIDWithAnswerID(
    const OptionalText& questionID, const OptionalText& answerID) {
    return std::make_shared<YVCommentProvider>("comments",
                                               YVParamsUntilAbsent({{"qid", questionID}, {"aid", answerID}}),
                                               &YVCommentContainerObject::classInfo(), YVStartRule::Refresh);
}
