#include "Yovenaiphone/data/models/YVFeedBackContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVFeedBackContainerObject,
    TM_OF(result, "YVStatusObject*"))
