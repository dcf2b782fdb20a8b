#include "Yovenaiphone/data/models/YVSmartContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVSmartContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(suggestion, "NSString*"))
