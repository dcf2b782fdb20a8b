#include "Yovenaiphone/data/models/YVWXBindObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVWXBindObject,
    TM_OF(bindWeixin, "BOOL"),
    TM_OF(result, "YVStatusObject*"))
// clang-format on
