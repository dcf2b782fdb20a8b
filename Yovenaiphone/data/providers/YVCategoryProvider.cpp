#include "Yovenaiphone/data/providers/YVCategoryProvider.h"

#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"

template <class P>
std::shared_ptr<P> YVCategoryProvider::makeCategory() {
    return std::make_shared<P>("categories", TMParams{}, &YVCategoryContainerObject::classInfo(),
                               YVStartRule::CachedWhenOffline);
}

std::shared_ptr<YVCategoryProvider> YVCategoryProvider::createCategory() { return makeCategory<YVCategoryProvider>(); }

std::shared_ptr<YVCategoryQuestionProvider> YVCategoryQuestionProvider::createCategory() {
    return makeCategory<YVCategoryQuestionProvider>();
}

std::shared_ptr<YVCategoryQuestionProvider> YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(
    const OptionalText& categoryID, int64_t offset, int64_t limit, const OptionalText& referenceQuestionID) {
    TMParams params;
    params.set("category", categoryID.value_or(""));
    params.set("offset", YVNumberText(offset));
    params.set("limit", YVNumberText(limit));
    params.set("refqid", referenceQuestionID.value_or(""));
    params.set("ignoreLogin", "true");
    return std::make_shared<YVCategoryQuestionProvider>(
        "catquestions", params, &YVNearlyQuestionContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}
