#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVTopWorldContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(sjzz, "YVTopWorld*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVTopWorld,
    TM_OF(dataID, "NSString*"),
    TM_OF(url, "NSString*"),
    TM_OF(image, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"))
// clang-format on
