#include "Yovenaiphone/data/models/YVFeedBackContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVFeedBackContainerObject,
    TM_OF(result, "YVStatusObject*"))
// clang-format on
