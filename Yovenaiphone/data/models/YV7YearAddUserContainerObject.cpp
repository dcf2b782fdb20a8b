#include "Yovenaiphone/data/models/YV7YearAddUserContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YV7YearAddUserContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(uid, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(pic, "NSString*"))
// clang-format on
