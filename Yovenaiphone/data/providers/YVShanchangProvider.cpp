/*
 * Builds the "recquestions" requests for both provider classes. The automatic choice goes through
 * one shared template, so its parameters stay equal whichever class is made; the keyword request
 * has its own list.
 */
#include "Yovenaiphone/data/providers/YVShanchangProvider.h"

#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"

// P is the class of the object made, which must accept the inherited constructor. The body stands
// in this source file, so the template can be used only from here unless it is moved to the
// header.
template <class P>
std::shared_ptr<P> YVShanchangProvider::makeWithUserID(const OptionalText& userID) {
    return std::make_shared<P>("recquestions", YVParamsUntilAbsent({{"uid", userID}, {"auto", "true"}}),
                               &YVNearlyQuestionContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}

std::shared_ptr<YVShanchangProvider> YVShanchangProvider::createWithUserID(const OptionalText& userID) {
    return makeWithUserID<YVShanchangProvider>(userID);
}

std::shared_ptr<YVShanchangKeyWordProvider> YVShanchangKeyWordProvider::createWithUserID(const OptionalText& userID) {
    return makeWithUserID<YVShanchangKeyWordProvider>(userID);
}

// Sends no "auto"; the keyword takes its place. An absent keyword cuts the list down to "uid",
// without offset or limit.
std::shared_ptr<YVShanchangKeyWordProvider> YVShanchangKeyWordProvider::createWithUserIDTagWordWithOffsetLimit(
    const OptionalText& userID, const OptionalText& keyword, int64_t offset, int64_t limit) {
    return std::make_shared<YVShanchangKeyWordProvider>(
        "recquestions",
        YVParamsUntilAbsent(
            {{"uid", userID}, {"keyword", keyword}, {"offset", YVNumberText(offset)}, {"limit", YVNumberText(limit)}}),
        &YVNearlyQuestionContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}
