/*
 * Builds the "answerhistory" request and picks its start rule by page.
 */
#include "Yovenaiphone/data/providers/YVUserAnswerProvider.h"

#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"

std::shared_ptr<YVUserAnswerProvider> YVUserAnswerProvider::createWithmaxQuestionIDCount(
    const OptionalText& maxQuestionID, int64_t count) {
    // An absent id and an empty one both count as the first page, but only the empty one is sent:
    // an absent id also drops "limit".
    const bool firstPage = !maxQuestionID || maxQuestionID->empty();
    return std::make_shared<YVUserAnswerProvider>(
        "answerhistory", YVParamsUntilAbsent({{"beforeitem", maxQuestionID}, {"limit", YVNumberText(count)}}),
        &YVUserAnswerContainerObject::classInfo(), firstPage ? YVStartRule::CachedWhenOffline : YVStartRule::Refresh);
}
