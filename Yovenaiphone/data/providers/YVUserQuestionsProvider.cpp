/*
 * Builds the "questionhistory" request and picks its start rule by page.
 */
#include "Yovenaiphone/data/providers/YVUserQuestionsProvider.h"

#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"

std::shared_ptr<YVUserQuestionsProvider> YVUserQuestionsProvider::createWithmaxQuestionIDCount(
    const OptionalText& maxQuestionID, int64_t count) {
    // Pass an empty id for the first page: an absent one gets the same start rule, but ends the
    // list before "limit".
    const bool firstPage = !maxQuestionID || maxQuestionID->empty();
    return std::make_shared<YVUserQuestionsProvider>(
        "questionhistory", YVParamsUntilAbsent({{"beforeitem", maxQuestionID}, {"limit", YVNumberText(count)}}),
        &YVUserQuestionContainerObject::classInfo(), firstPage ? YVStartRule::CachedWhenOffline : YVStartRule::Refresh);
}
