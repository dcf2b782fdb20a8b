/*
 * Makes the category list request and the request for one category's questions. Both
 * createCategory factories go through one template, so they differ only in the class of the object
 * returned, while the question request builds its own parameters.
 */
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"

#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"

// P is the class to make and needs a public constructor taking these four arguments, which the
// inherited constructors provide. The template body is visible only in this source file, so
// factories that use it belong here.
template <class P>
std::shared_ptr<P> YVCategoryProvider::makeCategory(YVStartRule startRule) {
    return std::make_shared<P>("categories", TMParams{}, &YVCategoryContainerObject::classInfo(), startRule);
}

std::shared_ptr<YVCategoryProvider> YVCategoryProvider::createCategory(YVStartRule startRule) {
    return makeCategory<YVCategoryProvider>(startRule);
}

std::shared_ptr<YVCategoryQuestionProvider> YVCategoryQuestionProvider::createCategory(YVStartRule startRule) {
    return makeCategory<YVCategoryQuestionProvider>(startRule);
}

std::shared_ptr<YVCategoryQuestionProvider> YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(
    const OptionalText& categoryID, int64_t offset, int64_t limit, const OptionalText& referenceQuestionID) {
    TMParams params;
    // An absent id becomes an empty text, so the name is still sent and the later pairs do not
    // depend on it.
    params.set("category", categoryID.value_or(""));
    params.set("offset", YVNumberText(offset));
    params.set("limit", YVNumberText(limit));
    params.set("refqid", referenceQuestionID.value_or(""));
    params.set("ignoreLogin", "true");
    return std::make_shared<YVCategoryQuestionProvider>(
        "catquestions", params, &YVNearlyQuestionContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}
