#include "Yovenaiphone/data/models/YVRankContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVRankContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(user, "YVRankObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRankObject,
    TM_OF(lastAnswerTime, "NSString*"),
    TM_OF(rank, "NSString*"),
    TM_OF(todayAnswerCnt, "NSString*"),
    TM_OF(level, "NSString*"),
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(myself, "BOOL"))
// clang-format on
