#include "Yovenaiphone/data/models/YVRiddleGameData.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVRiddleGameData,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(riddle, "YVRiddleData*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRiddleData,
    TM_OF(answer, "NSString*"),
    TM_OF(hint, "NSString*"),
    TM_OF(category, "NSString*"),
    TM_OF(face, "NSString*"),
    TM_OF(annotation, "NSString*"),
    TM_OF(prompts, "NSString*"),
    TM_OF(url, "NSString*"))
// clang-format on
