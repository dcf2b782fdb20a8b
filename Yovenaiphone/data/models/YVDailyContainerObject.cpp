#include "Yovenaiphone/data/models/YVDailyContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVDailyContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(articles, "YVDailyObjects*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVDailyObjects,
    TM_LIST_OF(article, "YVDailyObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVDailyObject,
    TM_OF(issue, "NSString*"),
    TM_OF(image, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_LIST_OF(item, "YVInnerDailyObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVInnerDailyObject,
    TM_OF(title, "NSString*"),
    TM_OF(uri, "NSString*"))
// clang-format on
