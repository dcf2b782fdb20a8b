#pragma once
// Riddles ("riddle"): searched by answer, or a quiz of one category.
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

class YVRiddleGameProvider : public YVCatalogueProvider {
public:
    static constexpr int64_t kMaxDifficulty = 3;

    using YVCatalogueProvider::YVCatalogueProvider;
    // initWithRiddleGameSearchQuery:withLimit:withOffset: — "action" = "search", "query",
    // "offset", "limit". Refresh.
    static std::shared_ptr<YVRiddleGameProvider> createWithRiddleGameSearchQueryWithLimitWithOffset(
        const OptionalText& query, int64_t limit, int64_t offset);
    // initWithRiddleGameCategoryWithQuery:withDifficulty:withLimit: — "action" = "category",
    // "query" = the category, "difficulty" (above 3 sent as 3), "limit". Refresh.
    static std::shared_ptr<YVRiddleGameProvider> createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit(
        const OptionalText& category, int64_t difficulty, int64_t limit);
};
