#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVStatusObject,
    TM_OF(status, "NSInteger"),
    TM_OF(message, "NSString*"),
    TM_OF(millis, "NSInteger"),
    TM_OF(debug, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVStatusContainerObject,
    TM_OF(result, "YVStatusObject*"))
// clang-format on
