/*
 * Builds the two kinds of "riddle" request, told apart by the "action" parameter; both give the
 * same class for the answer.
 */
#include "Yovenaiphone/data/providers/YVRiddleGameProvider.h"

#include <algorithm>

#include "Yovenaiphone/data/models/YVRiddleGameData.h"

// "action" comes first and is fixed, so an absent query leaves "action" alone: the offset and
// limit behind it are dropped too.
std::shared_ptr<YVRiddleGameProvider> YVRiddleGameProvider::createWithRiddleGameSearchQueryWithLimitWithOffset(
    const OptionalText& query, int64_t limit, int64_t offset) {
    return std::make_shared<YVRiddleGameProvider>(
        "riddle",
        YVParamsUntilAbsent(
            {{"action", "search"}, {"query", query}, {"offset", YVNumberText(offset)}, {"limit", YVNumberText(limit)}}),
        &YVRiddleGameData::classInfo(), YVStartRule::Refresh);
}

// The category travels under "query", the same name the search uses for its text. Difficulty is
// capped from above only: 5 goes out as 3, while 2 stays 2.
std::shared_ptr<YVRiddleGameProvider>
YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit(const OptionalText& category,
                                                                                   int64_t difficulty, int64_t limit) {
    return std::make_shared<YVRiddleGameProvider>(
        "riddle",
        YVParamsUntilAbsent({{"action", "category"},
                             {"query", category},
                             {"difficulty", YVNumberText(std::min(difficulty, kMaxDifficulty))},
                             {"limit", YVNumberText(limit)}}),
        &YVRiddleGameData::classInfo(), YVStartRule::Refresh);
}
