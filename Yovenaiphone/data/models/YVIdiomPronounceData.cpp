#include "Yovenaiphone/data/models/YVIdiomPronounceData.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVIdiomPronounceData,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(pronunciation, "YVIdiomPronunciationStringData*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVIdiomPronunciationStringData,
    TM_OF(value, "NSString*"))
// clang-format on
