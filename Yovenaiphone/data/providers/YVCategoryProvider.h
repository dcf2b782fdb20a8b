#pragma once
// The question categories ("categories") and, through the subclass, the questions of one
// category ("catquestions"). Screens make the category request as a YVCategoryQuestionProvider.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVCategoryProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initCategory — no parameters. Cached when offline.
    static std::shared_ptr<YVCategoryProvider> createCategory();

protected:
    template <class P>
    static std::shared_ptr<P> makeCategory();
};

class YVCategoryQuestionProvider : public YVCategoryProvider {
public:
    using YVCategoryProvider::YVCategoryProvider;
    // initCategory, inherited: the category request made as this class.
    static std::shared_ptr<YVCategoryQuestionProvider> createCategory();
    // initWithCategoryID:withOffset:limit:refrenceQid: — set one by one, so nothing is dropped:
    // "category" (empty when absent), "offset", "limit", "refqid" (empty when absent),
    // "ignoreLogin" = "true". Cached on request.
    static std::shared_ptr<YVCategoryQuestionProvider> createWithCategoryIDWithOffsetLimitRefrenceQid(
        const OptionalText& categoryID, int64_t offset, int64_t limit, const OptionalText& referenceQuestionID);
};
