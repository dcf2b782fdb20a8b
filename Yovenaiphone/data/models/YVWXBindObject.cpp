#include "Yovenaiphone/data/models/YVWXBindObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVWXBindObject,
    TM_OF(bindWeixin, "BOOL"),
    TM_OF(result, "YVStatusObject*"))
