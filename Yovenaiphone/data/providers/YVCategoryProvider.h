#pragma once
// The question categories ("categories") and, through the subclass, the questions of one
// category ("catquestions"). Screens make the category request as a YVCategoryQuestionProvider.
//
// The screens that load the categories start the request each its own way, so the caller of
// createCategory says its rule: the answer tab's question box always refreshes; the filter and
// the category choice screens use the cached GET when there is no connection.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

inline constexpr YVStartRule kYVCategoriesForQuestionBox = YVStartRule::Refresh;
inline constexpr YVStartRule kYVCategoriesForFilterAndChoice = YVStartRule::CachedWhenOffline;

class YVCategoryProvider : public YVCatalogueProvider {
public:
    using YVCatalogueProvider::YVCatalogueProvider;
    // initCategory — no parameters; started by the rule of the screen that makes it.
    static std::shared_ptr<YVCategoryProvider> createCategory(YVStartRule startRule);

protected:
    template <class P>
    static std::shared_ptr<P> makeCategory(YVStartRule startRule);
};

class YVCategoryQuestionProvider : public YVCategoryProvider {
public:
    using YVCategoryProvider::YVCategoryProvider;
    // initCategory, inherited: the category request made as this class.
    static std::shared_ptr<YVCategoryQuestionProvider> createCategory(YVStartRule startRule);
    // initWithCategoryID:withOffset:limit:refrenceQid: — set one by one, so nothing is dropped:
    // "category" (empty when absent), "offset", "limit", "refqid" (empty when absent),
    // "ignoreLogin" = "true". Cached on request.
    static std::shared_ptr<YVCategoryQuestionProvider> createWithCategoryIDWithOffsetLimitRefrenceQid(
        const OptionalText& categoryID, int64_t offset, int64_t limit, const OptionalText& referenceQuestionID);
};
