#include "Yovenaiphone/data/models/YVRankContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVRankContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(user, "YVRankObject*"))

TM_PROPERTIES(YVRankObject,
    TM_OF(lastAnswerTime, "NSString*"),
    TM_OF(rank, "NSString*"),
    TM_OF(todayAnswerCnt, "NSString*"),
    TM_OF(level, "NSString*"),
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(myself, "BOOL"))
