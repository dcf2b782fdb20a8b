#include "Yovenaiphone/data/models/YVLuckyDetailContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVLuckyDetailContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(lmid, "NSString*"),
    TM_OF(qb, "NSString*"),
    TM_OF(used, "NSString*"),
    TM_OF(inviters, "NSInteger"),
    TM_OF(users, "NSInteger"),
    TM_OF(ownerid, "NSString*"),
    TM_OF(ownername, "NSString*"),
    TM_OF(ownerpic, "NSString*"),
    TM_OF(flag, "NSInteger"),
    TM_OF(ctime, "NSDate*"),
    TM_OF(wxurl, "NSString*"),
    TM_OF(qqurl, "NSString*"),
    TM_OF(details, "YVLuckyDetailObject*"))
// clang-format on

// The element type is written without a star; it still names the class.
// clang-format off
TM_PROPERTIES(YVLuckyDetailObject,
    TM_LIST_OF(detail, "YVLuckyDetailItemObject"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVLuckyDetailItemObject,
    TM_OF(uid, "NSString*"),
    TM_OF(owner, "BOOL"),
    TM_OF(qb, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(pic, "NSString*"),
    TM_OF(ctime, "NSDate*"))
// clang-format on
