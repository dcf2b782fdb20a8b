#include "Yovenaiphone/data/models/YVSmartContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVSmartContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(suggestion, "NSString*"))
// clang-format on
