#include "Yovenaiphone/data/models/YVLocationObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVLocationObject,
    TM_OF(latitude, "NSString*"),
    TM_OF(longitude, "NSString*"),
    TM_OF(name, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVLocationContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(location, "YVLocationObject*"))
// clang-format on
