#include "Yovenaiphone/data/models/YVPushObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVPushObject,
    TM_OF(result, "YVStatusObject*"))
