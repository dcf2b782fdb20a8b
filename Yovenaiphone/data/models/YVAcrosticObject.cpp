#include "Yovenaiphone/data/models/YVAcrosticObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVAcrosticObject,
    TM_LIST_OF(poem, "YVAcrosticContainerObject *"),
    TM_OF(result, "YVStatusObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVAcrosticContainerObject,
    TM_LIST_OF(line, "NSString*"),
    TM_OF(url, "NSString *"))
// clang-format on
