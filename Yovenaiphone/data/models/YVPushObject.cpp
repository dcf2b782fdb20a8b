#include "Yovenaiphone/data/models/YVPushObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVPushObject,
    TM_OF(result, "YVStatusObject*"))
// clang-format on
