#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YV7YearLuckyItemContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(uid, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(pic, "NSString*"),
    TM_OF(qb, "NSString*"),
    TM_OF(withdraw, "NSString*"),
    TM_OF(lmcnt, "NSString*"),
    TM_OF(recvcnt, "NSInteger"),
    TM_OF(loginat, "NSInteger"),
    TM_OF(ctime, "NSDate*"),
    TM_OF(details, "YV7YearLuckyItemsObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YV7YearLuckyItemsObject,
    TM_LIST_OF(detail, "YV7YearLuckyItemObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YV7YearLuckyItemObject,
    TM_OF(lmid, "NSString*"),
    TM_OF(inviters, "NSInteger"),
    TM_OF(users, "NSInteger"),
    TM_OF(utype, "NSInteger"),
    TM_OF(qb, "NSString*"),
    TM_OF(owner, "BOOL"),
    TM_OF(ownerid, "NSString*"),
    TM_OF(ownername, "NSString*"),
    TM_OF(ownerpic, "NSString*"),
    TM_OF(flag, "NSString*"),
    TM_OF(ctime, "NSDate*"))
// clang-format on
