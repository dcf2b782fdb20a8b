#include "Yovenaiphone/data/models/YVIdiomPronounceData.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVIdiomPronounceData,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(pronunciation, "YVIdiomPronunciationStringData*"))

TM_PROPERTIES(YVIdiomPronunciationStringData,
    TM_OF(value, "NSString*"))
