#include "Yovenaiphone/data/models/YVAcrosticObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVAcrosticObject,
    TM_LIST_OF(poem, "YVAcrosticContainerObject *"),
    TM_OF(result, "YVStatusObject*"))

TM_PROPERTIES(YVAcrosticContainerObject,
    TM_LIST_OF(line, "NSString*"),
    TM_OF(url, "NSString *"))
